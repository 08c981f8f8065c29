#include "windows/projectrunner.h"

#include <utility>

#include "engine/progress.h"
#include "jobs/morphjobrun.h"
#include "jobs/sequencerun.h"
#include "video/videosink.h"

namespace zeltra {

ProjectRunner::ProjectRunner(QObject* parent) : QObject(parent) {}

ProjectRunner::~ProjectRunner() {
    blockSignals(true);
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
    run_ = std::move(run);
    emit Started();
}

void ProjectRunner::finished(Kind kind, BackgroundRun::Outcome outcome, const QString& message) {
    BackgroundRun* done = run_.release();
    done->setParent(this);
    done->deleteLater();
    if (outcome != BackgroundRun::Outcome::Completed) warped_.reset();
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
    emit Abandoned();
}

std::optional<MemoryStream> ProjectRunner::TakeWarped() { return std::exchange(warped_, {}); }

void ProjectRunner::StartWarp(MorphJob job) {
    warped_.reset();
    start(Kind::Warp, [this, job = std::move(job)](BackgroundRun& run) {
        MemoryStream warped =
            RunWarpJob(job, [&run](const JobProgress& at) { run.Progress(at.percent); });
        // Read on the window's thread only after the worker has ended.
        warped_ = std::move(warped);
    });
}

void ProjectRunner::StartMorph(MorphJob job) {
    framesWritten_ = 0;
    start(Kind::Morph, [this, job = std::move(job)](BackgroundRun& run) {
        MorphJobHooks hooks;
        hooks.progress = [&run](const JobProgress& at) {
            // Between the steps of completing the video the bar stays full.
            if (at.stage != JobProgress::Stage::Finishing)
                run.Progress(at.percent);
            else
                run.Progress(100);
        };
        const std::int64_t last = job.LastRendered();
        hooks.showFrame = [&run, last](const MemoryStream& frame, std::int64_t k) {
            run.Frame(frame, k == last);
        };
        hooks.openVideo = video::OpenVideoSink;
        try {
            framesWritten_ = RunMorphJob(job, hooks);
        } catch (const Cancelled& cancelled) {
            framesWritten_ = cancelled.framesDone;
            throw;
        }
    });
}

void ProjectRunner::StartSequence(std::vector<MorphJob> steps) {
    framesWritten_ = 0;
    start(Kind::Morph, [this, steps = std::move(steps)](BackgroundRun& run) {
        MorphJobHooks hooks;
        hooks.progress = [&run](const JobProgress& at) {
            run.Progress(at.stage != JobProgress::Stage::Finishing ? at.percent : 100);
        };
        const std::int64_t last = SequenceLength(steps);
        hooks.showFrame = [&run, last](const MemoryStream& frame, std::int64_t k) {
            run.Frame(frame, k == last);
        };
        hooks.openVideo = video::OpenVideoSink;
        try {
            framesWritten_ = RunSequenceJob(steps, hooks);
        } catch (const Cancelled& cancelled) {
            framesWritten_ = cancelled.framesDone;
            throw;
        }
    });
}

}  // namespace zeltra
