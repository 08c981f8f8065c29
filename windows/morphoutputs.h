#pragma once
// What a morph started from the window writes: the numbered BMP frames, a
// video of them, or both. No Qt: the run goes on a worker thread.

#include <cstdint>
#include <string>

#include "engine/morph.h"
#include "model/project.h"

namespace zeltra {

struct MorphOutputs {
    bool frames = true;  // BMP files named prefix + k + ".bmp"
    std::string video;   // a .mp4, .webm or .gif file, or empty for none
    int fps = 25;
};

// Runs the morph of N frames into the outputs; the frames go from the engine
// straight to the video encoder. The video is opened before the map pass (a
// file that cannot be written fails at once) and appears only when it is
// complete, so a run that ends early (an error, or a cancel thrown from
// cb.progress) leaves none. `written` counts the frames done so far: saved as
// files, or encoded when there are no files. Because the engine reports a
// row only after the previous frame's file is on disk, a cancel finds
// exactly `written` complete files. Throws Error as RunMorph does and for the
// video.
void RunMorphToOutputs(Project& p, std::int32_t N, const std::string& prefix,
                       const MorphOutputs& out, const MorphCallbacks& cb, int& written);

}  // namespace zeltra
