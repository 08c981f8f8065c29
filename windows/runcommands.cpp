#include "windows/runcommands.h"

#include <QFile>
#include <optional>

#include "engine/morph.h"
#include "model/atomicfile.h"
#include "windows/commandguard.h"
#include "windows/localpath.h"
#include "windows/runtexts.h"
#include "windows/userdialogs.h"

namespace zeltra {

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
    const std::optional<MorphRequest> request = frame_.AskForMorph(project_.Output);
    if (!request) return;
    // The settings are the project's, kept and saved with it; the preview
    // follows them.
    project_.Output = request->settings;
    views_.FollowProject();
    if (!project_.Pairs) {
        frame_.SetStatusText(NoPairsText());
        return;
    }
    if (request->videoMissing) {
        UserDialogs::Current().ShowNotice(QStringLiteral("Není zvolen soubor videa."), window_);
        return;
    }
    RunMorph(request->frames, request->prefix, request->outputs);
}

bool RunCommands::HasImagesOrSays() {
    if (project_.HasImages()) return true;
    UserDialogs::Current().ShowNotice(
        QStringLiteral("Projekt zatím nemá obrázky: nejprve načtěte počáteční obrázek."), window_);
    return false;
}

void RunCommands::RunWarp() {
    if (runner_.Running() || !HasImagesOrSays()) return;
    RunCommand(window_, [&] { runner_.StartWarp(); });
}

void RunCommands::RunMorph(std::int32_t frames, const QString& prefix,
                           const MorphOutputs& outputs) {
    if (runner_.Running() || !HasImagesOrSays()) return;
    // A missing folder is offered to be made; a read-only one is told
    // before the run, not after the map pass and the first frame.
    if (outputs.frames && !FolderReadyFor(prefix, window_)) return;
    const QString video = QFile::decodeName(QByteArray::fromStdString(outputs.video));
    if (!outputs.video.empty() && !FolderReadyFor(video, window_)) return;
    RunCommand(window_, [&] {
        const std::string framePrefix = outputs.frames ? LocalPath(prefix) : std::string();
        if (outputs.frames)
            CheckCanCreate(FrameFileName(framePrefix, 1, project_.Output.frameFormat));
        morphFrames_ = frames;
        morphToFiles_ = outputs.frames;
        morphDone_ = MorphDoneText(frames, outputs.frames ? prefix : QString(),
                                   project_.Output.frameFormat, video);
        runner_.StartMorph(frames, framePrefix, outputs);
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
