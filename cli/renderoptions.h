#pragma once
// How the batch tool renders and writes, and where it takes its inputs from:
//
//   --project FILE.zeltra   pictures, pairs and output settings from a project
//                           (--start, --end, --vectors and the options below,
//                           when given, win over the project's)
//   --fit cover|contain|stretch   an end picture of another size is scaled to
//                           cover the start picture's size and cropped, scaled
//                           to fit and padded with black, or stretched
//   --edges black|extend    a point mapped off the picture is black, or takes
//                           the nearest edge pixel
//   --sampling nearest|bilinear   how the pictures are read between pixels
//   --ease linear|smooth    morph: the frames evenly spaced in t, or smoothstep
//   --shape-ease linear|smooth, --colour-ease linear|smooth   morph: the
//                           easing of the lines and of the colours on their
//                           own (each over --ease)
//   --shape-t T, --colour-t T   morph and warp: one frame with the lines at
//                           T (also beyond 0..1: 1.5 exaggerates the end's
//                           difference from the start) and the colours at T
//                           (clamped to 0..1)
//   --frame-format bmp|png  morph: the frame files' format
//   --quality N             morph: the video's constant-quality factor (1 best
//                           .. 51 smallest; H.264 and VP9)
//   --dither none|bayer|sierra   morph: how a GIF spreads its colours
//   --match-colours         morph: each picture's colours (over its face where
//                           one is found, see colourregions.h) brought per
//                           channel to the mean and spread between the two

#include <optional>
#include <string>

#include "cli/commandline.h"
#include "model/morphjob.h"
#include "model/outputsettings.h"

namespace zeltra::cli {

void AddRenderOptions(CommandLine& line);

// `base` (the project's settings, or the defaults) with every option above
// that was given over it. Throws UsageError for an unknown name or a quality
// out of range.
OutputSettings ParseRenderOptions(const CommandLine& args, OutputSettings base);

// --shape-t and --colour-t into the job, if given. Throws UsageError for a
// value that is not a number or lies beyond -100..100.
void ParseFrameTimes(const CommandLine& args, MorphJob& job);
// Whether either of them is given.
bool HasFrameTimes(const CommandLine& args);

// --fit, if given; throws UsageError for an unknown name.
std::optional<Fit> ParseFit(const CommandLine& args);

// Throws UsageError when an option that only a morph takes is given to the
// warp command.
void RejectMorphRenderOptions(const CommandLine& args, const std::string& command);

}  // namespace zeltra::cli
