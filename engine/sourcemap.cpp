/*
 * Evaluates a mapping at every pixel, keeps the resulting points, and measures how many fall off
 * the picture or fold over. The map builders prepare the pairs for their pass, then hand a
 * WarpPoint call to one shared loop that fills the map row by row. The measures only read a
 * finished map.
 */
#include "engine/sourcemap.h"

#include "engine/fieldmapping.h"
#include "engine/morphframe.h"

namespace zeltra {

namespace {

// WarpPoint's result has one half added for truncation to pick a pixel; the
// map keeps the point itself.
template <typename PointOf>
SourceMap MapOf(std::int32_t width, std::int32_t height, PointOf pointOf) {
    SourceMap map(width, height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const souradnice S = pointOf(souradnice(static_cast<float>(x), static_cast<float>(y)));
            map(x, y) = souradnice(S.x - 0.5f, S.y - 0.5f);
        }
    return map;
}

SourceMap PassMap(RadaVektoru* pairs, Pass pass, std::int32_t width, std::int32_t height) {
    // Sets the pairs' LengthP for this pass; the weights depend on it, so it must precede the
    // first WarpPoint.
    PrepareLengthP(pairs, pass);
    return MapOf(width, height, [&](const souradnice& X) { return WarpPoint(pairs, pass, X); });
}

}  // namespace

SourceMap WarpSourceMap(RadaVektoru* pairs, std::int32_t width, std::int32_t height) {
    return PassMap(pairs, Pass::Warp, width, height);
}

SourceMap MorphSourceMap(RadaVektoru* pairs, std::int32_t width, std::int32_t height) {
    return PassMap(pairs, Pass::MorphMap, width, height);
}

SourceMap FrameSourceMap(RadaVektoru* pairs, std::int32_t width, std::int32_t height, float t) {
    // The lambda below reads the list through frame.head, so it must live until MapOf returns.
    FrameVectorList frame;
    BuildFrameVectors(pairs, FrameWeightsAt(t), frame);
    PrepareLengthP(pairs, Pass::MorphFrame);
    return MapOf(width, height, [&](const souradnice& X) {
        return WarpPoint(pairs, Pass::MorphFrame, X, frame.head);
    });
}

double OutsideShare(const SourceMap& map) {
    if (map.at.empty()) return 0.0;
    std::int64_t outside = 0;
    // IsInside expects the half that MapOf took off, so it goes back on first: a stored x of -0.25
    // is tested as 0.25.
    for (const souradnice& s : map.at)
        if (!IsInside(souradnice(s.x + 0.5f, s.y + 0.5f), map.width, map.height)) ++outside;
    return static_cast<double>(outside) / static_cast<double>(map.at.size());
}

bool FoldsAt(const SourceMap& map, std::int32_t x, std::int32_t y) {
    const souradnice& p = map(x, y);
    const souradnice& r = map(x + 1, y);
    const souradnice& d = map(x, y + 1);
    // An unmoved map gives 1 * 1 - 0 * 0 = 1; one mirrored left to right gives -1 * 1 - 0 * 0 =
    // -1, a fold.
    const double j =
        (double{r.x} - p.x) * (double{d.y} - p.y) - (double{r.y} - p.y) * (double{d.x} - p.x);
    // NaN counts as a fold: such a point reads nothing sensible.
    return !(j > 0);
}

double FoldOverShare(const SourceMap& map) {
    // No pixel here has both neighbours, and the divisor below could be 0.
    if (map.width < 2 || map.height < 2) return 0.0;
    std::int64_t folds = 0;
    for (std::int32_t y = 0; y + 1 < map.height; ++y)
        for (std::int32_t x = 0; x + 1 < map.width; ++x)
            if (FoldsAt(map, x, y)) ++folds;
    return static_cast<double>(folds) /
           (static_cast<double>(map.width - 1) * static_cast<double>(map.height - 1));
}

}  // namespace zeltra
