// The video module of the batch tool: video::OpenVideoSink behind
// VideoOutput, so that only this module links FFmpeg. Nothing thrown inside
// leaves it: every call returns a status.

#include "cli/modules.h"
#include "video/videosink.h"

namespace {

using zeltra::cli::ModuleCall;
using zeltra::cli::ModuleStatus;

class SinkOutput : public zeltra::cli::VideoOutput {
public:
    explicit SinkOutput(std::unique_ptr<zeltra::FrameSink> sink) : sink_(std::move(sink)) {}
    ModuleStatus AddFrame(const std::uint8_t* pixels) override {
        return ModuleCall([&] { sink_->AddFrame(pixels); });
    }
    ModuleStatus AddFrameWithAlpha(const std::uint8_t* pixels, const std::uint8_t* alpha) override {
        return ModuleCall([&] { sink_->AddFrameWithAlpha(pixels, alpha); });
    }
    ModuleStatus Finish(const std::function<bool()>& keepGoing) override {
        return ModuleCall([&] {
            sink_->Finish([&] {
                if (keepGoing && !keepGoing()) throw zeltra::cli::ModuleStop{};
            });
        });
    }

private:
    std::unique_ptr<zeltra::FrameSink> sink_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ModuleStatus zeltra_batch_open_video_v4(
    const zeltra::MorphJob& job, zeltra::cli::VideoOutput*& out) {
    out = nullptr;
    return ModuleCall([&] { out = new SinkOutput(zeltra::video::OpenVideoSink(job)); });
}
