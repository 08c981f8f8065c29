#pragma once
// The morph at any t, for a live preview: the map pass runs once for the
// current pictures and pairs, then any frame comes from one frame pass. The
// same engine and arithmetic as RunMorph, so the frame at t = k / (N + 1)
// (FrameWeightsOf(k, N).t) is frame k of an N-frame morph byte for byte; t = 0
// and t = 1 are the start and the end picture themselves. It works on copies
// of the pictures and the pairs: the project keeps its LengthP, its
// perpendiculars and its scratch points, and may change while a frame is
// computed.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engineoptions.h"
#include "engine/pairlist.h"
#include "model/memorystream.h"

namespace zeltra {

// The pixels of a picture as a buffer holds them: rows of 3 * width bytes
// (blue, green, red), bottom row first.
struct PreviewPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;

    // The pixel area of an image buffer of width x height pixels; throws
    // Error when the buffer is too small for it.
    static PreviewPicture FromBuffer(const MemoryStream& buffer, std::int32_t width,
                                     std::int32_t height);
};

class MorphPreview {
public:
    explicit MorphPreview(const EngineOptions& options = {});

    // Both pictures must be present and have the same size (Error
    // otherwise, nothing changed); they are shared, never written. The map
    // pass runs again at the next frame.
    void SetPictures(std::shared_ptr<const PreviewPicture> start,
                     std::shared_ptr<const PreviewPicture> end);
    // How the frames are sampled and eased (the threads and kernel too); the
    // map pass runs again at the next frame when the sampling or the edges
    // change.
    void SetOptions(const EngineOptions& options);
    // The pairs to morph by (copied). The map pass runs again at the next
    // frame unless they are the same pairs as before.
    void SetPairs(PairList pairs);

    std::int32_t Width() const { return start_ ? start_->width : 0; }
    std::int32_t Height() const { return start_ ? start_->height : 0; }
    std::size_t PairCount() const { return pairs_.Size(); }
    // Whether the next frame needs only its frame pass.
    bool MapReady() const { return mapReady_; }

    // Asked after every row; true abandons the frame.
    using StopFn = std::function<bool()>;

    // The frame at t (clamped to [0, 1]; NaN counts as 0) into `frame`
    // (3 * width * height bytes, the layout of PreviewPicture::pixels); the
    // map pass first when it is not ready. Returns false when `stop` said so
    // before the end: the frame is then incomplete, and a map pass cut short
    // runs again next time. Without pictures the frame is empty. Without
    // pairs every pixel stays in place and the frame is the cross-dissolve.
    bool Render(float t, std::vector<std::uint8_t>& frame, const StopFn& stop = {});

private:
    bool runMapPass(const StopFn& stop);

    EngineOptions options_;
    std::shared_ptr<const PreviewPicture> start_;
    std::shared_ptr<const PreviewPicture> end_;
    PairList pairs_;
    bool mapReady_ = false;
    // Per start pixel, the index of the end pixel it takes its colour from
    // (nearest sampling), or that colour itself (other sampling).
    std::vector<std::uint32_t> endPixel_;
    std::vector<std::uint8_t> endOnStart_;
};

}  // namespace zeltra
