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
#include "model/souradnice.h"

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

// What a morph reads: two whole BMP buffers of width x height pixels (at the
// canonical offset 54; the end buffer's header also gives the frames') and
// the pairs, whose LengthP and perpendiculars the passes write. The pictures
// are only read. Where curPoint and sumPoint are given, they are left as the
// last pixel of the last pass leaves a project's scratch points.
struct MorphInput {
    const MemoryStream* start = nullptr;
    const MemoryStream* end = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    RadaVektoru* pairs = nullptr;
    souradnice* curPoint = nullptr;
    souradnice* sumPoint = nullptr;
    // The pictures' alpha as grey pictures of the same layout (each of the
    // three channels the alpha); null: opaque (255 everywhere). With either
    // one the frames' alpha is computed where the target takes it.
    const MemoryStream* startAlpha = nullptr;
    const MemoryStream* endAlpha = nullptr;
    bool HasAlpha() const { return startAlpha != nullptr || endAlpha != nullptr; }
};

// The shape of every frame file of a morph: the end image's 54-byte header,
// the pixels at the offset that header names, other bytes zero, the start
// buffer's size (or more when the pixels reach beyond it).
struct FrameLayout {
    std::size_t fileSize = 0;
    std::uint32_t pixelOffset = 0;
};
// Throws Error when the end header's pixel offset lies beyond the start
// buffer.
FrameLayout FrameLayoutOf(const MorphInput& in);
// A fresh frame file of that layout in `frame` (the header in place, the
// pixels zero); a frame computed into it later writes every pixel.
void PrepareFrameFile(const MorphInput& in, const FrameLayout& layout, MemoryStream& frame);

// Where ComputeMorph puts its frames, in order of k. Acquire gives the
// buffer frame k is computed into: a frame file made by PrepareFrameFile,
// possibly holding an earlier frame (every pixel is overwritten); it may
// wait until one is free. Deliver hands it back with frame k in it. Both run
// on the calling thread and may throw to end the run.
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    virtual MemoryStream& Acquire(std::int64_t k) = 0;
    virtual void Deliver(std::int64_t k, MemoryStream& frame) = 0;
    // The buffer (a frame file of the same layout) that takes the alpha of
    // the frame computed into `frame`, when the input has alpha; null: the
    // target keeps no alpha and none is computed.
    virtual MemoryStream* AlphaOf(MemoryStream& /*frame*/) { return nullptr; }
};

// Where a morph's passes are: frame 0 is the map pass, then the frame
// number of each frame pass; the row just done and the pass's percentage.
struct PassPosition {
    std::int64_t frame = 0;
    std::int32_t row = 0;
    int percent = 0;
};
using PassProgressFn = std::function<void(const PassPosition&)>;

// The morph's passes, RunMorph's bytes: the map pass, then frames
// first..last of the N-frame sequence (clamped to 1..N), each computed into
// a buffer of `target` (and, with alpha, its alpha: the same passes' mapped
// points read the alpha pictures with the same row functions, so a frame's
// alpha is the morph of the alpha pictures as grey pictures, byte for
// byte). `progress` (may be empty) after every row of every
// pass, in order, on the calling thread; what it throws ends the run and
// comes out unchanged. Does nothing without pictures or pairs.
void ComputeMorph(const MorphInput& in, std::int32_t N, std::int64_t first, std::int64_t last,
                  const EngineOptions& options, FrameTarget& target,
                  const PassProgressFn& progress);

// The straightforward morph, one WarpPoint per pixel on the calling thread:
// the arithmetic the fast one must reproduce byte for byte.
void RunMorphReference(Project& p, std::int32_t N, const std::string& prefix,
                       const MorphCallbacks& cb, const MorphFrames& frames = {});

}  // namespace zeltra
