#pragma once
// Pairs whose two lines point opposite ways: the start line drawn from the
// chin up, the end line down. The field of such a pair turns the picture
// over around the line's middle while it morphs, which tears the frames; the
// views mark them and the quality check names them.
//
// A pair counts as opposite when its start and end lines' directions (P to
// Q) are more than 90 degrees apart, i.e. when their dot product is
// negative. A line shorter than a thousandth of a pixel has no direction
// and never makes its pair opposite; neither do values that are not
// numbers.

#include <vector>

#include "model/radavektoru.h"

namespace zeltra {

// The angle between the pair's two directions in degrees (0 to 180); a
// negative value when either line has no direction.
double PairTurnDegrees(const RadaVektoru& pair);
bool PointsOpposite(const RadaVektoru& pair);

// The opposite pairs' numbers as the window shows them (the oldest pair, the
// last in the list, is 1), smallest first.
std::vector<int> OppositePairNumbers(const RadaVektoru* head);

}  // namespace zeltra
