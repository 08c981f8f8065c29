#pragma once
// Where the frames of a morph go besides their files: a video being written
// (video::VideoSequence, or the batch tool's video module behind it).

#include <cstdint>
#include <functional>

namespace zeltra {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // One frame: width x height bottom-up BGR rows, 3 * width bytes each.
    // Throws Error when the frame cannot be taken.
    virtual void AddFrame(const std::uint8_t* pixels) = 0;
    // The same with the frame's alpha (an alpha picture's pixels, laid out
    // like `pixels`, each channel the alpha; null: opaque). A sink that keeps
    // no alpha takes the colours alone.
    virtual void AddFrameWithAlpha(const std::uint8_t* pixels, const std::uint8_t* alpha) {
        (void)alpha;
        AddFrame(pixels);
    }
    // Completes the file; without it the file does not appear. `checkpoint`
    // (may be empty) is called between the steps of the work left; what it
    // throws gives the file up.
    virtual void Finish(const std::function<void()>& checkpoint) = 0;
};

}  // namespace zeltra
