/*
 * Runs a chain of morph steps through one FramePipeline, so that they come out as a single run of
 * numbered frames and one video. The steps are checked before the video is opened; the first one
 * then supplies the outputs, the frame layout and the thread count. Inside the pipeline's run, a
 * running count of the frames so far shifts each step's engine frames and places the key pictures
 * between them. One progress record is shared by the steps and the finishing work.
 */
#include "jobs/sequencerun.h"

#include <algorithm>
#include <memory>

#include "engine/morph.h"
#include "engine/pairlist.h"
#include "engine/progress.h"
#include "jobs/framepipeline.h"
#include "jobs/morphjobrun.h"
#include "jobs/pipelinetarget.h"
#include "model/error.h"

namespace zeltra {

// With ends, steps of 3 and 5 frames give 1 + 4 + 6 = 11, the key pictures being frames 1, 5 and
// 11; without ends they give 8. A negative count adds nothing, and the run clamps the same way, so
// the total agrees with its numbering.
std::int64_t SequenceLength(const std::vector<MorphJob>& steps) {
    if (steps.empty()) return 0;
    const bool withEnds = steps.front().settings.withEnds;
    std::int64_t frames = withEnds ? 1 : 0;
    for (const MorphJob& step : steps) frames += std::max(0, step.frames) + (withEnds ? 1 : 0);
    return frames;
}

std::int64_t RunSequenceJob(const std::vector<MorphJob>& steps, const MorphJobHooks& hooks) {
    if (steps.empty()) throw Error("A sequence needs at least two pictures");
    const MorphJob& outputs = steps.front();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const MorphJob& step = steps[i];
        CheckJobPictures(step);
        const std::string which = "step " + std::to_string(i + 1) + " of the sequence";
        if (step.width != outputs.width || step.height != outputs.height)
            throw Error("The pictures of " + which + " are " + std::to_string(step.width) + " x " +
                        std::to_string(step.height) + " pixels, the first picture " +
                        std::to_string(outputs.width) + " x " + std::to_string(outputs.height));
        if (step.pairs.empty()) throw Error("There are no line pairs for " + which);
    }
    const bool withEnds = outputs.settings.withEnds;
    // One picture with alpha gives the whole sequence alpha (the others
    // opaque); the video is told so by the job it is opened with.
    MorphJob videoJob = outputs;
    // Only the writers' job borrows this alpha, from the first step that has any; the frames are
    // computed from each step's own alpha pictures below.
    for (const MorphJob& step : steps)
        if (!videoJob.HasAlpha() && step.HasAlpha())
            videoJob.startAlpha = step.startAlpha ? step.startAlpha : step.endAlpha;
    const bool alpha = videoJob.HasAlpha();

    std::unique_ptr<FrameSink> video;
    if (!outputs.video.empty()) {
        if (!hooks.openVideo) throw Error("Cannot write video " + outputs.video + ": no encoder");
        video = hooks.openVideo(videoJob);
    }
    // Every step's frames have the first step's layout: the pictures have one
    // size and the canonical header.
    PairList firstPairs(outputs.pairs);
    const MorphInput firstInput{outputs.start.get(), outputs.end.get(), outputs.width,
                                outputs.height, firstPairs.Head()};
    const FrameLayout layout = FrameLayoutOf(firstInput);
    // The callback holds references to firstInput and layout, and firstInput holds the head of
    // firstPairs, so all three must be declared before the pipeline to outlive it.
    FramePipeline pipeline(
        OutputPlanOf(videoJob, video.get(), layout.fileSize, hooks.frameDone),
        [&](MemoryStream& frame) { PrepareFrameFile(firstInput, layout, frame); });

    JobProgress at;
    at.frames = SequenceLength(steps);
    at.steps = static_cast<std::int32_t>(steps.size());
    const auto report = [&] {
        if (!hooks.progress) return;
        at.framesDone = pipeline.FramesDone();
        hooks.progress(at);
    };
    return pipeline.Run(
        [&] {
            std::int64_t before = 0;  // the frames before the current step's
            if (withEnds)
                pipeline.SubmitPicture(++before, *outputs.start, outputs.startAlpha.get());
            for (std::size_t i = 0; i < steps.size(); ++i) {
                const MorphJob& step = steps[i];
                at.step = static_cast<std::int32_t>(i + 1);
                PairList pairs(step.pairs);
                souradnice curPoint, sumPoint;
                MorphInput in{step.start.get(), step.end.get(), step.width, step.height,
                              pairs.Head(),     &curPoint,      &sumPoint};
                in.startAlpha = alpha ? step.startAlpha.get() : nullptr;
                in.endAlpha = alpha ? step.endAlpha.get() : nullptr;
                PipelineTarget target(pipeline, hooks.showFrame, before);
                EngineOptions options = EngineOptionsFor(step.settings, outputs.threads);
                options.colourMatch = ColourMatchOf(step);
                ComputeMorph(in, step.frames, 1, step.frames, options, target,
                             [&](const PassPosition& pass) {
                                 at.stage = pass.frame == 0 ? JobProgress::Stage::Map
                                                            : JobProgress::Stage::Frame;
                                 // With 5 frames before the step, its frame 1 is reported as 6,
                                 // the number PipelineTarget gives it too; the map pass belongs to
                                 // no frame and reports 0.
                                 at.frame = pass.frame == 0 ? 0 : before + pass.frame;
                                 at.row = pass.row;
                                 at.percent = pass.percent;
                                 report();
                             });
                before += std::max(0, step.frames);
                // Only the step's end goes in: it stands for the next step's start too, so a joint
                // is written once. Counting it here makes the next step's frames follow it.
                if (withEnds) pipeline.SubmitPicture(++before, *step.end, step.endAlpha.get());
            }
            at.stage = JobProgress::Stage::Finishing;
            at.percent = 100;
        },
        video.get(), report);
}

}  // namespace zeltra
