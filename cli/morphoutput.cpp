#include "cli/morphoutput.h"

#include <memory>
#include <optional>

#include "cli/modules.h"
#include "engine/warprun.h"
#include "video/morphoutputs.h"

namespace zeltra::cli {

namespace {

// The video module's output as the morph's frame sink.
class ModuleSink : public video::FrameSink {
public:
    explicit ModuleSink(VideoOutput& out) : out_(out) {}
    void AddFrame(const std::uint8_t* pixels) override { out_.AddFrame(pixels); }
    void Finish() override { out_.Finish(); }

private:
    VideoOutput& out_;
};

}  // namespace

void RunMorphOutput(Project& p, std::int32_t frames, const MorphOutput& out,
                    const MorphCallbacks& cb, int threads) {
    // Checked before the video is opened, so that a bad buffer leaves no
    // file behind at all.
    if (p.HasImages()) p.CheckBuffers();
    std::unique_ptr<VideoOutput> video;
    if (!out.video.empty())
        video = OpenVideoOutput(out.video, p.ImgWidth, p.ImgHeight,
                                VideoChoices{out.fps, out.bounce, out.quality, out.dither});
    std::optional<ModuleSink> sink;
    if (video) sink.emplace(*video);
    video::MorphSlice slice{out.prefix, out.first, out.last, out.withEnds};
    slice.format = out.frameFormat;
    video::RunMorphToOutputs(p, frames, slice, sink ? &*sink : nullptr, cb,
                             EngineOptionsFor(p.Output, threads));
}

}  // namespace zeltra::cli
