// The portable row kernel: one point at a time, every pair in the order of
// the pairs, with WarpPoint's roundings on the plan's hoisted constants. The
// vector kernels get the same bits many points at a time, partly by other
// operations (rowkernel_body.h says why they agree). The reciprocals pay only
// with a fused multiply-add in hardware, which the baseline x86-64 this file
// is compiled for lacks: here the divisions stay.

#include <cmath>
#include <cstdint>

#include "engine/rowkernel.h"
#include "engine/weighting.h"

namespace zeltra {

namespace {

float toFloat(double v) { return static_cast<float>(v); }

// The weight of pair k at distance d.
float weightAt(const PassPlan::PairK& k, std::int32_t d, std::int32_t bound) {
    return d < bound ? k.table[d] : PairWeight(k.lengthP, k.paramA, k.paramB, d);
}

souradnice mapPoint(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t x,
                    std::int32_t y, std::int32_t bound) {
    const double xd = static_cast<double>(x);
    const double yd = static_cast<double>(y);
    DisplacementSum displacement;
    for (std::size_t i = 0; i < n; ++i) {
        const PassPlan::PairK& k = ks[i];
        const RowK& r = rs[i];
        const float side = toFloat(k.lineA * xd + r.by + k.lineC);
        const int sgn = side > 0.0f ? 1 : side < 0.0f ? -1 : 0;
        const double ix = std::trunc(xd - k.px);
        const float u = toFloat((ix * k.dxD + r.cu) / k.lengthSq);
        const double vp = ix * k.dyD + r.cpos;
        const double vnum = sgn > 0 ? vp : sgn < 0 ? 0.0 - vp : 0.0;
        const float v = toFloat(vnum / k.length);
        const double perpX = sgn > 0 ? k.sDy : sgn < 0 ? -k.sDy : 0.0;
        const double perpY = sgn > 0 ? -k.sDx : sgn < 0 ? k.sDx : 0.0;
        const float xpx = toFloat(k.sDx * double{u} + k.sPx + perpX * double{v} / k.sLength);
        const float xpy = toFloat(k.sDy * double{u} + k.sPy + perpY * double{v} / k.sLength);
        double dist;
        if (u >= 0.0f && u <= 1.0f) {
            dist = double{toFloat(std::fabs(std::trunc(double{v})))};
        } else {
            const bool atP = u < 0.0f;
            const double ex = (atP ? k.sPx : k.sQx) - double{xpx};
            const double ey = (atP ? k.sPy : k.sQy) - double{xpy};
            // WarpPoint truncates the squares to 64-bit integers and
            // saturates them and their sum at 2^63 - 1. Below 2^62 the double
            // sum of the truncated squares is the integer sum rounded once,
            // as there; from 2^62 up the root is at least 2^31 and d is
            // 2^31 - 1 either way, so the saturation need not be repeated.
            const double sum = std::trunc(ex * ex) + std::trunc(ey * ey);
            dist = double{toFloat(std::trunc(std::sqrt(sum)))};
        }
        const std::int32_t d = std::isnan(dist) || dist >= kFarDistanceD
                                   ? kFarDistance
                                   : static_cast<std::int32_t>(dist);
        const float w = weightAt(k, d, bound);
        displacement.Add(toFloat(double{xpx} - xd), toFloat(double{xpy} - yd), w);
    }
    return displacement.Result(souradnice(static_cast<float>(x), static_cast<float>(y)));
}

}  // namespace

void MapRowPortable(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t width,
                    std::int32_t y, std::int32_t bound, souradnice* out) {
    for (std::int32_t x = 0; x < width; ++x) out[x] = mapPoint(ks, rs, n, x, y, bound);
}

}  // namespace zeltra
