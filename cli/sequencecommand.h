#pragma once
// The batch tool's sequence command: a morph through K >= 2 pictures in one
// run, written as one run of frame files and one video.
//
//   zeltra-batch sequence --pictures P1 P2 ... PK (--auto-faces | --vectors V12 V23 ...)
//                --frames N (--prefix PREFIX | --no-frames) [--video OUT ...] [--with-ends]
//   zeltra-batch sequence --project AB.zeltra --project BC.zeltra ... --frames N ...
//
// Every picture is brought to the first one's size (--fit when they differ).
// With --with-ends each picture is a frame of its own, at its joint, in the
// files and the video alike: PREFIX1 is the first picture and
// PREFIX(K + (K - 1) N) the last. From projects, each step takes its project's
// pictures, pairs and easing; the outputs' settings are the first project's,
// under the options given.

#include <atomic>
#include <functional>

#include "cli/commandline.h"
#include "cli/progressbar.h"

namespace zeltra::cli {

// Adds --pictures (several values) to the tool's parser.
void AddSequenceOptions(CommandLine& line);

// Checks the sequence command's options (throws UsageError), loads the
// pictures and pairs and runs the sequence. `saved` is kept at the number
// of the last frame on disk and `total` is set to the sequence's length when
// it writes frame files (for the message of an interruption). Returns the
// exit status; throws Error and Cancelled as the morph command does.
int RunSequenceCommand(const CommandLine& args, int threads, ProgressBar& bar,
                       std::atomic<long long>& saved, std::atomic<int>& total);

}  // namespace zeltra::cli
