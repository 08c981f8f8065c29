/*
 * Scrolls, pans and reports zoom requests for the content widget; the scaling itself is left to
 * the OnZoomWheel callback. Panning runs through eventFilter, which sees the mouse events of the
 * watched views before they do and keeps its state from press to release.
 */
#include "windows/zoomarea.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <iterator>

namespace zeltra {

namespace {
// Whole factors when enlarged, so that every picture pixel is a block of the
// same size.
constexpr double kSteps[] = {1.0 / 16, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1,
                             2,        3,       4,       6,       8,       12,      16};
}  // namespace

// Needs kSteps in ascending order. From 5 it gives 6, and from 16 it stays at 16. The small
// tolerance makes a scale a rounding error below a step count as that step, so 0.99995 goes to 2
// and not to 1.
double ZoomStepIn(double scale) {
    for (double s : kSteps)
        if (s > scale * 1.0001) return s;
    return kSteps[std::size(kSteps) - 1];
}

// Keeps the last step below the scale: 5 gives 4, and 1/16 or less gives 1/16.
double ZoomStepOut(double scale) {
    double best = kSteps[0];
    for (double s : kSteps)
        if (s < scale / 1.0001) best = s;
    return best;
}

ZoomArea::ZoomArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setObjectName("ZoomArea");
    setFrameShape(QFrame::NoFrame);
    // Views keep their place at the top left however large the window grows.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidgetResizable(false);
    setWidget(content);
}

void ZoomArea::ScrollTo(QPointF content, QPoint at) {
    // Content x 500 at viewport x 120 needs the bar at 380. The bars clamp to their current range,
    // so a resized content must have updated them first.
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(content.x() - at.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(content.y() - at.y())));
}

void ZoomArea::PanWith(QWidget* child) { child->installEventFilter(this); }

void ZoomArea::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // Whole notches only (120 = one), however finely a touchpad reports.
    wheelAngle_ += event->angleDelta().y();
    // Division truncates toward zero and the remainder is kept: three reports of 50 make one step
    // and leave 30, and -150 makes -1 and leaves -30.
    const int steps = wheelAngle_ / 120;
    wheelAngle_ -= steps * 120;
    if (steps != 0 && OnZoomWheel)
        OnZoomWheel(steps, viewport()->mapFromGlobal(event->globalPosition().toPoint()));
    event->accept();
}

bool ZoomArea::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // A view taken into another area pans that one.
            auto* child = qobject_cast<QWidget*>(watched);
            const bool ours =
                child && widget() && (child == widget() || widget()->isAncestorOf(child));
            // The middle button must be the only one held, so a press during another button's drag
            // goes to the view. An unset CanPan allows panning.
            if (!ours || e->button() != Qt::MiddleButton || e->buttons() != Qt::MiddleButton ||
                (CanPan && !CanPan()))
                break;
            panning_ = true;
            // Global coordinates, because the view itself moves under the pointer while it
            // scrolls.
            panFrom_ = e->globalPosition().toPoint();
            scrollFrom_ = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
            return true;
        }
        case QEvent::MouseMove:
            if (!panning_) break;
            {
                const QPoint d =
                    static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - panFrom_;
                // Always measured from the press, so no rounding adds up: a drag 20 left from bar
                // value 100 gives 120.
                horizontalScrollBar()->setValue(scrollFrom_.x() - d.x());
                verticalScrollBar()->setValue(scrollFrom_.y() - d.y());
            }
            return true;
        case QEvent::MouseButtonRelease:
            // Releasing another button does not end the pan.
            if (!panning_ || static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton) break;
            panning_ = false;
            return true;
        default:
            break;
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace zeltra
