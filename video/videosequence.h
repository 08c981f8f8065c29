#pragma once
// A morph sequence as a video: the frames in the order they arrive, and with
// `bounce` the same frames again backwards, so the video plays forward and
// back. The turning frame (the last one added) is shown once; the backward
// run ends with the first frame, so frames a, b, c play as a b c b a.
// Frames of the backward run wait in an unnamed file beside the video, not in
// memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jobs/framesink.h"
#include "video/framespool.h"
#include "video/videoencoder.h"

namespace zeltra::video {

struct SequenceSettings {
    VideoSettings video;
    bool bounce = false;
};

class VideoSequence : public zeltra::FrameSink {
public:
    // As VideoEncoder; the frames are width x height bottom-up BGR rows.
    VideoSequence(const std::string& path, std::int32_t width, std::int32_t height,
                  const SequenceSettings& settings);

    void AddFrame(const std::uint8_t* pixels) override;
    void AddFrameWithAlpha(const std::uint8_t* pixels, const std::uint8_t* alpha) override;
    // Adds the backward run, if any, then completes the file (VideoEncoder::Finish).
    void Finish();
    // The same, calling `checkpoint` between the steps of completing the file
    // (it may throw to give the file up).
    void Finish(const std::function<void()>& checkpoint) override;

    // The frames that the file will hold once Finish has run.
    std::int64_t FramesInVideo() const;

private:
    VideoEncoder encoder_;
    std::optional<FrameSpool> spool_;
    std::vector<std::uint8_t> frame_;
    bool alpha_ = false;  // the spool keeps each frame's alpha after its colours
};

}  // namespace zeltra::video
