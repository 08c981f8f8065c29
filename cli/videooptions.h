#pragma once
// The morph command's outputs: BMP frame files, a video, or both, and the
// slice of the sequence to render.
//
//   --video OUT   also (or, with --no-frames, only) encode the frames into OUT
//                 (.mp4, .webm or .gif)
//   --fps N       the video's frame rate (default 25)
//   --with-ends   the start and end pictures as the video's first and last frames
//   --bounce      the video plays forward, then back to its first frame
//   --no-frames   no BMP files (--prefix is then not given)
//   --first K --last M   only frames K..M of the N-frame sequence

#include <cstdint>
#include <string>

#include "cli/commandline.h"
#include "model/outputsettings.h"

namespace zeltra::cli {

struct MorphOutput {
    std::string prefix;  // the frame file names; empty: no files
    std::int32_t first = 1, last = 1;
    std::string video;  // empty: no video
    int fps = 25;
    bool withEnds = false;
    bool bounce = false;
    // The frame files' format, the video's quality factor (0: the format's
    // default) and a GIF's dither.
    FrameFormat frameFormat = FrameFormat::Bmp;
    int quality = 0;
    Dither dither = Dither::None;
};

// Adds the options above to the tool's parser.
void AddMorphOutputOptions(CommandLine& line);

// The outputs of a morph of `frames` frames, from options already parsed.
// Throws UsageError for a missing --prefix, a value out of range (K < 1,
// M > N, K > M, fps outside 1..1000), a video option without --video, an
// unknown video extension, or options that contradict each other.
MorphOutput ParseMorphOutput(const CommandLine& args, std::int32_t frames);

// Throws UsageError when any of these options is given to `command` (which
// has none of them).
void RejectMorphOutputOptions(const CommandLine& args, const std::string& command);

}  // namespace zeltra::cli
