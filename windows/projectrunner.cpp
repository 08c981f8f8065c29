#include "windows/projectrunner.h"

#include <optional>
#include <utility>

#include "editing/undoablecommands.h"
#include "engine/engineoptions.h"
#include "engine/morph.h"
#include "engine/warprun.h"
#include "video/morphoutputs.h"
#include "video/videosequence.h"

namespace zeltra {

namespace {

// The morph into the chosen outputs; `written` counts the frames done so
// far. The video is opened before the map pass (a file that cannot be
// written fails at once) and appears only when it is complete, so a run
// that ends early (an error, or a cancel thrown from cb.progress) leaves
// none.
void morphToOutputs(Project& p, std::int32_t N, const std::string& prefix, const MorphOutputs& out,
                    const MorphCallbacks& cb, int& written) {
    written = 0;
    if (!p.HasImages() || p.Pairs == nullptr) return;
    p.CheckBuffers();
    std::optional<video::VideoSequence> sequence;
    if (!out.video.empty()) {
        video::QuietLibraryMessages();
        // The project's video settings; its frame rate unless the dialog
        // gave one.
        const OutputSettings& s = p.Output;
        video::VideoSettings settings{out.fps > 0 ? out.fps : s.fps, s.quality, s.dither};
        sequence.emplace(out.video, p.ImgWidth, p.ImgHeight,
                         video::SequenceSettings{settings, s.bounce});
    }
    MorphCallbacks counted = cb;
    counted.showFrame = [&](const MemoryStream& frame, int k) {
        if (cb.showFrame) cb.showFrame(frame, k);
        ++written;
    };
    video::MorphSlice slice{out.frames ? prefix : std::string(), 1, N, p.Output.withEnds};
    slice.format = p.Output.frameFormat;
    video::RunMorphToOutputs(p, N, slice, sequence ? &*sequence : nullptr, counted,
                             EngineOptionsFor(p.Output));
}

}  // namespace

ProjectRunner::ProjectRunner(Project& project, QObject* parent)
    : QObject(parent), project_(project) {}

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
    // The worker has ended: the project is the window's again.
    BackgroundRun* done = run_.release();
    done->setParent(this);
    done->deleteLater();
    emit Stopped();
    if (kind == Kind::Warp) {
        if (outcome != BackgroundRun::Outcome::Completed)
            project_.EndBmp->Vector().swap(endBeforeWarp_);
        else
            RecordWarp(project_, MemoryStream(std::move(endBeforeWarp_)));
        endBeforeWarp_ = {};
    }
    emit Ended(kind, outcome, message);
}

void ProjectRunner::Cancel() {
    if (run_) run_->Cancel();
}

void ProjectRunner::Abandon() {
    if (!run_) return;
    run_->Abandon();
    run_.reset();
    if (!endBeforeWarp_.empty() && project_.EndBmp) project_.EndBmp->Vector().swap(endBeforeWarp_);
    endBeforeWarp_.clear();
    emit Abandoned();
}

void ProjectRunner::StartWarp() {
    // The warp writes the end image in place; a cancel puts this back.
    endBeforeWarp_ = project_.EndBmp->Vector();
    try {
        start(Kind::Warp, [this](BackgroundRun& run) {
            RunWarp(
                project_, [&run](int percent) { run.Progress(percent); },
                EngineOptionsFor(project_.Output));
        });
    } catch (...) {
        // A run that could not start gives back what it took.
        endBeforeWarp_ = {};
        throw;
    }
}

void ProjectRunner::StartMorph(std::int32_t frames, const std::string& framePrefix,
                               const MorphOutputs& outputs) {
    framesWritten_ = 0;
    start(Kind::Morph, [this, frames, framePrefix, outputs](BackgroundRun& run) {
        MorphCallbacks cb;
        cb.progress = [&run](int percent) { run.Progress(percent); };
        cb.showFrame = [&run, frames](const MemoryStream& frame, int k) {
            run.Frame(frame, k == frames);
        };
        morphToOutputs(project_, frames, framePrefix, outputs, cb, framesWritten_);
    });
}

}  // namespace zeltra
