#include "video/morphoutputs.h"

#include "engine/warprun.h"
#include "model/bmpimage.h"

namespace zeltra::video {

void RunMorphToOutputs(Project& p, std::int32_t N, const MorphSlice& slice, FrameSink* video,
                       const MorphCallbacks& cb, const EngineOptions& options) {
    // The pictures added as ends are read at the canonical pixel offset.
    if (p.HasImages()) p.CheckBuffers();
    MorphCallbacks run = cb;
    if (video)
        run.showFrame = [&](const MemoryStream& frame, int k) {
            if (cb.showFrame) cb.showFrame(frame, k);
            video->AddFrame(FramePixels(frame, p));
        };
    // The two pictures stand before frame 1 and after frame N, so a slice
    // has them only where it reaches an end of the sequence.
    if (video && slice.withEnds && slice.first == 1)
        video->AddFrame(p.StartBmp->Data() + kBmpHeaderSize);
    RunMorph(p, N, slice.prefix, run, options,
             MorphFrames{slice.first, slice.last, !slice.prefix.empty(), slice.format});
    if (video && slice.withEnds && slice.last == N)
        video->AddFrame(p.EndBmp->Data() + kBmpHeaderSize);
    if (video) video->Finish();
}

}  // namespace zeltra::video
