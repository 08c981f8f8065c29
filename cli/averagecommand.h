#pragma once
// The average command: the average of several pictures by their lines.
//
//   zeltra-batch average --pictures P1 ... PN (--auto-faces | --vectors V1 ... VN)
//                --out AVG.png [--weights w1 ... wN] [--fit ...] [--edges ...]
//                [--sampling ...] [--threads N]
//
// The lines of picture i are the start lines of vector file Vi (the same
// pairs in the same order in every file, placed on the picture as it is
// fitted to the first picture's size), or the lines along the landmarks of
// its largest face. The average is written as a BMP or, for a name ending in
// .png, as a PNG.

#include <functional>
#include <string>

#include "cli/commandline.h"

namespace zeltra::cli {

void AddAverageOptions(CommandLine& line);

// A stage of the run by its label ("face model", "faces", "picture 3/10")
// and its percentage; it may throw Cancelled to stop the run.
using StageProgressFn = std::function<void(const std::string& label, int percent)>;

// Runs the command; returns the exit status 0. Throws UsageError for wrong
// or missing options (a list whose length is not the pictures' number, a
// weight that is not a number of at least 0, an output that is neither .bmp
// nor .png, options of other commands), Error naming the file for an input
// that cannot be read, a picture of another size without --fit, vector files
// that differ in their pairs' number, a picture without a face, and an
// output that cannot be written or would replace an input (nothing is
// written then).
int RunAverageCommand(const CommandLine& args, int threads, const StageProgressFn& progress);

}  // namespace zeltra::cli
