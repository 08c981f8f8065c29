#include "cli/morphoutput.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "cli/modules.h"
#include "engine/warprun.h"
#include "video/morphoutputs.h"

namespace zeltra::cli {

namespace {

// The video module's output as the morph's frame sink.
class ModuleSink : public video::FrameSink {
public:
    ModuleSink(VideoOutput& out, std::function<void()> finishing)
        : out_(out), finishing_(std::move(finishing)) {}
    void AddFrame(const std::uint8_t* pixels) override { out_.AddFrame(pixels); }
    // A signal while the file is being completed still ends the run.
    void Finish() override { out_.Finish(finishing_); }

private:
    VideoOutput& out_;
    std::function<void()> finishing_;
};

}  // namespace

void RunMorphOutput(Project& p, std::int32_t frames, const MorphOutput& out,
                    const MorphCallbacks& cb, int threads, const std::function<void()>& finishing) {
    // Checked before the video is opened, so that a bad buffer leaves no
    // file behind at all.
    if (p.HasImages()) p.CheckBuffers();
    std::unique_ptr<VideoOutput> video;
    if (!out.video.empty())
        video = OpenVideoOutput(out.video, p.ImgWidth, p.ImgHeight,
                                VideoChoices{out.fps, out.bounce, out.quality, out.dither});
    std::optional<ModuleSink> sink;
    if (video) sink.emplace(*video, finishing);
    video::MorphSlice slice{out.prefix, out.first, out.last, out.withEnds};
    slice.format = out.frameFormat;
    video::RunMorphToOutputs(p, frames, slice, sink ? &*sink : nullptr, cb,
                             EngineOptionsFor(p.Output, threads));
}

}  // namespace zeltra::cli
