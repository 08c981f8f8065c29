/*
 * Runs a morph and passes each finished frame to the caller's callback and, if wanted, to a video
 * encoder.
 */
#include "windows/morphoutputs.h"

#include <optional>

#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "video/videosequence.h"

namespace zeltra {

void RunMorphToOutputs(Project& p, std::int32_t N, const std::string& prefix,
                       const MorphOutputs& out, const MorphCallbacks& cb, int& written) {
    // Set before the early return, so the caller never reads an old count.
    written = 0;
    if (!p.HasImages() || p.Pairs == nullptr) return;
    p.CheckBuffers();
    std::optional<video::VideoSequence> video;
    if (!out.video.empty()) {
        video::QuietLibraryMessages();
        video.emplace(out.video, p.ImgWidth, p.ImgHeight,
                      video::SequenceSettings{video::VideoSettings{out.fps}, false});
    }
    MorphCallbacks run = cb;
    run.showFrame = [&](const MemoryStream& frame, int k) {
        if (cb.showFrame) cb.showFrame(frame, k);
        if (video) {
            video->AddFrame(FramePixels(frame, p));
        }
        // Counted last: a frame whose encoding throws is not included.
        ++written;
    };
    RunMorph(p, N, prefix, run, EngineOptions{}, MorphFrames{1, N, out.frames});
    // Reached only when RunMorph returns normally; an exception skips it and the video stays
    // unfinished.
    if (video && video->FramesInVideo() > 0) video->Finish();
}

}  // namespace zeltra
