#include "windows/runcommands.h"

#include <QFile>
#include <optional>

#include "editing/undoablecommands.h"
#include "engine/framefile.h"
#include "jobs/alphanotes.h"
#include "jobs/sequencerun.h"
#include "model/atomicfile.h"
#include "model/morphjob.h"
#include "windows/commandguard.h"
#include "windows/localpath.h"
#include "windows/runtexts.h"
#include "windows/userdialogs.h"

namespace zeltra {

namespace {

// Said after a run of transparent pictures into outputs that cannot keep the
// transparency (jobs/alphanotes): an MP4 video or BMP frames.
QString alphaLost(const MorphJob& job) {
    if (AlphaNotes(job).empty()) return {};
    return QStringLiteral(
        " – průhlednost nezapsána: video MP4 ani snímky BMP ji neuchovají "
        "(snímky PNG, .webm a .gif ano)");
}

}  // namespace

RunCommands::RunCommands(Project& project, ProjectWindowHost& frame, PairViews& views,
                         LineToggle& lines, ProjectRunner& runner, QWidget* window)
    : QObject(window),
      project_(project),
      frame_(frame),
      views_(views),
      lines_(lines),
      runner_(runner),
      window_(window) {
    connect(&runner_, &ProjectRunner::Ended, this, &RunCommands::ended);
}

void RunCommands::Warping() {
    if (project_.Pairs)
        RunWarp();
    else if (project_.HasImages())
        frame_.SetStatusText(NoPairsText());
}

void RunCommands::Morphing() {
    if (runner_.Running()) return;
    const std::optional<MorphRequest> request = frame_.AskForMorph(project_.Output, project_.Morph);
    if (!request) return;
    // The settings are the project's, kept and saved with it; the preview
    // follows them. So are the count and the names, for the next morph.
    project_.Output = request->job.settings;
    project_.Morph.frames = request->job.frames;
    project_.Morph.prefix = request->job.prefix.empty()
                                ? std::nullopt
                                : std::optional<std::string>(request->prefix.toStdString());
    project_.Morph.video = request->job.video.empty()
                               ? std::nullopt
                               : std::optional<std::string>(request->video.toStdString());
    views_.FollowProject();
    if (!project_.Pairs) {
        frame_.SetStatusText(NoPairsText());
        return;
    }
    if (request->videoMissing) {
        UserDialogs::Current().ShowNotice(QStringLiteral("Není zvolen soubor videa."), window_);
        return;
    }
    RunMorph(*request);
}

bool RunCommands::HasImagesOrSays() {
    if (project_.HasImages()) return true;
    UserDialogs::Current().ShowNotice(
        QStringLiteral("Projekt zatím nemá obrázky: nejprve načtěte počáteční obrázek."), window_);
    return false;
}

void RunCommands::RunWarp() {
    if (runner_.Running() || !HasImagesOrSays()) return;
    RunCommand(window_, [&] { runner_.StartWarp(MorphJobOf(project_)); });
}

void RunCommands::RunMorph(const MorphRequest& request) {
    if (runner_.Running() || !HasImagesOrSays()) return;
    const bool toFiles = !request.job.prefix.empty();
    // A missing folder is offered to be made; a read-only one is told
    // before the run, not after the map pass and the first frame.
    if (toFiles && !FolderReadyFor(request.prefix, window_)) return;
    const QString video = QFile::decodeName(QByteArray::fromStdString(request.job.video));
    if (!request.job.video.empty() && !FolderReadyFor(video, window_)) return;
    if (!MayReplaceOutputs(toFiles ? request.prefix : QString(), request.job.frames,
                           project_.Output.frameFormat, video, window_))
        return;
    RunCommand(window_, [&] {
        // The run works on copies of the pictures and pairs, with the
        // dialog's outputs and the project's settings.
        MorphJob job = MorphJobOf(project_);
        job.frames = request.job.frames;
        job.prefix = request.job.prefix;
        job.video = request.job.video;
        if (toFiles) CheckCanCreate(FrameFileName(job.prefix, 1, job.settings.frameFormat));
        morphFrames_ = job.frames;
        morphToFiles_ = toFiles;
        morphDone_ = MorphDoneText(job.frames, toFiles ? request.prefix : QString(),
                                   job.settings.frameFormat, video) +
                     alphaLost(job);
        runner_.StartMorph(std::move(job));
    });
}

void RunCommands::RunSequence(std::vector<MorphJob> steps, const MorphRequest& request) {
    if (runner_.Running() || steps.empty()) return;
    const bool toFiles = !request.job.prefix.empty();
    if (toFiles && !FolderReadyFor(request.prefix, window_)) return;
    const QString video = QFile::decodeName(QByteArray::fromStdString(request.job.video));
    if (!request.job.video.empty() && !FolderReadyFor(video, window_)) return;
    const auto steps64 = static_cast<std::int64_t>(steps.size());
    const std::int64_t length =
        steps64 * request.job.frames + (request.job.settings.withEnds ? steps64 + 1 : 0);
    if (!MayReplaceOutputs(toFiles ? request.prefix : QString(), length,
                           steps.front().settings.frameFormat, video, window_))
        return;
    RunCommand(window_, [&] {
        // The outputs are the first step's; every step shares the ends.
        MorphJob& first = steps.front();
        first.prefix = request.job.prefix;
        first.video = request.job.video;
        for (MorphJob& step : steps) {
            step.frames = request.job.frames;
            step.settings.withEnds = request.job.settings.withEnds;
        }
        if (toFiles) CheckCanCreate(FrameFileName(first.prefix, 1, first.settings.frameFormat));
        morphFrames_ = static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX));
        morphToFiles_ = toFiles;
        MorphJob told = first;
        for (const MorphJob& step : steps)
            if (!told.HasAlpha() && step.HasAlpha())
                told.startAlpha = step.startAlpha ? step.startAlpha : step.endAlpha;
        morphDone_ = MorphDoneText(morphFrames_, toFiles ? request.prefix : QString(),
                                   first.settings.frameFormat, video) +
                     alphaLost(told);
        runner_.StartSequence(std::move(steps));
    });
}

