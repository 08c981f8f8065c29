// The warp and the morph of a project window, run on a worker thread.

#include <utility>

#include "editing/undoablecommands.h"
#include "engine/morph.h"
#include "engine/warprun.h"
#include "model/atomicfile.h"
#include "windows/commandguard.h"
#include "windows/localpath.h"
#include "windows/morphoutputs.h"
#include "windows/tmdichild.h"
#include "windows/userdialogs.h"

using namespace zeltra;

// Starts job on a worker and hands ended its outcome afterwards. Both signals are connected before
// Start, so no early report is lost, and run_ is set only once Start has returned: if Start
// throws, the local pointer destroys the run and the window keeps no trace of it.
void TMDIChild::startRun(std::function<void(BackgroundRun&)> job, RunEnd ended) {
    auto run = std::make_unique<BackgroundRun>();
    connect(run.get(), &BackgroundRun::Delivered, this, &TMDIChild::showRunState);
    connect(
        run.get(), &BackgroundRun::Ended, this,
        [this, ended = std::move(ended)](BackgroundRun::Outcome outcome, const QString& message) {
            // The worker has ended: the project is the window's again.
            BackgroundRun* done = run_.release();
            done->setParent(this);
            // Deleted later, not here: this code is running inside a signal of that very object,
            // and the connection it owns also holds the ended handler called below.
            done->deleteLater();
            editor_.Activate();
            emit RunStateChanged(false);
            ended(outcome, message);
        });
    run->Start(std::move(job));
    run_ = std::move(run);
    emit RunStateChanged(true);
}

// A negative percent means no new progress and a null frame no new picture; each is checked on its
// own.
void TMDIChild::showRunState(int percent, const MemoryStream* frame) {
    if (percent >= 0) frame_.ShowRowProgress(percent);
    if (frame) ReloadView(Im_Kon_Obr, *frame);
}

void TMDIChild::CancelRun() {
    if (run_) run_->Cancel();
}

// For leaving a run without its ending handler: the end image that handler would put back is put
// back here. endBeforeWarp_ holds something only during a warp, so after a morph the end image is
// left as it is. The run is abandoned and destroyed before the swap, since a warp writes into the
// same bytes.
void TMDIChild::abandonRun() {
    if (!run_) return;
    run_->Abandon();
    run_.reset();
    if (!endBeforeWarp_.empty() && EndBmp) EndBmp->Vector().swap(endBeforeWarp_);
    endBeforeWarp_.clear();
    emit RunStateChanged(false);
}

void TMDIChild::RunWarpCommand() {
    if (Running() || !hasImagesOrSays()) return;
    RunCommand(this, [&] {
        // The warp writes the end image in place; a cancel puts this back.
        endBeforeWarp_ = EndBmp->Vector();
        startRun(
            [this](BackgroundRun& run) {
                RunWarp(*this, [&run](int percent) { run.Progress(percent); });
            },
            [this](BackgroundRun::Outcome outcome, const QString& message) {
                if (outcome != BackgroundRun::Outcome::Completed)
                    EndBmp->Vector().swap(endBeforeWarp_);
                else
                    RecordWarp(*this, MemoryStream(std::move(endBeforeWarp_)));
                // Emptied after each outcome: after a swap it holds the half-written picture, and
                // abandonRun would take any bytes left here for a warp to be taken back.
                endBeforeWarp_ = {};
                switch (outcome) {
                    case BackgroundRun::Outcome::Completed:
                        // The handler runs after the RunCommand around startRun has returned, so
                        // this work gets a guard of its own.
                        RunCommand(this, [&] {
                            ReloadView(Im_Kon_Obr, *EndBmp);
                            if (frame_.VectorsShown()) DrawEndVectors();
                            FollowProject(true);  // the warp wrote the end image
                        });
                        break;
                    case BackgroundRun::Outcome::Cancelled:
                        frame_.SetStatusText(QStringLiteral("Přerušeno"));
                        break;
                    case BackgroundRun::Outcome::Failed:
                        UserDialogs::Current().ShowError(message, this);
                        break;
                }
            });
    });
    // A run that could not start gives back what it took.
    if (!Running()) endBeforeWarp_ = {};
}

void TMDIChild::RunMorphCommand(std::int32_t frames, const QString& prefix) {
    RunMorphCommand(frames, prefix, MorphOutputs{});
}

void TMDIChild::RunMorphCommand(std::int32_t frames, const QString& prefix,
                                const MorphOutputs& outputs) {
    if (Running() || !hasImagesOrSays()) return;
    RunCommand(this, [&] {
        // A missing or read-only folder is told before the run, not after
        // the map pass and the first frame.
        const std::string framePrefix = outputs.frames ? LocalPath(prefix) : std::string();
        if (outputs.frames) CheckCanCreate(FrameFileName(framePrefix, 1));
        // Reset before the worker starts, so a cancel before the first frame reports 0 and not the
        // count of an earlier run.
        framesWritten_ = 0;
        startRun(
            [this, frames, framePrefix, outputs](BackgroundRun& run) {
                MorphCallbacks cb;
                cb.progress = [&run](int percent) { run.Progress(percent); };
                // The flag is true only for the last frame: with frames 10, k 9 passes false and k
                // 10 true.
                cb.showFrame = [&run, frames](const MemoryStream& frame, int k) {
                    run.Frame(frame, k == frames);
                };
                RunMorphToOutputs(*this, frames, framePrefix, outputs, cb, framesWritten_);
            },
            [this, frames, toFiles = outputs.frames](BackgroundRun::Outcome outcome,
                                                     const QString& message) {
                if (outcome == BackgroundRun::Outcome::Failed) {
                    // The end view keeps the frame that failed until its
                    // next refresh.
                    UserDialogs::Current().ShowError(message, this);
                    return;
                }
                if (outcome == BackgroundRun::Outcome::Cancelled)
                    frame_.SetStatusText(toFiles
                                             ? QStringLiteral("Přerušeno: zapsáno %1 z %2 snímků")
                                                   .arg(framesWritten_)
                                                   .arg(frames)
                                             : QStringLiteral("Přerušeno: video nebylo zapsáno"));
                // Reached after completion and after a cancel: the end view may still show a morph
                // frame, so the end image and its lines are put back over it.
                RunCommand(this, [&] {
                    ReloadView(Im_Kon_Obr, *EndBmp);
                    DrawEndVectors();
                });
            });
    });
}
