/*
 * Gives each of the three views a scrolling area of its own, with the preview's controls below.
 * Take moves the views and controls in from the linked layout and GiveBack returns them, so the
 * widgets are only on loan here. A zoom goes through three calls in order: ContentAt notes the
 * point to hold, Arrange resizes the holders, and KeepAt scrolls the point back.
 */
#include "windows/splitviews.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace zeltra {

SplitViews::SplitViews(QWidget* parent) : QWidget(parent) {
    setObjectName("SplitViews");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);
    for (int i = 0; i < kAreas; ++i) {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("SplitHolder%1").arg(i));
        auto* area = new ZoomArea(holder, this);
        area->setObjectName(QStringLiteral("SplitArea%1").arg(i));
        area->setFocusPolicy(Qt::NoFocus);
        area->PanWith(holder);
        // Calling an empty std::function throws, so the wheel does nothing until an owner sets
        // OnZoomWheel.
        area->OnZoomWheel = [this, i](int steps, QPoint at) {
            if (OnZoomWheel) OnZoomWheel(steps, i, at);
        };
        row->addWidget(area, 1);
        areas_[static_cast<std::size_t>(i)] = area;
        holders_[static_cast<std::size_t>(i)] = holder;
    }
    // The controls keep the margin they have below the linked views.
    below_ = new QHBoxLayout;
    below_->setContentsMargins(10, 5, 10, 5);
    column->addLayout(below_);
}

// Qt hides a widget when its parent changes, so the views come out of this hidden.
void SplitViews::Take(const std::array<QWidget*, kAreas>& views, QWidget* controls) {
    for (int i = 0; i < kAreas; ++i) {
        QWidget* view = views[static_cast<std::size_t>(i)];
        view->setParent(holders_[static_cast<std::size_t>(i)]);
        view->move(10, 10);
        Area(i)->PanWith(view);
    }
    controls_ = controls;
    below_->addWidget(controls);
}

void SplitViews::GiveBack(const std::array<QWidget*, kAreas>& views, QWidget* controls,
                          QWidget* content) {
    for (QWidget* view : views) view->setParent(content);
    below_->removeWidget(controls);
    controls->setParent(content);
    controls_ = nullptr;
}

void SplitViews::SetCanPan(const std::function<bool()>& canPan) {
    for (ZoomArea* a : areas_) a->CanPan = canPan;
}

// Twenty is the view's margin on both sides, ten the controls row's upper and lower margin. Views
// of 300x200 with the preview and controls 30 high need 960x260; without the preview, 640x220.
QSize SplitViews::Arrange(QSize shown, bool preview) {
    const QSize each = shown + QSize(20, 20);
    const int n = preview ? 3 : 2;
    for (int i = 0; i < kAreas; ++i) {
        holders_[static_cast<std::size_t>(i)]->setFixedSize(each);
        Area(i)->setVisible(i < n);
    }
    if (controls_) controls_->setVisible(preview);
    const int below = preview && controls_ ? controls_->sizeHint().height() + 10 : 0;
    return {n * each.width(), each.height() + below};
}

QPointF SplitViews::ContentAt(int i, const QPoint* at) const {
    const ZoomArea* a = Area(i);
    const QPoint p = at ? *at : a->viewport()->rect().center();
    return QPointF(a->horizontalScrollBar()->value() + p.x(),
                   a->verticalScrollBar()->value() + p.y());
}

// With the bar at 100 and the pointer at x 50, `before` is 150; a ratio of 2 brings content point
// 300 under x 50.
void SplitViews::KeepAt(int i, QPointF before, double ratio, const QPoint* at) {
    ZoomArea* a = Area(i);
    a->ScrollTo(before * ratio, at ? *at : a->viewport()->rect().center());
}

void SplitViews::Centre(int i, QPointF content) {
    Area(i)->ScrollTo(content, Area(i)->viewport()->rect().center());
}

QSize SplitViews::Room() const {
    // The narrowest area: the row's width does not always split evenly.
    int w = Area(0)->maximumViewportSize().width();
    // isVisibleTo asks about the area alone, so this works while the whole widget is still hidden.
    // Widths of 334, 333 and 333 give 333.
    for (int i = 1; i < kAreas; ++i)
        if (Area(i)->isVisibleTo(this)) w = std::min(w, Area(i)->maximumViewportSize().width());
    return {w, Area(0)->maximumViewportSize().height()};
}

}  // namespace zeltra
