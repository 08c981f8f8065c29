#pragma once
// The scrolling frame of a project window's two views: scroll bars when the
// views do not fit, the plain wheel scrolls, Ctrl+wheel asks for a zoom at
// the pointer, and a drag with the middle button pans (when allowed: the
// middle button also ends a pair being dragged out on the start view).

#include <QPoint>
#include <QScrollArea>
#include <functional>

namespace zeltra {

// The zoom steps: the next one closer than `scale`, and the next one
// farther (1/16 to 16).
double ZoomStepIn(double scale);
double ZoomStepOut(double scale);

class ZoomArea : public QScrollArea {
    Q_OBJECT
public:
    // `content` holds the views at its top-left corner; the area owns it.
    explicit ZoomArea(QWidget* content, QWidget* parent = nullptr);

    // Ctrl+wheel: the steps (positive: closer) and the pointer in the
    // viewport.
    std::function<void(int steps, QPoint at)> OnZoomWheel;
    // Whether a middle press may start panning now.
    std::function<bool()> CanPan;

    // Scrolls so that content point `content` appears at viewport point `at`.
    void ScrollTo(QPointF content, QPoint at);

    // Lets a child of the content pan with the middle button.
    void PanWith(QWidget* child);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool panning_ = false;
    QPoint panFrom_;
    QPoint scrollFrom_;
    int wheelAngle_ = 0;
};

}  // namespace zeltra
