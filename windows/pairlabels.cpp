#include "windows/pairlabels.h"

#include <algorithm>
#include <cmath>

namespace zeltra {

namespace {

// Screen pixels between the start point and the nearest side of its label:
// clear of the marker circle drawn at the start.
constexpr double gap = 4.0;

QRectF beyondStart(const PairLabel& l, const QRectF& bounds) {
    double dx = l.start.x() - l.end.x(), dy = l.start.y() - l.end.y();
    const double length = std::hypot(dx, dy);
    if (!(length > 0.5)) {
        // A point (or a line shorter than a pixel): up and to the left.
        dx = -1;
        dy = -1;
    } else {
        dx /= length;
        dy /= length;
    }
    const double w = l.size.width(), h = l.size.height();
    // The box's centre that far along the outward direction that the box,
    // grown by the gap, just keeps clear of the start point.
    const double reach = std::min(dx == 0 ? 1e9 : (w / 2 + gap) / std::abs(dx),
                                  dy == 0 ? 1e9 : (h / 2 + gap) / std::abs(dy));
    QRectF box(0, 0, w, h);
    box.moveCenter(l.start + QPointF(dx * reach, dy * reach));
    // Kept whole on the view.
    if (box.right() > bounds.right()) box.moveRight(bounds.right());
    if (box.bottom() > bounds.bottom()) box.moveBottom(bounds.bottom());
    if (box.left() < bounds.left()) box.moveLeft(bounds.left());
    if (box.top() < bounds.top()) box.moveTop(bounds.top());
    return box;
}

// Whether the segment from a to b passes through the box (Liang-Barsky).
bool crosses(const QRectF& box, QPointF a, QPointF b) {
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(),
                         box.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

std::vector<PlacedLabel> PlacePairLabels(const std::vector<PairLabel>& labels,
                                         const QRectF& bounds) {
    std::vector<const PairLabel*> order;
    order.reserve(labels.size());
    for (const PairLabel& l : labels) order.push_back(&l);
    std::stable_partition(order.begin(), order.end(), [](const PairLabel* l) { return l->wanted; });
    const bool crowd = labels.size() > kMostPairLabels;
    std::vector<PlacedLabel> placed;
    for (const PairLabel* l : order) {
        if (crowd && !l->wanted) break;  // the wanted ones come first
        const QRectF box = beyondStart(*l, bounds);
        // A little wider than the label, except where it stands on the view's
        // edge: the picture's border pairs run there and hide nothing.
        QRectF covered = box.adjusted(-1, -1, 1, 1);
        if (box.left() <= bounds.left()) covered.setLeft(box.left() + 3);
        if (box.top() <= bounds.top()) covered.setTop(box.top() + 3);
        if (box.right() >= bounds.right()) covered.setRight(box.right() - 3);
        if (box.bottom() >= bounds.bottom()) covered.setBottom(box.bottom() - 3);
        if (!l->wanted) {
            const bool crowded =
                std::any_of(placed.begin(), placed.end(),
                            [&](const PlacedLabel& p) { return p.box.intersects(box); }) ||
                std::any_of(labels.begin(), labels.end(), [&](const PairLabel& other) {
                    return &other != l && crosses(covered, other.start, other.end);
                });
            if (crowded) continue;
        }
        placed.push_back({l->number, box, l->wanted});
    }
    return placed;
}

}  // namespace zeltra
