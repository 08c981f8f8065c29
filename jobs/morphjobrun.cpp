#include "jobs/morphjobrun.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

#include "engine/morph.h"
#include "engine/morphframe.h"
#include "engine/pairlist.h"
#include "engine/progress.h"
#include "engine/warprun.h"
#include "jobs/framepipeline.h"
#include "jobs/pipelinetarget.h"
#include "model/alphapicture.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

namespace {

// Threads that write the frame files. A PNG frame takes about as long to
// compress as several threads take to compute it, so PNG frames are
// compressed several at a time, on the cores the compute leaves (a quarter of
// them at least, as the encoders would otherwise wait for the compute to
// yield); a BMP frame is a copy into the file and one writer keeps up.
int fileWritersFor(const MorphJob& job) {
    if (job.prefix.empty()) return 0;
    if (job.settings.frameFormat != FrameFormat::Png) return 1;
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int compute = job.threads > 0 ? std::min(job.threads, cores) : cores;
    return std::clamp(std::max(cores - compute, cores / 4), 1, 6);
}

// Frames in flight: one being computed, one for each file writer and one
// waiting for the video or the next writer, but never more than about
// 1 GiB of frames (two at the least, so that computing and writing overlap).
int framesInFlight(const MorphJob& job, std::size_t frameBytes) {
    const int wanted = 2 + fileWritersFor(job);
    const std::size_t budget = std::size_t{1} << 30;
    const auto fits =
        static_cast<int>(std::max<std::size_t>(2, budget / std::max<std::size_t>(1, frameBytes)));
    return std::min(wanted, fits);
}

// The one frame of a warp that blends in the end picture: the morph's frame
// into a buffer of its own.
class OneFrameTarget : public FrameTarget {
public:
    OneFrameTarget(const MorphInput& in, const FrameLayout& layout) {
        PrepareFrameFile(in, layout, frame_);
        if (in.HasAlpha()) PrepareFrameFile(in, layout, alpha_);
    }
    MemoryStream& Acquire(std::int64_t) override { return frame_; }
    void Deliver(std::int64_t, MemoryStream&) override {}
    MemoryStream* AlphaOf(MemoryStream&) override { return alpha_.Size() > 0 ? &alpha_ : nullptr; }
    const MemoryStream& Frame() const { return frame_; }
    const MemoryStream* Alpha() const { return alpha_.Size() > 0 ? &alpha_ : nullptr; }

private:
    MemoryStream frame_;
    MemoryStream alpha_;
};

// A warp's result in the end picture's layout: its colours, and its alpha
// where it has one.
WarpedPicture warpedLike(const MorphJob& job, bool alpha) {
    WarpedPicture w;
    w.picture =
        MemoryStream(std::vector<std::uint8_t>(job.end->Bytes().begin(), job.end->Bytes().end()));
    if (alpha) w.alpha = OpaqueAlphaOf(*job.end, job.width, job.height);
    return w;
}

}  // namespace

FramePipeline::Plan OutputPlanOf(const MorphJob& job, FrameSink* video, std::size_t frameFileBytes,
                                 std::function<void(std::int64_t)> frameDone) {
    return FramePipeline::Plan{job.width,
                               job.height,
                               job.prefix,
                               job.settings.frameFormat,
                               video,
                               fileWritersFor(job),
                               framesInFlight(job, frameFileBytes),
                               std::move(frameDone),
                               job.HasAlpha()};
}

EngineOptions EngineOptionsOf(const MorphJob& job) {
    EngineOptions o = EngineOptionsFor(job.settings, job.threads);
    o.shapeT = job.shapeT;
    o.colourT = job.colourT;
    o.colourMatch = ColourMatchOf(job);
    return o;
}

std::optional<ColourMatch> ColourMatchOf(const MorphJob& job) {
    if (!job.settings.matchColours || !job.HasPictures()) return std::nullopt;
    return ColourMatch{
        ColourStatsOf(job.start->Data() + kBmpHeaderSize, job.width, job.height, job.startRegion),
        ColourStatsOf(job.end->Data() + kBmpHeaderSize, job.width, job.height, job.endRegion)};
}

void CheckJobPictures(const MorphJob& job) {
    const std::size_t need = kBmpHeaderSize + 3 * static_cast<std::size_t>(std::max(0, job.width)) *
                                                  static_cast<std::size_t>(std::max(0, job.height));
    if (!job.HasPictures() || job.width <= 0 || job.height <= 0 || job.start->Size() < need ||
        job.end->Size() < need)
        throw Error("The image buffers do not hold " + std::to_string(job.width) + " x " +
                    std::to_string(job.height) + " pixels");
    for (const auto* alpha : {job.startAlpha.get(), job.endAlpha.get()})
        if (alpha != nullptr && alpha->Size() < need)
            throw Error("The alpha pictures do not hold " + std::to_string(job.width) + " x " +
                        std::to_string(job.height) + " pixels");
}

