// One vektor drawn over a view, safe for any coordinates.

#include "windows/linedisplay.h"

#include <cmath>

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
