#pragma once
// The views of a project window when their scrolling is not linked: the
// start view, the end view and the preview (when shown) each in a scrolling
// area of its own, side by side, so that each can be aimed at its own part of
// its picture; the preview's controls go below them. The views keep their
// 10-pixel margin inside their areas. The zoom stays one for all.

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QWidget>
#include <array>
#include <functional>

class QHBoxLayout;

#include "windows/zoomarea.h"

namespace zeltra {

class SplitViews : public QWidget {
    Q_OBJECT
public:
    // 0: the start view, 1: the end view, 2: the preview.
    static constexpr int kAreas = 3;

    explicit SplitViews(QWidget* parent = nullptr);

    ZoomArea* Area(int i) const { return areas_[static_cast<std::size_t>(i)]; }
    // Puts the views (start, end, preview) into their areas (at the margin),
    // where they pan, and the preview's controls below the areas.
    void Take(const std::array<QWidget*, kAreas>& views, QWidget* controls);
    // Gives them back to `content`, the linked area's.
    void GiveBack(const std::array<QWidget*, kAreas>& views, QWidget* controls, QWidget* content);
    // Each area's content for views of `shown` size; the preview's area only
    // while `preview`. Returns what all of them need side by side.
    QSize Arrange(QSize shown, bool preview);

    // The wheel's zoom over area i, at a point of its viewport.
    std::function<void(int steps, int area, QPoint at)> OnZoomWheel;
    // Whether a middle press may start panning now.
    void SetCanPan(const std::function<bool()>& canPan);

    // Area i's content point under viewport point `at` (the viewport's middle
    // when `at` is null), before a zoom by `ratio` keeps it there afterwards.
    QPointF ContentAt(int i, const QPoint* at) const;
    void KeepAt(int i, QPointF before, double ratio, const QPoint* at);
    // Scrolls area i so that its content point comes to its middle.
    void Centre(int i, QPointF content);
    // What each area has for its view (the narrowest area's viewport without
    // scroll bars), for the zoom that fits.
    QSize Room() const;

private:
    std::array<ZoomArea*, kAreas> areas_{};
    std::array<QWidget*, kAreas> holders_{};
    QWidget* controls_ = nullptr;
    QHBoxLayout* below_;
};

}  // namespace zeltra