std::int64_t RunMorphJob(const MorphJob& job, const MorphJobHooks& hooks) {
    CheckJobPictures(job);
    if (job.pairs.empty()) return 0;
    PairList pairs(job.pairs);
    souradnice curPoint, sumPoint;
    MorphInput in{job.start.get(), job.end.get(), job.width, job.height,
                  pairs.Head(),    &curPoint,     &sumPoint};
    in.startAlpha = job.startAlpha.get();
    in.endAlpha = job.endAlpha.get();
    const FrameLayout layout = FrameLayoutOf(in);
    // The pictures themselves as frames of the video keep their alpha too
    // (an opaque one 255 everywhere).
    std::optional<MemoryStream> opaque;
    if (job.HasAlpha() && (!job.startAlpha || !job.endAlpha))
        opaque =
            OpaqueAlphaOf(job.startAlpha ? *job.startAlpha : *job.endAlpha, job.width, job.height);
    const auto alphaPixels =
        [&](const std::shared_ptr<const MemoryStream>& a) -> const std::uint8_t* {
        if (!job.HasAlpha()) return nullptr;
        return (a ? *a : *opaque).Data() + kBmpHeaderSize;
    };

    std::unique_ptr<FrameSink> video;
    if (!job.video.empty()) {
        if (!hooks.openVideo) throw Error("Cannot write video " + job.video + ": no encoder");
        video = hooks.openVideo(job);
    }
    FramePipeline pipeline(OutputPlanOf(job, video.get(), layout.fileSize, hooks.frameDone),
                           [&](MemoryStream& frame) { PrepareFrameFile(in, layout, frame); });

    const std::int64_t first = std::max<std::int64_t>(1, job.first);
    const std::int64_t last = job.LastRendered();
    JobProgress at;
    at.frames = job.frames;
    const auto report = [&] {
        if (!hooks.progress) return;
        at.framesDone = pipeline.FramesDone();
        hooks.progress(at);
    };
    return pipeline.Run(
        [&] {
            // The two pictures stand before frame 1 and after frame N, so a
            // slice has them only where it reaches an end of the sequence.
            if (job.settings.withEnds && first == 1)
                pipeline.SubmitVideoOnly(job.start->Data() + kBmpHeaderSize,
                                         alphaPixels(job.startAlpha));
            PipelineTarget target(pipeline, hooks.showFrame);
            ComputeMorph(in, job.frames, first, last, EngineOptionsOf(job), target,
                         [&](const PassPosition& pass) {
                             at.stage = pass.frame == 0 ? JobProgress::Stage::Map
                                                        : JobProgress::Stage::Frame;
                             at.frame = pass.frame;
                             at.row = pass.row;
                             at.percent = pass.percent;
                             report();
                         });
            if (job.settings.withEnds && last == job.frames && last >= first)
                pipeline.SubmitVideoOnly(job.end->Data() + kBmpHeaderSize,
                                         alphaPixels(job.endAlpha));
            at.stage = JobProgress::Stage::Finishing;
            at.percent = 100;
        },
        video.get(), report);
}

MemoryStream RunWarpJob(const MorphJob& job, const JobProgressFn& progress) {
    return RunWarpJobWithAlpha(job, progress).picture;
}

WarpedPicture RunWarpJobWithAlpha(const MorphJob& job, const JobProgressFn& progress) {
    CheckJobPictures(job);
    if (job.pairs.empty()) {
        WarpedPicture unchanged = warpedLike(job, false);
        if (job.endAlpha)
            unchanged.alpha = MemoryStream(std::vector<std::uint8_t>(job.endAlpha->Bytes().begin(),
                                                                     job.endAlpha->Bytes().end()));
        return unchanged;
    }
    PairList pairs(job.pairs);
    JobProgress at;
    at.stage = JobProgress::Stage::Warp;
    const EngineOptions options = EngineOptionsOf(job);
    const std::size_t bytes =
        3 * static_cast<std::size_t>(job.width) * static_cast<std::size_t>(job.height);
    if (job.colourT) {
        // With a colour of its own the result is the morph's one frame at
        // the two t's, the end picture blended in as in any frame.
        souradnice curPoint, sumPoint;
        MorphInput in{job.start.get(), job.end.get(), job.width, job.height,
                      pairs.Head(),    &curPoint,     &sumPoint};
        in.startAlpha = job.startAlpha.get();
        in.endAlpha = job.endAlpha.get();
        WarpedPicture warped = warpedLike(job, in.HasAlpha());
        const FrameLayout layout = FrameLayoutOf(in);
        OneFrameTarget target(in, layout);
        ComputeMorph(in, 1, 1, 1, options, target, [&](const PassPosition& pass) {
            if (!progress) return;
            at.row = pass.row;
            at.percent = pass.frame == 0 ? pass.percent / 2 : 50 + pass.percent / 2;
            progress(at);
        });
        std::copy_n(target.Frame().Data() + layout.pixelOffset, bytes,
                    warped.picture.Data() + kBmpHeaderSize);
        if (warped.alpha)
            std::copy_n(target.Alpha()->Data() + layout.pixelOffset, bytes,
                        warped.alpha->Data() + kBmpHeaderSize);
        return warped;
    }
    if (job.shapeT) {
        // The start picture onto the lines at the shape's t: the pairs' end
        // lines moved there (t = 1 is the plain warp, the same bytes).
        FrameVectorList lines;
        BuildFrameVectors(pairs.Head(), FrameWeightsAt(*job.shapeT), lines);
        const Vektory* v = lines.head;
        for (RadaVektoru* r = pairs.Head(); r != nullptr && v != nullptr; r = r->Next, v = v->Next)
            r->EndVec = v->Vec;
    }
    // Every pixel comes from the start picture, so the result has the
    // start's alpha, carried on the same mapped points.
    WarpedPicture warped = warpedLike(job, job.startAlpha != nullptr);
    std::int32_t row = 0;
    WarpPixels(job.start->Data() + kBmpHeaderSize, warped.picture.Data() + kBmpHeaderSize,
               job.startAlpha ? job.startAlpha->Data() + kBmpHeaderSize : nullptr,
               warped.alpha ? warped.alpha->Data() + kBmpHeaderSize : nullptr, job.width,
               job.height, pairs.Head(), options, [&](int percent) {
                   if (!progress) return;
                   at.row = row++;
                   at.percent = percent;
                   progress(at);
               });
    return warped;
}

}  // namespace zeltra
