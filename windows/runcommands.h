#pragma once
// The warp and morph commands of one project window: what they check before
// a run (images, pairs, the morph dialog's answer, the output folders), the
// start of the run on the window's ProjectRunner, and what the window shows
// and says when the run has ended.

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "model/project.h"
#include "windows/backgroundrun.h"
#include "windows/linetoggle.h"
#include "windows/morphrequest.h"
#include "windows/pairviews.h"
#include "windows/projectrunner.h"
#include "windows/projectwindowhost.h"

class QWidget;

namespace zeltra {

class RunCommands : public QObject {
    Q_OBJECT
public:
    // Messages are shown over `window`.
    RunCommands(Project& project, ProjectWindowHost& frame, PairViews& views, LineToggle& lines,
                ProjectRunner& runner, QWidget* window);

    // The warp button: a project with images but no pairs is told so.
    void Warping();
    // The morph button: asks the frame for the frame count, prefix and
    // outputs, keeps the dialog's settings in the project, then runs.
    void Morphing();
    // The runs themselves (the callers check for pairs); each starts on a
    // worker thread and returns.
    void RunWarp();
    void RunMorph(const MorphRequest& request);
    // A sequence through `steps` (this window's project among them, made by
    // the frame) into the request's outputs; its progress shows here.
    void RunSequence(std::vector<MorphJob> steps, const MorphRequest& request);
    // Whether the project has images; tells the user when it has none.
    bool HasImagesOrSays();

private:
    void ended(ProjectRunner::Kind kind, BackgroundRun::Outcome outcome, const QString& message);

    Project& project_;
    ProjectWindowHost& frame_;
    PairViews& views_;
    LineToggle& lines_;
    ProjectRunner& runner_;
    QWidget* window_;
    // The run's frame count and outputs, for the message of a cancelled morph.
    std::int32_t morphFrames_ = 0;
    bool morphToFiles_ = true;
    // What a completed morph says it wrote.
    QString morphDone_;
};

}  // namespace zeltra
