#pragma once
// Runs the morph into the outputs the command line asked for: frames go
// from the engine straight to the video encoder, with or without BMP files.

#include <functional>

#include "cli/videooptions.h"
#include "engine/morph.h"
#include "model/project.h"

namespace zeltra::cli {

// Morphs the project's `frames`-frame sequence, renders out.first..out.last,
// saves them as BMP files when out.prefix is given and encodes them into
// out.video when that is given (opened before the morph starts, so an
// unwritable video fails at once; completed only after the last frame). Throws
// Error; a failed run leaves no video file. `finishing` is called between
// the steps of completing the video (a GIF takes seconds after its last
// frame): what it throws stops the run and leaves no video.
void RunMorphOutput(Project& p, std::int32_t frames, const MorphOutput& out,
                    const MorphCallbacks& cb, int threads,
                    const std::function<void()>& finishing = {});

}  // namespace zeltra::cli
