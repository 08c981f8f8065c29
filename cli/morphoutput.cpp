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
    if (p.HasImages()) detail::CheckBuffers(p);
    std::unique_ptr<VideoOutput> video;
    if (!out.video.empty())
        video = OpenVideoOutput(out.video, p.ImgWidth, p.ImgHeight, out.fps, out.bounce);
    std::optional<ModuleSink> sink;
    if (video) sink.emplace(*video);
    video::RunMorphToOutputs(p, frames,
                             video::MorphSlice{out.prefix, out.first, out.last, out.withEnds},
                             sink ? &*sink : nullptr, cb, EngineOptions{threads, Isa::Best});
}

}  // namespace zeltra::cli
