/*
 * Stores equal-sized frames back to back: frame i starts at byte i * frameBytes_, so with frames
 * of 100 bytes frame 3 is read from byte 300.
 */
#include "video/framespool.h"

namespace zeltra::video {

FrameSpool::FrameSpool(const std::string& besidePath, std::size_t frameBytes)
    : file_(besidePath), frameBytes_(frameBytes) {}

void FrameSpool::Append(const std::uint8_t* frame) {
    file_.SetPosition(static_cast<std::uint64_t>(count_) * frameBytes_);
    file_.Write(frame, frameBytes_);
    ++count_;
}

void FrameSpool::Read(std::int64_t i, std::uint8_t* out) const {
    file_.ReadAt(static_cast<std::uint64_t>(i) * frameBytes_, out, frameBytes_);
}

}  // namespace zeltra::video
