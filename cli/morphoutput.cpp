#include "cli/morphoutput.h"

#include <memory>

#include "cli/modules.h"
#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra::cli {

void RunMorphOutput(Project& p, std::int32_t frames, const MorphOutput& out,
                    const MorphCallbacks& cb, int threads) {
    // The pictures added as ends are read at the canonical pixel offset.
    if (p.HasImages()) p.CheckBuffers();
    std::unique_ptr<VideoOutput> video;
    if (!out.video.empty())
        video = OpenVideoOutput(out.video, p.ImgWidth, p.ImgHeight,
                                VideoChoices{out.fps, out.bounce, out.quality, out.dither});
    MorphCallbacks run = cb;
    if (video)
        run.showFrame = [&](const MemoryStream& frame, int k) {
            if (cb.showFrame) cb.showFrame(frame, k);
            video->AddFrame(FramePixels(frame, p));
        };
    // The two pictures stand before frame 1 and after frame N, so a slice
    // has them only where it reaches an end of the sequence.
    if (video && out.withEnds && out.first == 1)
        video->AddFrame(p.StartBmp->Data() + kBmpHeaderSize);
    MorphFrames slice{out.first, out.last, !out.prefix.empty()};
    slice.format = out.frameFormat;
    RunMorph(p, frames, out.prefix, run, EngineOptionsFor(p.Output, threads), slice);
    if (video && out.withEnds && out.last == frames)
        video->AddFrame(p.EndBmp->Data() + kBmpHeaderSize);
    if (video) video->Finish();
}

}  // namespace zeltra::cli
