/*
 * Compares the directions of a pair's start and end lines, scaled to unit length so that their dot
 * product is the cosine of the angle between them. The list function applies the sign test to each
 * pair and numbers the hits.
 */
#include "engine/oppositepairs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zeltra {

namespace {

struct Direction {
    double x, y;
};

// Null when the line has no direction.
bool directionOf(const vektor& v, Direction& d) {
    d = {double{v.Q.x} - double{v.P.x}, double{v.Q.y} - double{v.P.y}};
    const double length = std::hypot(d.x, d.y);
    if (!std::isfinite(length) || !(length >= 1e-3)) return false;
    d.x /= length;
    d.y /= length;
    return true;
}

}  // namespace

double PairTurnDegrees(const RadaVektoru& pair) {
    Direction a, b;
    if (!directionOf(pair.StartVec, a) || !directionOf(pair.EndVec, b)) return -1;
    // Rounding can push the product just past 1, where acos would give NaN.
    const double cosine = std::clamp(a.x * b.x + a.y * b.y, -1.0, 1.0);
    return std::acos(cosine) * 180 / std::numbers::pi;
}

bool PointsOpposite(const RadaVektoru& pair) {
    Direction a, b;
    if (!directionOf(pair.StartVec, a) || !directionOf(pair.EndVec, b)) return false;
    return a.x * b.x + a.y * b.y < 0;
}

std::vector<int> OppositePairNumbers(const RadaVektoru* head) {
    int count = 0;
    for (const RadaVektoru* r = head; r != nullptr; r = r->Next) ++count;
    std::vector<int> numbers;
    // Numbers count down from the head: of three pairs the head is 3 and the last 1, hence the
    // reversal below.
    int number = count;
    for (const RadaVektoru* r = head; r != nullptr; r = r->Next, --number)
        if (PointsOpposite(*r)) numbers.push_back(number);
    std::reverse(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace zeltra
