#pragma once
// Where a mapping takes each pixel of a picture from, kept whole so that its
// quality can be measured: how much it reads from outside the source
// picture, where it folds over, how far it moves what lies far from the
// features. The same positions the warp and the morph read (fieldmapping.h),
// computed one pixel at a time on the calling thread: for checks and
// benches, not for rendering.

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/radavektoru.h"
#include "model/souradnice.h"

namespace zeltra {

// For each pixel (x, y) of a width x height picture (x to the right, y down
// from the top-left pixel, row after row) the point of the source picture it
// reads, with pixel (i, j) of the source standing at the point (i, j). A
// point off [0, width) x [0, height) as WarpPoint tests it (IsInside) is
// kept as it is.
struct SourceMap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<souradnice> at;
    SourceMap() = default;
    SourceMap(std::int32_t w, std::int32_t h)
        : width(w), height(h), at(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
    souradnice& operator()(std::int32_t x, std::int32_t y) {
        return at[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
    }
    const souradnice& operator()(std::int32_t x, std::int32_t y) const {
        return at[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
    }
};

// The warp of the start picture onto the end lines: each end pixel's point
// on the start picture.
SourceMap WarpSourceMap(RadaVektoru* pairs, std::int32_t width, std::int32_t height);
// The morph's map: each start pixel's point on the end picture.
SourceMap MorphSourceMap(RadaVektoru* pairs, std::int32_t width, std::int32_t height);
// The morph frame at t (0..1, not eased): each frame pixel's point on the
// start picture.
SourceMap FrameSourceMap(RadaVektoru* pairs, std::int32_t width, std::int32_t height, float t);

// The share (0..1) of the map's pixels that read from off the source
// picture (IsInside false: a black pixel with black edges, a smeared edge
// pixel with extended ones).
double OutsideShare(const SourceMap& map);

// The share (0..1) of the map's pixels where it folds over: the Jacobian of
// pixel -> point, by forward differences over the pixel and its right and
// lower neighbours, is not positive (the last row and column are not
// counted). An identity has none.
double FoldOverShare(const SourceMap& map);
// Whether the map folds over at pixel (x, y), as FoldOverShare counts it;
// x + 1 and y + 1 must lie in the map.
bool FoldsAt(const SourceMap& map, std::int32_t x, std::int32_t y);

// The mean distance in pixels between each pixel and its point, over the
// pixels for which `counted(x, y)` holds; 0 when none does.
template <typename Counted>
double MeanDisplacement(const SourceMap& map, Counted counted) {
    double sum = 0;
    std::int64_t n = 0;
    for (std::int32_t y = 0; y < map.height; ++y)
        for (std::int32_t x = 0; x < map.width; ++x) {
            if (!counted(x, y)) continue;
            const souradnice& s = map(x, y);
            const double dx = double{s.x} - x, dy = double{s.y} - y;
            sum += dx * dx + dy * dy > 0 ? std::sqrt(dx * dx + dy * dy) : 0.0;
            ++n;
        }
    return n == 0 ? 0.0 : sum / static_cast<double>(n);
}

}  // namespace zeltra
