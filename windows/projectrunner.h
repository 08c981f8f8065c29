#pragma once
// The warp and the morph of one project window on a worker thread: one run
// at a time, cancelled at the next row, with its progress and frames as
// signals. A run is given a MorphJob, which owns copies of what it reads, and
// the runner holds no project at all: nothing a worker runs can reach the
// window's project. What a run makes is handed back on the window's thread
// once it has ended (a warp's picture, TakeWarped), for the window to apply.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "jobs/morphjobrun.h"
#include "model/memorystream.h"
#include "model/morphjob.h"
#include "windows/backgroundrun.h"

namespace zeltra {

class ProjectRunner : public QObject {
    Q_OBJECT
public:
    enum class Kind { Warp, Morph };

    explicit ProjectRunner(QObject* parent = nullptr);
    // Abandons a run still going (see Abandon).
    ~ProjectRunner() override;

    bool Running() const { return run_ != nullptr; }
    // Start a run of the job and return at once; throw when it cannot start.
    // The caller checks that the job has pictures and pairs.
    void StartWarp(MorphJob job);
    void StartMorph(MorphJob job);
    // A sequence through several projects' pictures (RunSequenceJob), told
    // as a morph.
    void StartSequence(std::vector<MorphJob> steps);
    // Asks the run to stop at its next row; returns at once.
    void Cancel();
    // Stops a run and waits for it; tells only Abandoned.
    void Abandon();
    // The frames a morph has completed (saved as files, or encoded when there
    // are no files), valid once it has ended.
    std::int64_t FramesWritten() const { return framesWritten_; }
    // The picture a completed warp made, once; empty otherwise.
    std::optional<MemoryStream> TakeWarped();
    // The warp's alpha picture, taken with it (null: opaque).
    std::unique_ptr<MemoryStream> TakeWarpedAlpha();

signals:
    void Started();
    // The percentage of the pass, after each row.
    void Progress(int percent);
    // The newest frame of a morph, to be shown; it lives only during the call.
    void FrameReady(const zeltra::MemoryStream& frame);
    // The worker has ended; Ended follows.
    void Stopped();
    // A run was stopped by Abandon; nothing else is told of it.
    void Abandoned();
    void Ended(zeltra::ProjectRunner::Kind kind, zeltra::BackgroundRun::Outcome outcome,
               const QString& message);

private:
    void start(Kind kind, std::function<void(BackgroundRun&)> job);
    // A run that writes frames (`run` with the hooks that show its progress
    // and frames here), told as a morph; the last frame is always shown.
    void startFrames(std::int64_t lastFrame, std::function<std::int64_t(const MorphJobHooks&)> run);
    void finished(Kind kind, BackgroundRun::Outcome outcome, const QString& message);

    std::unique_ptr<BackgroundRun> run_;
    // Written by the worker, read once it has ended.
    std::int64_t framesWritten_ = 0;
    std::optional<MemoryStream> warped_;
    std::unique_ptr<MemoryStream> warpedAlpha_;
};

}  // namespace zeltra
