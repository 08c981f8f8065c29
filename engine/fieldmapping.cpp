#include "engine/fieldmapping.h"

#include <cmath>
#include <limits>

#include "engine/weighting.h"

namespace zeltra {

// Rounding a double that overflows float must give an infinity, as IEEE does.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

namespace {

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// -x, with -INT_MIN (which does not exist) clamped to INT_MAX.
std::int32_t negate(std::int32_t x) { return x == kIntMin ? kIntMax : -x; }

bool zeroExtent(const vektor& v) { return v.Dx == 0 && v.Dy == 0; }

// a*b + c*d in 64 bits. Only when all four are near -2^31 could the sum leave
// the range; it saturates then.
std::int64_t dot(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    const std::int64_t p = std::int64_t{a} * b;
    const std::int64_t q = std::int64_t{c} * d;
    std::int64_t sum = 0;
    if (__builtin_add_overflow(p, q, &sum))
        return p < 0 ? std::numeric_limits<std::int64_t>::min() : kInt64Max;
    return sum;
}

// trunc(diff * diff) as a 64-bit integer, formed in double; false for NaN.
bool truncatedSquare(double diff, std::int64_t& out) {
    const double sq = diff * diff;
    if (std::isnan(sq)) return false;
    // 2^63 is the first double beyond the 64-bit range.
    out = sq >= 9223372036854775808.0 ? kInt64Max : static_cast<std::int64_t>(sq);
    return true;
}

// trunc(sqrt(trunc((p.x - x.x)^2) + trunc((p.y - x.y)^2))): the distance from
// the point x to the segment's end point p. NaN when a coordinate is NaN.
float endPointDistance(const souradnice& p, const souradnice& x) {
    std::int64_t sx = 0;
    std::int64_t sy = 0;
    if (!truncatedSquare(double{p.x} - double{x.x}, sx) ||
        !truncatedSquare(double{p.y} - double{x.y}, sy))
        return std::numeric_limits<float>::quiet_NaN();
    std::int64_t sum = 0;
    if (__builtin_add_overflow(sx, sy, &sum)) sum = kInt64Max;
    return static_cast<float>(std::trunc(std::sqrt(static_cast<double>(sum))));
}

// Which side of the destination's line X lies on decides the perpendicular of
// both vektors: it points from the destination's line toward X, and the
// source's turns to the same side of its own direction. On the line (and for
// a NaN side) there is no perpendicular.
void choosePerpendicular(vektor& v, float side) {
    if (side > 0.0f) {
        v.PerpX = v.Dy;
        v.PerpY = negate(v.Dx);
    } else if (side < 0.0f) {
        v.PerpX = negate(v.Dy);
        v.PerpY = v.Dx;
    } else {
        v.PerpX = 0;
        v.PerpY = 0;
    }
}

float sideOf(const vektor& v, const souradnice& X) {
    return static_cast<float>(double{v.LineA} * double{X.x} + double{v.LineB} * double{X.y} +
                              double{v.LineC});
}

// The position of X relative to the vektor: u along it as a fraction of its
// length, v across it in pixels. The offsets from P are truncated first, so
// both numerators are integers. The vektor must not have zero extent.
struct Position {
    float u;
    float v;
};

Position positionOf(const vektor& v, const souradnice& X) {
    const std::int32_t ix = truncToInt(double{X.x} - double{v.P.x});
    const std::int32_t iy = truncToInt(double{X.y} - double{v.P.y});
    const float u =
        static_cast<float>(static_cast<double>(dot(ix, v.Dx, iy, v.Dy)) / double{v.LengthSq});
    const float d =
        static_cast<float>(static_cast<double>(dot(ix, v.PerpX, iy, v.PerpY)) / double{v.Length});
    return {u, d};
}

// The weighting distance for a point at fraction u with cross distance v,
// whose mapped point xp is measured against the end points of `source`.
float distanceFor(const Position& pos, const vektor& source, const souradnice& xp) {
    if (pos.u >= 0.0f && pos.u <= 1.0f) {
        const std::int64_t t = truncToInt(double{pos.v});
        return static_cast<float>(t < 0 ? -t : t);
    }
    return endPointDistance(pos.u < 0.0f ? source.P : source.Q, xp);
}

}  // namespace

float MapThroughPair(vektor& source, vektor& destination, const souradnice& X, souradnice& Xp) {
    const float side = sideOf(destination, X);
    choosePerpendicular(destination, side);
    choosePerpendicular(source, side);
    if (zeroExtent(destination) || zeroExtent(source)) {
        Xp = X;
        return endPointDistance(source.P, X);
    }
    const Position pos = positionOf(destination, X);
    // ((Dx * u) + P.x) + ((PerpX * v) / Length), in double, rounded once.
    Xp.x = static_cast<float>(static_cast<double>(source.Dx) * pos.u + double{source.P.x} +
                              static_cast<double>(source.PerpX) * pos.v / double{source.Length});
    Xp.y = static_cast<float>(static_cast<double>(source.Dy) * pos.u + double{source.P.y} +
                              static_cast<double>(source.PerpY) * pos.v / double{source.Length});
    return distanceFor(pos, source, Xp);
}

float DistanceToVector(vektor& v, const souradnice& X) {
    choosePerpendicular(v, sideOf(v, X));
    if (zeroExtent(v)) return endPointDistance(v.P, X);
    return distanceFor(positionOf(v, X), v, X);
}

void PrepareLengthP(RadaVektoru* pairs, Pass pass) {
    for (RadaVektoru* r = pairs; r != nullptr; r = r->Next) {
        const vektor& source = pass == Pass::MorphMap ? r->EndVec : r->StartVec;
        r->LengthP = static_cast<float>(std::pow(double{source.Length}, double{r->ParamP}));
    }
}

souradnice WarpPoint(RadaVektoru* pairs, Pass pass, const souradnice& X, Vektory* frameVectors) {
    DisplacementSum sum;
    Vektory* frame = frameVectors;
    for (RadaVektoru* r = pairs; r != nullptr; r = r->Next) {
        const PassRoles roles = RolesOf(r, pass, frame);
        if (!roles.Usable()) continue;
        souradnice mapped;
        const float dist = MapThroughPair(*roles.source, *roles.destination, X, mapped);
        const std::int32_t d = std::isnan(dist) ? kFarDistance : truncToInt(double{dist});
        const float Dx = static_cast<float>(double{mapped.x} - double{X.x});
        const float Dy = static_cast<float>(double{mapped.y} - double{X.y});
        sum.Add(Dx, Dy, PairWeight(r->LengthP, r->ParamA, r->ParamB, d));
    }
    return sum.Result(X);
}

}  // namespace zeltra
