#pragma once
// The morph command's outputs: BMP frame files, a video, or both, and the
// slice of the sequence to render.
//
//   --video OUT   also (or, with --no-frames, only) encode the frames into OUT
//                 (.mp4, .webm or .gif)
//   --fps N       the video's frame rate (default 25, or the project's)
//   --with-ends   the start and end pictures as the video's first and last frames
//   --bounce      the video plays forward, then back to its first frame
//   --no-frames   no BMP files (--prefix is then not given)
//   --first K --last M   only frames K..M of the N-frame sequence

#include <string>

#include "cli/commandline.h"
#include "model/morphjob.h"

namespace zeltra::cli {

// Adds the options above to the tool's parser.
void AddMorphOutputOptions(CommandLine& line);

// The outputs of the job's morph of job.frames frames into the job, from
// options already parsed: the prefix, the slice, the video and its rate,
// ends and bounce, over the job's settings (a project's, or the defaults:
// the flags can only turn ends and bounce on, and a project's bounce holds
// only for the whole sequence). Throws UsageError for a missing --prefix, a
// value out of range (K < 1, M > N, K > M, a rate outside 1..1000, over 100
// for a GIF), a video option without --video, an unknown video extension, or
// options that contradict each other.
// For a sequence (`sequence`), --with-ends also puts the pictures among the
// frame files and needs no video, and there is no slice.
void ParseMorphOutputs(const CommandLine& args, MorphJob& job, bool sequence = false);

// Throws UsageError for a video's quality or dither given without a video.
void RequireVideoForVideoSettings(const CommandLine& args, const MorphJob& job);

// Throws UsageError when any of these options is given to `command` (which
// has none of them).
void RejectMorphOutputOptions(const CommandLine& args, const std::string& command);

}  // namespace zeltra::cli
