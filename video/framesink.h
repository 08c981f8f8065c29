#pragma once
// Where the frames of a morph go besides their BMP files: a video being
// written (video::VideoSequence, or the batch tool's video module).

#include <cstdint>

namespace zeltra::video {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // One frame: ImgWidth x ImgHeight bottom-up BGR rows.
    virtual void AddFrame(const std::uint8_t* pixels) = 0;
    // Completes the file; without it the file does not appear.
    virtual void Finish() = 0;
};

}  // namespace zeltra::video