void RunCommands::ended(ProjectRunner::Kind kind, BackgroundRun::Outcome outcome,
                        const QString& message) {
    // A toggle pressed during the run reaches the views the run has not
    // refreshed; a morph's end view keeps what the morph left there.
    RunCommand(window_, [&] {
        lines_.RunEnded(kind == ProjectRunner::Kind::Morph ||
                        outcome == BackgroundRun::Outcome::Completed);
    });
    if (outcome != BackgroundRun::Outcome::Completed) frame_.ClearRowProgress();
    if (outcome == BackgroundRun::Outcome::Failed) {
        // After a failed morph the end view keeps the frame that failed
        // until its next refresh.
        UserDialogs::Current().ShowError(message, window_);
        return;
    }
    if (kind == ProjectRunner::Kind::Warp) {
        if (outcome == BackgroundRun::Outcome::Cancelled) {
            frame_.SetStatusText(QStringLiteral("Přerušeno"));
            return;
        }
        RunCommand(window_, [&] {
            // The warp's picture becomes the end picture here, on the
            // window's thread, as one step to undo.
            if (std::optional<MemoryStream> warped = runner_.TakeWarped())
                ApplyWarp(project_, std::move(*warped), runner_.TakeWarpedAlpha());
            views_.ReloadView(View::End);
            if (frame_.VectorsShown()) views_.DrawEndVectors();
            views_.FollowProject(true);  // the warp wrote the end image
        });
        return;
    }
    if (outcome == BackgroundRun::Outcome::Cancelled)
        frame_.SetStatusText(morphToFiles_ ? QStringLiteral("Přerušeno: zapsáno %1 z %2 snímků")
                                                 .arg(runner_.FramesWritten())
                                                 .arg(morphFrames_)
                                           : QStringLiteral("Přerušeno: video nebylo zapsáno"));
    else
        frame_.SetStatusText(morphDone_);
    RunCommand(window_, [&] {
        views_.ReloadView(View::End);
        views_.DrawEndVectors();
    });
}

}  // namespace zeltra
