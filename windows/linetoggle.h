#pragma once
// What the line-display toggle asks of one project window's views: the
// lines wiped or drawn again when it is pressed, or, while a run owns the
// project, as soon as the run has ended; and the redrawing after the
// window's own changes (undo, redo, the selection's edits, dropped files,
// an opened project), which shows the lines only while the toggle is down.

#include "model/project.h"
#include "windows/pairviews.h"
#include "windows/projectwindowhost.h"

namespace zeltra {

class LineToggle {
public:
    LineToggle(const Project& project, PairViews& views, const ProjectWindowHost& frame);

    // The toggle was pressed; `running`: a run owns the project now, so the
    // views catch up when it has ended.
    void Pressed(bool running);
    // A run has ended. `endViewDone`: its end already refreshed the end view
    // (a completed warp or morph), which then stays as it is.
    void RunEnded(bool endViewDone);
    // Both views from their pictures, with the lines while the toggle is down.
    void Redraw();

private:
    const Project& project_;
    PairViews& views_;
    const ProjectWindowHost& frame_;
    // Pressed during the run going on.
    bool pending_ = false;
};

}  // namespace zeltra
