/*
 * Encodes each frame as it arrives and, when bouncing, also appends its raw bytes to a spool.
 * Finish feeds the spool backwards into the same encoder before completing it. Whether alpha is
 * spooled follows the encoder's answer, not the settings, so an MP4 spools colours alone.
 */
#include "video/videosequence.h"

#include <algorithm>

namespace zeltra::video {

namespace {

std::size_t frameBytes(std::int32_t width, std::int32_t height) {
    return std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

VideoSequence::VideoSequence(const std::string& path, std::int32_t width, std::int32_t height,
                             const SequenceSettings& settings)
    : encoder_(path, width, height, settings.video), alpha_(encoder_.KeepsAlpha()) {
    if (settings.bounce) {
        // With alpha a record doubles: 4 x 2 pixels take 24 bytes of colours and 24 of alpha.
        const std::size_t bytes = frameBytes(width, height) * (alpha_ ? 2 : 1);
        spool_.emplace(path, bytes);
        frame_.resize(bytes);
    }
}

void VideoSequence::AddFrame(const std::uint8_t* pixels) { AddFrameWithAlpha(pixels, nullptr); }

void VideoSequence::AddFrameWithAlpha(const std::uint8_t* pixels, const std::uint8_t* alpha) {
    encoder_.AddFrame(pixels, alpha);
    if (!spool_) return;
    if (!alpha_) {
        spool_->Append(pixels);
        return;
    }
    // The colours, then the alpha (opaque where there is none).
    const std::size_t half = frame_.size() / 2;
    std::copy_n(pixels, half, frame_.begin());
    if (alpha != nullptr)
        std::copy_n(alpha, half, frame_.begin() + static_cast<std::ptrdiff_t>(half));
    else
        std::fill(frame_.begin() + static_cast<std::ptrdiff_t>(half), frame_.end(),
                  std::uint8_t{255});
    spool_->Append(frame_.data());
}

void VideoSequence::Finish() { Finish(std::function<void()>{}); }

void VideoSequence::Finish(const std::function<void()>& checkpoint) {
    // Starts at Count() - 2 because the last frame is already encoded: three frames replay 1, then
    // 0; one or none replays nothing.
    if (spool_)
        for (std::int64_t i = spool_->Count() - 2; i >= 0; --i) {
            if (checkpoint) checkpoint();
            spool_->Read(i, frame_.data());
            encoder_.AddFrame(frame_.data(), alpha_ ? frame_.data() + frame_.size() / 2 : nullptr);
        }
    encoder_.Finish(checkpoint);
}

std::int64_t VideoSequence::FramesInVideo() const {
    if (!spool_) return encoder_.Frames();
    // Replayed frames bypass the spool, so this holds before and after Finish: 3 added give 5.
    const std::int64_t added = spool_->Count();
    return added == 0 ? 0 : 2 * added - 1;
}

}  // namespace zeltra::video
