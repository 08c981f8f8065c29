#include "cli/morphoutput.h"

#include <memory>

#include "cli/modules.h"
#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra::cli {

void RunMorphOutput(Project& p, std::int32_t frames, const MorphOutput& out,
                    const MorphCallbacks& cb, int threads, const std::function<void()>& finishing) {
    // The pictures added as ends are read at the canonical pixel offset.
    if (p.HasImages()) detail::CheckBuffers(p);
    std::unique_ptr<VideoOutput> video;
    if (!out.video.empty())
        video = OpenVideoOutput(out.video, p.ImgWidth, p.ImgHeight, out.fps, out.bounce);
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
    RunMorph(p, frames, out.prefix, run, EngineOptions{threads, Isa::Best},
             MorphFrames{out.first, out.last, !out.prefix.empty()});
    if (video && out.withEnds && out.last == frames)
        video->AddFrame(p.EndBmp->Data() + kBmpHeaderSize);
    if (video) video->Finish(finishing);
}

}  // namespace zeltra::cli
