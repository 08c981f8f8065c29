// The line display: the pairs of a project window drawn over its two views,
// the show-vectors toggle and the two colour commands.

#include "windows/linedisplay.h"

#include <cmath>

#include "windows/tmdichild.h"

namespace zeltra {

namespace {

// Coordinates within this distance of the picture are drawn as they are;
// beyond it a line is clipped to this frame first (the visible part stays the
// same) and a marker is not drawn (it could not reach the picture).
constexpr double kMargin = 4096.0;

// Clips the segment a-b to the rectangle [loX, hiX] x [loY, hiY]
// (Cohen-Sutherland). Each cut puts the end exactly on the border and moves
// the other coordinate along the line, so axis-parallel lines stay exact
// however far away their ends lie.
bool clip(double& ax, double& ay, double& bx, double& by, double loX, double loY, double hiX,
          double hiY) {
    enum { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    auto code = [&](double x, double y) {
        return (x < loX ? Left : x > hiX ? Right : 0) | (y < loY ? Top : y > hiY ? Bottom : 0);
    };
    int ca = code(ax, ay), cb = code(bx, by);
    for (int guard = 0; guard < 8; ++guard) {
        if ((ca | cb) == 0) return true;
        if ((ca & cb) != 0) return false;
        const int out = ca != 0 ? ca : cb;
        double x, y;
        if (out & (Left | Right)) {
            x = (out & Left) ? loX : hiX;
            y = ay + (by - ay) * ((x - ax) / (bx - ax));
        } else {
            y = (out & Top) ? loY : hiY;
            x = ax + (bx - ax) * ((y - ay) / (by - ay));
        }
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        if (out == ca) {
            ax = x;
            ay = y;
            ca = code(ax, ay);
        } else {
            bx = x;
            by = y;
            cb = code(bx, by);
        }
    }
    return false;
}

}  // namespace

void DrawVektor(ImageView* view, const vektor& v) {
    PictureCanvas& canvas = view->Canvas();
    const double loX = -kMargin, loY = -kMargin;
    const double hiX = canvas.Size().width() + kMargin;
    const double hiY = canvas.Size().height() + kMargin;
    // The figure is defined on the truncated coordinates.
    double px = std::trunc(double{v.P.x}), py = std::trunc(double{v.P.y});
    double qx = std::trunc(double{v.Q.x}), qy = std::trunc(double{v.Q.y});
    if (std::isfinite(px) && std::isfinite(py) && std::isfinite(qx) && std::isfinite(qy)) {
        const bool inside = px >= loX && px <= hiX && py >= loY && py <= hiY && qx >= loX &&
                            qx <= hiX && qy >= loY && qy <= hiY;
        if (inside || clip(px, py, qx, qy, loX, loY, hiX, hiY)) {
            // After clipping the ends lie inside the frame, so the conversions
            // are exact for unclipped ends and safe for clipped ones.
            canvas.MoveTo(static_cast<int>(px), static_cast<int>(py));
            canvas.LineTo(static_cast<int>(qx), static_cast<int>(qy));
        }
    }
    const double left = std::trunc(double{v.P.x} - 3), right = std::trunc(double{v.P.x} + 3);
    const double top = std::trunc(double{v.P.y} - 3), bottom = std::trunc(double{v.P.y} + 3);
    if (left >= loX && right <= hiX && top >= loY && bottom <= hiY)  // false for NaN
        canvas.Ellipse(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                       static_cast<int>(bottom));
}

}  // namespace zeltra

using namespace zeltra;

void TMDIChild::setCanvasColours(ImageView* view, const QColor& colour) {
    view->Canvas().PenColor = colour;
    view->Canvas().BrushColor = colour;
    view->Canvas().BrushClear = true;
}

void TMDIChild::drawVectors(bool start, bool end) {
    const QColor drawn = frame_.DrawnColorQ();
    const QColor active = frame_.ActiveColorQ();
    if (start) setCanvasColours(Im_Poc_Obr, drawn);
    if (end) setCanvasColours(Im_Kon_Obr, drawn);
    for (const RadaVektoru* r = Pairs; r != nullptr; r = r->Next) {
        if (start) DrawVektor(Im_Poc_Obr, r->StartVec);
        if (end) DrawVektor(Im_Kon_Obr, r->EndVec);
    }
    if (start) setCanvasColours(Im_Poc_Obr, active);
    if (end) setCanvasColours(Im_Kon_Obr, active);
}

void TMDIChild::DrawPairs() { drawVectors(true, true); }
void TMDIChild::DrawStartVectors() { drawVectors(true, false); }
void TMDIChild::DrawEndVectors() { drawVectors(false, true); }

ImageView* TMDIChild::view(View v) const { return v == View::Start ? Im_Poc_Obr : Im_Kon_Obr; }

void TMDIChild::reloadView(View v) {
    if (HasImages()) {
        ReloadView(view(v), v == View::Start ? *StartBmp : *EndBmp);
        return;
    }
    // Without images the views are the black squares they started as.
    ImageView* shown = view(v);
    shown->Canvas().EndPainting();
    shown->Canvas().Picture().fill(Qt::black);
    shown->update();
}

void TMDIChild::ReloadViews() {
    reloadView(View::Start);
    reloadView(View::End);
}

void TMDIChild::UpdateView(View v, const ViewUpdate& update) {
    ImageView* shown = view(v);
    if (update.redraw) {
        // Updates that must reach the screen at once are the moves of a drag:
        // the decoded picture is kept between them.
        if (update.now && HasImages())
            RestoreView(shown, v == View::Start ? *StartBmp : *EndBmp);
        else
            reloadView(v);
        drawVectors(v == View::Start, v == View::End);
    }
    if (update.active) DrawVektor(shown, *update.active);
    if (update.now) shown->RepaintNow();
}
