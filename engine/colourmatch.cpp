/*
 * Measures a picture's colours per channel and moves byte values from one set of statistics to
 * another. ColourStatsOf gathers mean and spread over a polygon or the whole picture, FrameStats
 * blends the start's and the end's results for a weight t, and MatchedValue then maps a value from
 * its own picture's statistics to that blend. The functions share no state, so they depend on each
 * other only through the ColourStats passed along.
 */
#include "engine/colourmatch.h"

#include <algorithm>
#include <cmath>

#include "engine/morphframe.h"

namespace zeltra {

namespace {

// Whether (x, y) lies inside the polygon (crossings of a ray to the right).
bool Inside(const std::vector<souradnice>& polygon, double x, double y) {
    bool inside = false;
    // j trails i by one, starting at the last point, so the closing edge is tested too.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const double xi = polygon[i].x, yi = polygon[i].y;
        const double xj = polygon[j].x, yj = polygon[j].y;
        // The first test is half-open, so a vertex exactly at height y is not counted twice, and
        // it skips horizontal edges, which keeps yj - yi from being zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

}  // namespace

ColourStats ColourStatsOf(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                          const std::vector<souradnice>& region) {
    std::array<double, 3> sum{}, sq{};
    double count = 0;
    const auto add = [&](std::int32_t x, std::int32_t y) {
        const std::uint8_t* p = pixels + 3 * PixelIndex(x, y, width, height);
        for (int c = 0; c < 3; ++c) {
            sum[static_cast<std::size_t>(c)] += p[c];
            sq[static_cast<std::size_t>(c)] += static_cast<double>(p[c] * p[c]);
        }
        ++count;
    };
    if (region.size() >= 3) {
        double left = region[0].x, right = left, top = region[0].y, bottom = top;
        for (const souradnice& p : region) {
            left = std::min(left, double{p.x}), right = std::max(right, double{p.x});
            top = std::min(top, double{p.y}), bottom = std::max(bottom, double{p.y});
        }
        // Held within the picture before the conversion, whatever the
        // polygon's coordinates (NaN among them: no pixel).
        const auto within = [](double v, std::int32_t most) {
            // Converting a NaN or out-of-range double to an integer is undefined, hence the clamp
            // first. If the first point is NaN, min and max keep it, both bounds become -1 and the
            // loop below is empty.
            return static_cast<std::int32_t>(
                std::clamp(std::isnan(v) ? -1.0 : v, -1.0, static_cast<double>(most)));
        };
        // The lower bounds may reach width or height while the upper ones stop one short, so a
        // polygon off the right side visits nothing: with width 100 and left 150, x0 is 100 and x1
        // is 99.
        const std::int32_t x0 = std::max(0, within(std::floor(left), width));
        const std::int32_t y0 = std::max(0, within(std::floor(top), height));
        const std::int32_t x1 = within(std::ceil(right), width - 1);
        const std::int32_t y1 = within(std::ceil(bottom), height - 1);
        for (std::int32_t y = y0; y <= y1; ++y)
            for (std::int32_t x = x0; x <= x1; ++x)
                if (Inside(region, x, y)) add(x, y);
    }
    // Also reached when the region has fewer than three points or lies off the picture. Only a
    // picture without pixels leaves count at 0, and the statistics are then all zero.
    if (count == 0)
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) add(x, y);
    ColourStats stats;
    for (std::size_t c = 0; c < 3; ++c) {
        stats.mean[c] = count > 0 ? sum[c] / count : 0;
        // Mean of squares minus square of the mean: values 10 and 20 give 250 - 225 = 25, spread
        // 5. Rounding can push a flat channel slightly below zero, and the max keeps the root from
        // becoming NaN.
        stats.spread[c] =
            count > 0 ? std::sqrt(std::max(0.0, sq[c] / count - stats.mean[c] * stats.mean[c])) : 0;
    }
    return stats;
}

std::uint8_t MatchedValue(std::uint8_t v, int c, const ColourStats& from, const ColourStats& to) {
    const auto i = static_cast<std::size_t>(c);
    // Under a hundredth of a grey level the spread is taken for none.
    const double gain = from.spread[i] > 0.01 ? to.spread[i] / from.spread[i] : 1.0;
    // With from at mean 100, spread 20 and to at mean 120, spread 10, the gain is 0.5 and v = 160
    // becomes 120 + 60 * 0.5 = 150.
    const double mapped = to.mean[i] + (v - from.mean[i]) * gain;
    return static_cast<std::uint8_t>(std::clamp(std::lround(mapped), 0L, 255L));
}

ColourStats FrameStats(const ColourMatch& match, float t) {
    ColourStats stats;
    const double w = t;
    for (std::size_t c = 0; c < 3; ++c) {
        stats.mean[c] = (1 - w) * match.start.mean[c] + w * match.end.mean[c];
        stats.spread[c] = (1 - w) * match.start.spread[c] + w * match.end.spread[c];
    }
    return stats;
}

}  // namespace zeltra
