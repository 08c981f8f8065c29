#include "editing/pick.h"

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

std::optional<std::int64_t> endpointDistance(const souradnice& e, double X, double Y,
                                             double scale) {
    const auto dx = truncated((double{e.x} - X) * scale);
    const auto dy = truncated((double{e.y} - Y) * scale);
    if (!dx || !dy) return std::nullopt;
    return std::llabs(*dx) + std::llabs(*dy);
}

}  // namespace

PairHit PickPair(Project& project, View view, double X, double Y, std::int64_t reach,
                 double scale) {
    PairHit best;
    std::int64_t bestDistance = reach;
    RadaVektoru* before = nullptr;
    int position = 1;
    for (RadaVektoru* r = project.Pairs; r != nullptr; before = r, r = r->Next, ++position) {
        project.CurPoint = souradnice(static_cast<float>(X), static_cast<float>(Y));
        const auto d =
            truncated(double{DistanceToVector(ViewVektor(*r, view), project.CurPoint)} * scale);
        // Strictly below: on a tie the earlier (newer) pair stays.
        if (d && *d < bestDistance) {
            bestDistance = *d;
            best = {r, before, position};
        }
    }
    return best;
}

EndpointHit PickEndpoint(const Project& project, View view, double X, double Y, std::int64_t reach,
                         double scale) {
    EndpointHit best;
    std::int64_t bestDistance = reach;
    int position = 1;
    for (RadaVektoru* r = project.Pairs; r != nullptr; r = r->Next, ++position) {
        const vektor& v = ViewVektor(*r, view);
        // P before Q, and strictly below: P wins over an equally near Q.
        for (bool isP : {true, false}) {
            const auto e = endpointDistance(isP ? v.P : v.Q, X, Y, scale);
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
    const RadaVektoru* best = nullptr;
    std::int64_t bestDistance = reach;
    const souradnice at(static_cast<float>(X), static_cast<float>(Y));
    for (const RadaVektoru* r = project.Pairs; r != nullptr; r = r->Next) {
        vektor copy = view == View::Start ? r->StartVec : r->EndVec;
        const auto d = truncated(double{DistanceToVector(copy, at)} * scale);
        if (d && *d < bestDistance) {
            bestDistance = *d;
            best = r;
        }
    }
    return best;
}

}  // namespace zeltra
