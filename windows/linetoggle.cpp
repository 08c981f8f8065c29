#include "windows/linetoggle.h"

namespace zeltra {

LineToggle::LineToggle(const Project& project, PairViews& views, const ProjectWindowHost& frame)
    : project_(project), views_(views), frame_(frame) {}

void LineToggle::Pressed(bool running) {
    views_.UpdateOverlay();  // the numbers, the highlight and the selection are drawn there
    if (running) {
        // The run reads the pairs and writes the end picture until it ends.
        pending_ = true;
        return;
    }
    if (project_.Pairs == nullptr) return;
    Redraw();
}

void LineToggle::RunEnded(bool endViewDone) {
    if (!pending_) return;
    pending_ = false;
    if (project_.Pairs == nullptr) return;
    const bool shown = frame_.VectorsShown();
    views_.ReloadView(View::Start);
    if (shown) views_.DrawStartVectors();
    if (endViewDone) return;
    views_.ReloadView(View::End);
    if (shown) views_.DrawEndVectors();
}

void LineToggle::Redraw() {
    views_.ReloadViews();
    if (frame_.VectorsShown()) views_.DrawPairs();
}

}  // namespace zeltra
