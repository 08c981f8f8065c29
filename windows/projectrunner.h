#pragma once
// The warp and the morph of one project on a worker thread: one run at a
// time, cancelled at the next row, with its progress and frames as signals.
// While a run goes on the project is the run's: nothing else may change it
// until Ended. A warp writes the end image in place; the image as it was is
// kept and put back when the warp is cancelled, fails or is abandoned, and
// recorded for undo when it completes.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/project.h"
#include "windows/backgroundrun.h"
#include "windows/morphrequest.h"

namespace zeltra {

class ProjectRunner : public QObject {
    Q_OBJECT
public:
    enum class Kind { Warp, Morph };

    explicit ProjectRunner(Project& project, QObject* parent = nullptr);
    // Abandons a run still going (see Abandon).
    ~ProjectRunner() override;

    bool Running() const { return run_ != nullptr; }
    // Start a run and return at once; throw when it cannot start (nothing
    // is then taken). The caller checks that the project has images and
    // pairs. `framePrefix` is in the file system's encoding (empty: no
    // frame files).
    void StartWarp();
    void StartMorph(std::int32_t frames, const std::string& framePrefix,
                    const MorphOutputs& outputs);
    // Asks the run to stop at its next row; returns at once.
    void Cancel();
    // Stops a run and waits for it; tells only Abandoned.
    void Abandon();
    // The frames a morph has completed (saved as files, or encoded when there
    // are no files), valid once it has ended.
    int FramesWritten() const { return framesWritten_; }

signals:
    void Started();
    // The percentage of the pass, after each row.
    void Progress(int percent);
    // The newest frame of a morph, to be shown; it lives only during the call.
    void FrameReady(const zeltra::MemoryStream& frame);
    // The worker has ended and the project is free again; Ended follows.
    void Stopped();
    // A run was stopped by Abandon; nothing else is told of it.
    void Abandoned();
    void Ended(zeltra::ProjectRunner::Kind kind, zeltra::BackgroundRun::Outcome outcome,
               const QString& message);

private:
    void start(Kind kind, std::function<void(BackgroundRun&)> job);
    void finished(Kind kind, BackgroundRun::Outcome outcome, const QString& message);

    Project& project_;
    std::unique_ptr<BackgroundRun> run_;
    // The end image as it was before a warp.
    std::vector<std::uint8_t> endBeforeWarp_;
    // Written by the worker, read once it has ended.
    int framesWritten_ = 0;
};

}  // namespace zeltra
