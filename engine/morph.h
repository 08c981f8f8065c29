#pragma once
// The morph: N pictures between the start and the end image, frame k at
// t = k / (N + 1) (smoothed when the options ease it), each written as a BMP
// or PNG file named prefix + k + ".bmp" or ".png" (FrameFileName).

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "engine/framefile.h"
#include "engine/warprun.h"
#include "model/memorystream.h"
#include "model/project.h"

namespace zeltra {

struct MorphCallbacks {
    // After each row of each pass (the map pass, then every frame); may be empty.
    ProgressFn progress;
    // Each finished frame (a complete BMP file in memory) before it is saved;
    // may be empty. The stream lives only during the call.
    std::function<void(const MemoryStream& frame, int k)> showFrame;
};

// Which frames of the sequence a run renders and whether it saves them. A
// slice first..last renders exactly those frames of the full run (the same t
// = k / (N + 1), the same bytes, the same file names), so a long sequence can
// be split over many processes; the map pass runs once either way. Frames
// outside 1..N are never rendered. Without files, frames reach only
// showFrame, whose stream then lives only during the call as well.
struct MorphFrames {
    std::int32_t first = 1;
    std::int32_t last = std::numeric_limits<std::int32_t>::max();
    bool saveFiles = true;
    // What the saved frames are written as.
    FrameFormat format = FrameFormat::Bmp;
};

// First maps every start pixel into the end image (the map pass), then for
// k = 1..N warps the start image toward the pairs interpolated to t and blends
// each frame pixel from its start pixel (weight 1 - t) and the end pixel that
// start pixel maps to (weight t). A frame file has the end buffer's 54-byte
// header, the frame's pixels at the header's pixel offset and the start
// buffer's size (other bytes zero); it is written atomically through
// SaveBmpBuffer, replacing an existing file. N <= 0 runs the map pass only.
// The options' sampling and edges decide how both pictures are read at
// their mapped points before the blend (defaults: the nearest pixel, black
// off the picture, the original bytes); their ease spaces t.
// Reads both buffers and changes neither; leaves LengthP as prepared for the
// frames. Does nothing for a project without images or without pairs.
// Throws Error when a frame file cannot be written; the frames before it stay.
// The caller reloads the end view afterwards.
// Callbacks run on the calling thread, in the order of the straightforward
// run; the rows of each pass are spread over `threads` threads (0: all cores)
// without changing a byte. Each frame is computed into the frame file
// itself, written, and synced and named on a thread of its own while the
// next frame is computed; that frame's progress is held back until the save
// has ended, so a failed save still throws before any of it.
void RunMorph(Project& p, std::int32_t N, const std::string& prefix, const MorphCallbacks& cb,
              int threads = 0);
void RunMorph(Project& p, std::int32_t N, const std::string& prefix, const MorphCallbacks& cb,
              const EngineOptions& options, const MorphFrames& frames = {});

// The straightforward morph, one WarpPoint per pixel on the calling thread:
// the arithmetic the fast one must reproduce byte for byte.
void RunMorphReference(Project& p, std::int32_t N, const std::string& prefix,
                       const MorphCallbacks& cb, const MorphFrames& frames = {});

}  // namespace zeltra
