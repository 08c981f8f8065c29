#pragma once
// Where the pair numbers stand on a view (screen pixels). A label stands
// beyond its line's start, on the side away from the line, so that neither
// the line nor the picture under its first pixels is covered. Where labels
// crowd (a face's pairs at 100 %), a label that would overlap one already
// placed, or cover another pair's line, is left out; the labels of
// the pairs the user points at or has selected are placed first and always
// shown. Zooming in spreads the points apart and brings the others back.
// Beyond kMostPairLabels pairs on a view only those are shown: so many
// numbers could not be read, and the placement's cost grows with the
// square of the pairs.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstddef>
#include <vector>

namespace zeltra {

struct PairLabel {
    int number = 0;
    QPointF start;        // the line's start point P on the screen
    QPointF end;          // its end point Q
    QSizeF size;          // the label's box
    bool wanted = false;  // under the pointer or selected: always shown
};

struct PlacedLabel {
    int number = 0;
    QRectF box;
    bool wanted = false;
};

inline constexpr std::size_t kMostPairLabels = 600;

// The labels that are shown and their boxes, inside `bounds` (the view),
// the wanted ones first, then in the order given.
std::vector<PlacedLabel> PlacePairLabels(const std::vector<PairLabel>& labels,
                                         const QRectF& bounds);

}  // namespace zeltra
