/*
 * Runs one warp or morph at a time on a worker and passes on its progress, frames and end as
 * signals. StartWarp calls start directly, StartMorph and StartSequence go through startFrames,
 * and the end of the run comes back through finished. The worker writes the results into members
 * without a lock, so they may be read only after it has ended. Starting does not look for a run
 * still going, so callers ask Running() first.
 */
#include "windows/projectrunner.h"

#include <utility>

#include "engine/progress.h"
#include "jobs/morphjobrun.h"
#include "jobs/sequencerun.h"
#include "video/videosink.h"
#include "windows/facesuggester.h"

namespace zeltra {

ProjectRunner::ProjectRunner(QObject* parent) : QObject(parent) {}

ProjectRunner::~ProjectRunner() {
    // Listeners must not hear Abandoned from a runner being destroyed.
    blockSignals(true);
    // The job writes to members through `this`, so the worker has to stop before they are
    // destroyed.
    Abandon();
}

void ProjectRunner::start(Kind kind, std::function<void(BackgroundRun&)> job) {
    auto run = std::make_unique<BackgroundRun>();
    connect(run.get(), &BackgroundRun::Delivered, this,
            [this](int percent, const MemoryStream* frame) {
                if (percent >= 0) emit Progress(percent);
                if (frame) emit FrameReady(*frame);
            });
    connect(run.get(), &BackgroundRun::Ended, this,
            [this, kind](BackgroundRun::Outcome outcome, const QString& message) {
                finished(kind, outcome, message);
            });
    run->Start(std::move(job));
    // Set only after Start has returned: if that throws, the local pointer destroys the run,
    // Running() stays false and Started is not sent.
    run_ = std::move(run);
    emit Started();
}

void ProjectRunner::finished(Kind kind, BackgroundRun::Outcome outcome, const QString& message) {
    // This is called from the run's own signal, so the run is deleted later, from the event loop.
    // With run_ already empty, handlers of Stopped and Ended find Running() false.
    BackgroundRun* done = run_.release();
    done->setParent(this);
    done->deleteLater();
    if (outcome != BackgroundRun::Outcome::Completed) {
        warped_.reset();
        warpedAlpha_.reset();
    }
    emit Stopped();
    emit Ended(kind, outcome, message);
}

void ProjectRunner::Cancel() {
    if (run_) run_->Cancel();
}

void ProjectRunner::Abandon() {
    if (!run_) return;
    run_->Abandon();
    run_.reset();
    warped_.reset();
    warpedAlpha_.reset();
    emit Abandoned();
}

// The exchange leaves warped_ empty; a plain move would leave it holding a moved-from picture.
std::optional<MemoryStream> ProjectRunner::TakeWarped() { return std::exchange(warped_, {}); }

std::unique_ptr<MemoryStream> ProjectRunner::TakeWarpedAlpha() { return std::move(warpedAlpha_); }

void ProjectRunner::StartWarp(MorphJob job) {
    // The job sets warpedAlpha_ only when there is alpha, so one left from an earlier warp would
    // be paired with the new picture.
    warped_.reset();
    warpedAlpha_.reset();
    start(Kind::Warp, [this, job = std::move(job)](BackgroundRun& run) {
        WarpedPicture warped =
            RunWarpJobWithAlpha(job, [&run](const JobProgress& at) { run.Progress(at.percent); });
        // Read on the window's thread only after the worker has ended.
        if (warped.alpha) warpedAlpha_ = std::make_unique<MemoryStream>(std::move(*warped.alpha));
        warped_ = std::move(warped.picture);
    });
}

void ProjectRunner::startFrames(std::int64_t lastFrame,
                                std::function<std::int64_t(const MorphJobHooks&)> run) {
    framesWritten_ = 0;
    start(Kind::Morph, [this, lastFrame, run = std::move(run)](BackgroundRun& worker) {
        MorphJobHooks hooks;
        // Between the steps of completing the video the bar stays full.
        hooks.progress = [&worker](const JobProgress& at) {
            worker.Progress(at.stage != JobProgress::Stage::Finishing ? at.percent : 100);
        };
        hooks.showFrame = [&worker, lastFrame](const MemoryStream& frame, std::int64_t k) {
            worker.Frame(frame, k == lastFrame);
        };
        hooks.openVideo = video::OpenVideoSink;
        try {
            framesWritten_ = run(hooks);
        } catch (const Cancelled& cancelled) {
            // A cancelled run returns no count, so it is taken from the exception, which goes on
            // so that the job does not end as if completed.
            framesWritten_ = cancelled.framesDone;
            throw;
        }
    });
}

void ProjectRunner::StartMorph(MorphJob job) {
    // Read before the job is moved into the lambda.
    const std::int64_t last = job.LastRendered();
    startFrames(last, [job = std::move(job)](const MorphJobHooks& hooks) {
        MorphJob run = job;
        FaceSuggester::SetColourRegions(run);
        return RunMorphJob(run, hooks);
    });
}

void ProjectRunner::StartSequence(std::vector<MorphJob> steps) {
    const std::int64_t last = SequenceLength(steps);
    startFrames(last, [steps = std::move(steps)](const MorphJobHooks& hooks) {
        std::vector<MorphJob> run = steps;
        for (MorphJob& step : run) FaceSuggester::SetColourRegions(step);
        return RunSequenceJob(run, hooks);
    });
}

}  // namespace zeltra
