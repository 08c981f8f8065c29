#include "video/videosequence.h"

namespace zeltra::video {

namespace {

std::size_t frameBytes(std::int32_t width, std::int32_t height) {
    return std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

VideoSequence::VideoSequence(const std::string& path, std::int32_t width, std::int32_t height,
                             const SequenceSettings& settings)
    : encoder_(path, width, height, settings.video) {
    if (settings.bounce) {
        spool_.emplace(path, frameBytes(width, height));
        frame_.resize(frameBytes(width, height));
    }
}

void VideoSequence::AddFrame(const std::uint8_t* pixels) {
    encoder_.AddFrame(pixels);
    if (spool_) spool_->Append(pixels);
}

void VideoSequence::Finish() { Finish(std::function<void()>{}); }

void VideoSequence::Finish(const std::function<void()>& checkpoint) {
    if (spool_)
        for (std::int64_t i = spool_->Count() - 2; i >= 0; --i) {
            if (checkpoint) checkpoint();
            spool_->Read(i, frame_.data());
            encoder_.AddFrame(frame_.data());
        }
    encoder_.Finish(checkpoint);
}

std::int64_t VideoSequence::FramesInVideo() const {
    if (!spool_) return encoder_.Frames();
    const std::int64_t added = spool_->Count();
    return added == 0 ? 0 : 2 * added - 1;
}

}  // namespace zeltra::video
