#include "editing/pick.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/fieldmapping.h"

namespace zeltra {

namespace {

// trunc(v) as a distance, or nothing when v is not a number: truncToInt
// would make NaN a distance of 0, the best hit there is.
std::optional<std::int64_t> truncated(double v) {
    if (std::isnan(v)) return std::nullopt;
    return truncToInt(v);
}

// Where the picks measure. At 1:1: the picture's pixels, the pointer and the
// points as they are. At a zoom: the screen's pixels, each point at the
// screen pixel its figure lights (the views draw the truncated point through
// the middle of its block, (trunc(c) + 0.5) * scale, which lights the pixel
// at or to the right of and below that position) and the pointer at the
// screen pixel it is over. Both are whole screen pixels then, so the reach
// counts the same number of them on every side of what is drawn, at every
// zoom; measured from unrounded positions, a block's half pixel would fall
// to one side.
class Space {
public:
    explicit Space(double scale) : scale_(scale) {}
    bool OnScreen() const { return scale_ != 1.0; }
    double Point(float c) const {
        return OnScreen() ? std::floor((std::trunc(double{c}) + 0.5) * scale_) : double{c};
    }
    // The pointer at picture position c (pixel centres at whole numbers).
    double Pointer(double c) const { return OnScreen() ? std::floor((c + 0.5) * scale_) : c; }
    // A copy of v in this space.
    vektor Line(const vektor& v) const {
        if (!OnScreen()) return v;
        return vektor(
            souradnice(static_cast<float>(Point(v.P.x)), static_cast<float>(Point(v.P.y))),
            souradnice(static_cast<float>(Point(v.Q.x)), static_cast<float>(Point(v.Q.y))));
    }

    // Whether the pointer lies so far beyond the box around v in this space
    // (on the screen only) that no distance to v can come within `reach`:
    // every distance the picks take is at least that to the box. Saves
    // building the vektor for nearly every pair of a long list.
    bool Beyond(const vektor& v, double X, double Y, std::int64_t reach) const {
        const double px = Point(v.P.x), qx = Point(v.Q.x), x = Pointer(X);
        const double py = Point(v.P.y), qy = Point(v.Q.y), y = Pointer(Y);
        const double margin = static_cast<double>(reach) + 1;
        // False for NaN, which the measure itself then refuses.
        return x < std::min(px, qx) - margin || x > std::max(px, qx) + margin ||
               y < std::min(py, qy) - margin || y > std::max(py, qy) + margin;
    }

private:
    double scale_;
};

std::optional<std::int64_t> endpointDistance(const souradnice& e, double X, double Y,
                                             const Space& space) {
    const auto dx = truncated(space.Point(e.x) - space.Pointer(X));
    const auto dy = truncated(space.Point(e.y) - space.Pointer(Y));
    if (!dx || !dy) return std::nullopt;
    return std::llabs(*dx) + std::llabs(*dy);
}

// The distance of the pointer from a pair's vektor as PickPair measures it;
// `v` is the pair's own vektor (its scratch fields are written, as the
// field mapping writes them) and `at` the pointer as a point of the picture.
std::optional<std::int64_t> lineDistance(vektor& v, const souradnice& at, double X, double Y,
                                         std::int64_t reach, const Space& space) {
    if (!space.OnScreen()) return truncated(double{DistanceToVector(v, at)});
    if (space.Beyond(v, X, Y, reach)) return std::nullopt;
    vektor shown = space.Line(v);
    const souradnice pointer(static_cast<float>(space.Pointer(X)),
                             static_cast<float>(space.Pointer(Y)));
    return truncated(double{DistanceToVector(shown, pointer)});
}

// Whether the pointer lies beside the segment, between the perpendiculars
// through its ends, measured as the field mapping places a point along a
// vektor (the pointer's offsets from P truncated); never for a vektor of no
// extent.
bool alongside(const vektor& v, double X, double Y) {
    if (v.Dx == 0 && v.Dy == 0) return false;
    const double ix = truncToInt(X - double{v.P.x});
    const double iy = truncToInt(Y - double{v.P.y});
    const float u = static_cast<float>((ix * v.Dx + iy * v.Dy) / double{v.LengthSq});
    return u >= 0.0f && u <= 1.0f;
}

}  // namespace

PairHit PickPair(Project& project, View view, double X, double Y, std::int64_t reach,
                 double scale) {
    const Space space(scale);
    PairHit best;
    std::int64_t bestDistance = reach;
    RadaVektoru* before = nullptr;
    int position = 1;
    for (RadaVektoru* r = project.Pairs; r != nullptr; before = r, r = r->Next, ++position) {
        project.CurPoint = souradnice(static_cast<float>(X), static_cast<float>(Y));
        const auto d = lineDistance(ViewVektor(*r, view), project.CurPoint, X, Y, reach, space);
        // Strictly below: on a tie the earlier (newer) pair stays.
        if (d && *d < bestDistance) {
            bestDistance = *d;
            best = {r, before, position};
        }
    }
    return best;
}

PairHit PickLine(Project& project, View view, double X, double Y, std::int64_t reach,
                 double scale) {
    const Space space(scale);
    PairHit best;
    std::int64_t bestDistance = reach;
    RadaVektoru* before = nullptr;
    int position = 1;
    for (RadaVektoru* r = project.Pairs; r != nullptr; before = r, r = r->Next, ++position) {
        if (space.OnScreen() && space.Beyond(ViewVektor(*r, view), X, Y, reach)) continue;
        const vektor shown = space.Line(ViewVektor(*r, view));
        if (!alongside(shown, space.Pointer(X), space.Pointer(Y))) continue;
        vektor measured = shown;
        const souradnice pointer(static_cast<float>(space.Pointer(X)),
                                 static_cast<float>(space.Pointer(Y)));
        const auto d = truncated(double{DistanceToVector(measured, pointer)});
        if (d && *d < bestDistance) {
            bestDistance = *d;
            best = {r, before, position};
        }
    }
    return best;
}

EndpointHit PickEndpoint(const Project& project, View view, double X, double Y, std::int64_t reach,
                         double scale) {
    const Space space(scale);
    EndpointHit best;
    std::int64_t bestDistance = reach;
    int position = 1;
    for (RadaVektoru* r = project.Pairs; r != nullptr; r = r->Next, ++position) {
        const vektor& v = ViewVektor(*r, view);
        // P before Q, and strictly below: P wins over an equally near Q.
        for (bool isP : {true, false}) {
            const auto e = endpointDistance(isP ? v.P : v.Q, X, Y, space);
            if (e && *e < bestDistance) {
                bestDistance = *e;
                best = {r, position, isP};
            }
        }
    }
    return best;
}

const RadaVektoru* PairNear(const Project& project, View view, double X, double Y,
                            std::int64_t reach, double scale) {
    const Space space(scale);
    const RadaVektoru* best = nullptr;
    std::int64_t bestDistance = reach;
    const souradnice at(static_cast<float>(X), static_cast<float>(Y));
    for (const RadaVektoru* r = project.Pairs; r != nullptr; r = r->Next) {
        vektor copy = view == View::Start ? r->StartVec : r->EndVec;
        const auto d = lineDistance(copy, at, X, Y, reach, space);
        if (d && *d < bestDistance) {
            bestDistance = *d;
            best = r;
        }
    }
    return best;
}

}  // namespace zeltra
