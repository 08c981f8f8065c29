#include "warp/fastwarp.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "warp/parallelrows.h"

namespace zeltra {

namespace {

// While every coordinate of the pairs and the image stays within 2^22, the
// offsets are below 2^24 and the extents below 2^23, so each integer product
// of the dot products stays below 2^47 and the double sum is the exact
// 64-bit integer of WarpPoint.
constexpr double kTameCoordinate = 4194304.0;  // 2^22
constexpr double kIntMaxD = 2147483647.0;
// Weights are tabulated up to the image diagonal plus this margin; a table
// never grows past kMaxBound entries per pair.
constexpr std::int32_t kBoundMargin = 4;
constexpr std::int32_t kMaxBound = 1 << 15;

bool tame(const vektor& v) {
    for (float c : {v.P.x, v.P.y, v.Q.x, v.Q.y})
        if (!(std::fabs(c) <= kTameCoordinate)) return false;
    return true;
}

float toFloat(double v) { return static_cast<float>(v); }

// Per pair and row: the terms that depend on y only.
struct RowK {
    double by;    // LineB * y
    double cu;    // iy * Dx  (u's numerator without ix * Dx), never -0
    double cpos;  // iy * -Dx (v's numerator on the positive side without ix * Dy), never -0
};

void rowConstants(const std::vector<PassPlan::PairK>& ks, std::int32_t y, RowK* out) {
    const double yd = static_cast<double>(y);
    for (std::size_t i = 0; i < ks.size(); ++i) {
        const PassPlan::PairK& k = ks[i];
        const std::int64_t iy = static_cast<std::int64_t>(yd - k.py);  // tame: in range
        out[i].by = k.lineB * yd;
        out[i].cu = static_cast<double>(iy * k.dy);
        out[i].cpos = static_cast<double>(iy * -std::int64_t{k.dx});
    }
}

// The weight of pair k at distance d.
float weightAt(const PassPlan::PairK& k, std::int32_t d, std::int32_t bound) {
    return d < bound ? k.table[d] : PairWeight(k.lengthP, k.paramA, k.paramB, d);
}

// Accumulates the pairs' displacements like WarpPoint and forms S.
struct Accum {
    float dsumX = 0.0f, dsumY = 0.0f, wsum = 0.0f;
    float infX = 0.0f, infY = 0.0f;
    int infCount = 0;

    void add(float Dx, float Dy, float w) {
        if (w == std::numeric_limits<float>::infinity()) {
            infX = toFloat(double{infX} + double{Dx});
            infY = toFloat(double{infY} + double{Dy});
            ++infCount;
            return;
        }
        dsumX = toFloat(double{dsumX} + double{Dx} * double{w});
        dsumY = toFloat(double{dsumY} + double{Dy} * double{w});
        wsum = toFloat(double{wsum} + double{w});
    }
    souradnice result(const souradnice& X) const {
        souradnice S = X;
        if (infCount > 0) {
            S.x = toFloat(double{infX} / infCount + double{X.x});
            S.y = toFloat(double{infY} / infCount + double{X.y});
        } else if (wsum != 0.0f) {
            S.x = toFloat(double{dsumX} / double{wsum} + double{X.x});
            S.y = toFloat(double{dsumY} / double{wsum} + double{X.y});
        }
        S.x = toFloat(double{S.x} + 0.5);
        S.y = toFloat(double{S.y} + 0.5);
        return S;
    }
};

// The portable kernel: one point, every pair, in the order of the pairs. The
// AVX2 kernel below does the same operations four points at a time.
souradnice mapPoint(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t x,
                    std::int32_t y, std::int32_t bound) {
    const double xd = static_cast<double>(x);
    const double yd = static_cast<double>(y);
    Accum acc;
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
        const std::int32_t d = std::isnan(dist) || dist >= kIntMaxD
                                   ? std::numeric_limits<std::int32_t>::max()
                                   : static_cast<std::int32_t>(dist);
        const float w = weightAt(k, d, bound);
        acc.add(toFloat(double{xpx} - xd), toFloat(double{xpy} - yd), w);
    }
    return acc.result(souradnice(static_cast<float>(x), static_cast<float>(y)));
}

// Keeps a double lane's value as the float it rounds to.
__attribute__((target("avx2"))) inline __m256d roundToFloat(__m256d v) {
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(v));
}

__attribute__((target("avx2"))) inline __m256d select(__m256d mask, __m256d yes, __m256d no) {
    return _mm256_blendv_pd(no, yes, mask);
}

__attribute__((target("avx2"))) void mapRowAvx2(const PassPlan::PairK* ks, const RowK* rs,
                                                std::size_t n, std::int32_t width, std::int32_t y,
                                                std::int32_t bound, souradnice* out) {
    constexpr int kTrunc = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d intMax = _mm256_set1_pd(kIntMaxD);
    const __m256d inf = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m128i lastIndex = _mm_set1_epi32(bound - 1);
    const __m256d Y = _mm256_set1_pd(static_cast<double>(y));

    for (std::int32_t x0 = 0; x0 < width; x0 += 4) {
        const __m256d X = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(x0)),
                                        _mm256_set_pd(3.0, 2.0, 1.0, 0.0));
        __m256d dsumX = zero, dsumY = zero, wsum = zero;
        __m256d infX = zero, infY = zero, infCount = zero;
        for (std::size_t i = 0; i < n; ++i) {
            const PassPlan::PairK& k = ks[i];
            const RowK& r = rs[i];
            const __m256d side = roundToFloat(_mm256_add_pd(
                _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(k.lineA), X), _mm256_set1_pd(r.by)),
                _mm256_set1_pd(k.lineC)));
            const __m256d gt = _mm256_cmp_pd(side, zero, _CMP_GT_OQ);
            const __m256d lt = _mm256_cmp_pd(side, zero, _CMP_LT_OQ);
            const __m256d ix = _mm256_round_pd(_mm256_sub_pd(X, _mm256_set1_pd(k.px)), kTrunc);
            const __m256d u = roundToFloat(_mm256_div_pd(
                _mm256_add_pd(_mm256_mul_pd(ix, _mm256_set1_pd(k.dxD)), _mm256_set1_pd(r.cu)),
                _mm256_set1_pd(k.lengthSq)));
            const __m256d vp =
                _mm256_add_pd(_mm256_mul_pd(ix, _mm256_set1_pd(k.dyD)), _mm256_set1_pd(r.cpos));
            const __m256d vnum = select(gt, vp, select(lt, _mm256_sub_pd(zero, vp), zero));
            const __m256d v = roundToFloat(_mm256_div_pd(vnum, _mm256_set1_pd(k.length)));
            const __m256d sDx = _mm256_set1_pd(k.sDx);
            const __m256d sDy = _mm256_set1_pd(k.sDy);
            const __m256d negSDx = _mm256_xor_pd(sDx, signBit);
            const __m256d negSDy = _mm256_xor_pd(sDy, signBit);
            const __m256d perpX = select(gt, sDy, select(lt, negSDy, zero));
            const __m256d perpY = select(gt, negSDx, select(lt, sDx, zero));
            const __m256d sLength = _mm256_set1_pd(k.sLength);
            const __m256d xpx = roundToFloat(
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(sDx, u), _mm256_set1_pd(k.sPx)),
                              _mm256_div_pd(_mm256_mul_pd(perpX, v), sLength)));
            const __m256d xpy = roundToFloat(
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(sDy, u), _mm256_set1_pd(k.sPy)),
                              _mm256_div_pd(_mm256_mul_pd(perpY, v), sLength)));

            // Distance: |trunc(v)| on the segment, else from X' to the
            // source's P (u < 0) or Q (u > 1, or NaN).
            const __m256d onSegment = _mm256_and_pd(_mm256_cmp_pd(u, zero, _CMP_GE_OQ),
                                                    _mm256_cmp_pd(u, one, _CMP_LE_OQ));
            const int onMask = _mm256_movemask_pd(onSegment);
            __m256d dist = zero;
            if (onMask != 0)
                dist = roundToFloat(_mm256_andnot_pd(signBit, _mm256_round_pd(v, kTrunc)));
            if (onMask != 0xF) {
                const __m256d atP = _mm256_cmp_pd(u, zero, _CMP_LT_OQ);
                const __m256d ex =
                    _mm256_sub_pd(select(atP, _mm256_set1_pd(k.sPx), _mm256_set1_pd(k.sQx)), xpx);
                const __m256d ey =
                    _mm256_sub_pd(select(atP, _mm256_set1_pd(k.sPy), _mm256_set1_pd(k.sQy)), xpy);
                // No saturation needed: see the portable kernel.
                const __m256d sum = _mm256_add_pd(_mm256_round_pd(_mm256_mul_pd(ex, ex), kTrunc),
                                                  _mm256_round_pd(_mm256_mul_pd(ey, ey), kTrunc));
                const __m256d off = roundToFloat(_mm256_round_pd(_mm256_sqrt_pd(sum), kTrunc));
                dist = select(onSegment, dist, off);
            }
            // NaN and everything from 2^31 - 1 up count as 2^31 - 1: here the
            // NaN operand goes first, so the bound comes out.
            const __m128i d = _mm256_cvttpd_epi32(_mm256_min_pd(dist, intMax));

            __m128 w = _mm_i32gather_ps(k.table, _mm_min_epi32(d, lastIndex), 4);
            const int far = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(d, lastIndex)));
            if (far != 0) {
                alignas(16) std::int32_t dl[4];
                alignas(16) float wl[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(dl), d);
                _mm_store_ps(wl, w);
                for (int l = 0; l < 4; ++l)
                    if ((far >> l) & 1) wl[l] = PairWeight(k.lengthP, k.paramA, k.paramB, dl[l]);
                w = _mm_load_ps(wl);
            }
            const __m256d wd = _mm256_cvtps_pd(w);
            const __m256d Dx = roundToFloat(_mm256_sub_pd(xpx, X));
            const __m256d Dy = roundToFloat(_mm256_sub_pd(xpy, Y));
            const __m256d newX = roundToFloat(_mm256_add_pd(dsumX, _mm256_mul_pd(Dx, wd)));
            const __m256d newY = roundToFloat(_mm256_add_pd(dsumY, _mm256_mul_pd(Dy, wd)));
            const __m256d newW = roundToFloat(_mm256_add_pd(wsum, wd));
            const __m256d isInf = _mm256_cmp_pd(wd, inf, _CMP_EQ_OQ);
            if (_mm256_movemask_pd(isInf) == 0) {
                dsumX = newX;
                dsumY = newY;
                wsum = newW;
            } else {
                // Infinite weights outweigh all others: they are counted apart.
                dsumX = select(isInf, dsumX, newX);
                dsumY = select(isInf, dsumY, newY);
                wsum = select(isInf, wsum, newW);
                infX = select(isInf, roundToFloat(_mm256_add_pd(infX, Dx)), infX);
                infY = select(isInf, roundToFloat(_mm256_add_pd(infY, Dy)), infY);
                infCount = _mm256_add_pd(infCount, _mm256_and_pd(isInf, one));
            }
        }
        const __m256d hasInf = _mm256_cmp_pd(infCount, zero, _CMP_GT_OQ);
        const __m256d hasW = _mm256_cmp_pd(wsum, zero, _CMP_NEQ_UQ);
        __m256d Sx = select(hasW, roundToFloat(_mm256_add_pd(_mm256_div_pd(dsumX, wsum), X)), X);
        __m256d Sy = select(hasW, roundToFloat(_mm256_add_pd(_mm256_div_pd(dsumY, wsum), Y)), Y);
        Sx = select(hasInf, roundToFloat(_mm256_add_pd(_mm256_div_pd(infX, infCount), X)), Sx);
        Sy = select(hasInf, roundToFloat(_mm256_add_pd(_mm256_div_pd(infY, infCount), Y)), Sy);
        const __m256d half = _mm256_set1_pd(0.5);
        const __m128 fx = _mm256_cvtpd_ps(_mm256_add_pd(Sx, half));
        const __m128 fy = _mm256_cvtpd_ps(_mm256_add_pd(Sy, half));
        // (x0, y0, x1, y1) and (x2, y2, x3, y3): the layout of souradnice.
        float* dst = reinterpret_cast<float*>(out + x0);
        _mm_storeu_ps(dst, _mm_unpacklo_ps(fx, fy));
        _mm_storeu_ps(dst + 4, _mm_unpackhi_ps(fx, fy));
    }
}

// The AVX-512 kernel: the AVX2 kernel's operations, eight points per vector,
// two vectors per pass over the pairs (measured no faster than one: the
// out-of-order core already overlaps the pairs' long division chains).
// Masks replace the blends; a lane's value is the same either way.
#define ZELTRA_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl")))
// GCC 12's AVX-512 intrinsics fill unused result lanes from a
// self-initialised "undefined" vector, which the uninitialised-value warnings
// report inside the headers once inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)  // clang has no such group and warns about the name
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

ZELTRA_AVX512 inline __m512d roundToFloat512(__m512d v) {
    return _mm512_cvtps_pd(_mm512_cvtpd_ps(v));
}

// A pair's constants, broadcast once per pair and shared by the groups.
struct Pair512 {
    __m512d lineA, by, lineC, px, dxD, dyD, cu, cpos, lengthSq, length;
    __m512d sDx, sDy, negSDx, sPx, sPy, sQx, sQy, sLength;
};

// The running sums of eight points.
// wsum is kept as floats: a float sum of two floats is the double sum rounded
// to float (double has more than twice float's precision, so rounding twice
// cannot differ from rounding once). The same holds for Dx and Dy.
struct Lanes512 {
    __m512d X, dsumX, dsumY, infX, infY, infCount;
    __m256 XF, wsum;
};

// The table weights of eight distances. Neighbouring points lie at nearly the
// same distance, so usually all eight fall into one window of 16 entries
// around the first: two loads and a permutation instead of a gather. Tables
// run kWeightWindow entries past their bound for this.
ZELTRA_AVX512 inline __m256 weights8(const PassPlan::PairK& k, __m256i d, std::int32_t bound) {
    // d: the unrounded distances (see addPair512).
    static_assert(WeightTable::kWeightWindow == 16, "the window is two vectors of eight");
    const std::int32_t first = _mm256_cvtsi256_si32(d);
    const std::int32_t base = std::min(std::max(first, 8) - 8, bound);
    const __m256i rel = _mm256_sub_epi32(d, _mm256_set1_epi32(base));
    if (_mm256_cmpge_epu32_mask(rel, _mm256_set1_epi32(16)) == 0)
        return _mm256_permutex2var_ps(_mm256_loadu_ps(k.table + base), rel,
                                      _mm256_loadu_ps(k.table + base + 8));
    const __m256i lastIndex = _mm256_set1_epi32(bound - 1);
    __m256 w = _mm256_i32gather_ps(k.table, _mm256_min_epi32(d, lastIndex), 4);
    const __mmask8 far = _mm256_cmpgt_epi32_mask(d, lastIndex);
    if (far != 0) {
        // The distances as WarpPoint has them, rounded to float (which
        // changes only those from 2^24 up, all far).
        const __m512d rounded = _mm512_cvtps_pd(_mm512_cvtpd_ps(_mm512_cvtepi32_pd(d)));
        d = _mm512_cvttpd_epi32(_mm512_min_pd(rounded, _mm512_set1_pd(kIntMaxD)));
        alignas(32) std::int32_t dl[8];
        alignas(32) float wl[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(dl), d);
        _mm256_store_ps(wl, w);
        for (int l = 0; l < 8; ++l)
            if ((far >> l) & 1) wl[l] = PairWeight(k.lengthP, k.paramA, k.paramB, dl[l]);
        w = _mm256_load_ps(wl);
    }
    return w;
}

// One pair's contribution to eight points.
__attribute__((always_inline)) ZELTRA_AVX512 inline void addPair512(const PassPlan::PairK& k,
                                                                    const Pair512& c, __m256 YF,
                                                                    std::int32_t bound,
                                                                    Lanes512& a) {
    constexpr int kTrunc = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    const __m512d zero = _mm512_setzero_pd();
    const __m512d one = _mm512_set1_pd(1.0);
    // Only the sign of side counts, and it needs no rounding to float: every
    // float is a whole multiple of 2^-149, so are LineA * x, LineB * y (x, y
    // whole), LineC and every double sum and rounding of them; a nonzero side
    // is thus at least 2^-149 in size, and its float has the same sign.
    const __m512d side = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(c.lineA, a.X), c.by), c.lineC);
    const __mmask8 beside = _mm512_cmp_pd_mask(side, zero, _CMP_NEQ_OQ);
    const __m512d ix = _mm512_roundscale_pd(_mm512_sub_pd(a.X, c.px), kTrunc);
    const __m512d u =
        roundToFloat512(_mm512_div_pd(_mm512_add_pd(_mm512_mul_pd(ix, c.dxD), c.cu), c.lengthSq));
    // The side picks the signs of v and of both perpendiculars together, so
    // perp * v is the same on either side: v and perp as on the positive side
    // (vq, sDy and -sDx), and 0 beside no side (on the line or NaN), where v
    // and perp are 0. The one difference: for vp = 0 on the negative side,
    // perp * v is a zero of the other sign, which can only turn a mapped
    // coordinate of -0 into +0; Dx, Dy and the squares then come out the
    // same, and so does everything after them.
    const __m512d vp = _mm512_add_pd(_mm512_mul_pd(ix, c.dyD), c.cpos);
    const __m512d vq = roundToFloat512(_mm512_div_pd(vp, c.length));
    const __m256 xpxF = _mm512_cvtpd_ps(
        _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(c.sDx, u), c.sPx),
                      _mm512_maskz_div_pd(beside, _mm512_mul_pd(c.sDy, vq), c.sLength)));
    const __m256 xpyF = _mm512_cvtpd_ps(
        _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(c.sDy, u), c.sPy),
                      _mm512_maskz_div_pd(beside, _mm512_mul_pd(c.negSDx, vq), c.sLength)));
    const __m512d xpx = _mm512_cvtps_pd(xpxF);
    const __m512d xpy = _mm512_cvtps_pd(xpyF);

    // Distance: |trunc(v)| on the segment, else from X' to the source's P
    // (u < 0) or Q (u > 1, or NaN).
    const __mmask8 onSegment =
        _mm512_cmp_pd_mask(u, zero, _CMP_GE_OQ) & _mm512_cmp_pd_mask(u, one, _CMP_LE_OQ);
    // The distances stay unrounded here: |trunc(v)| is a float already, and
    // trunc(sqrt) differs from its float only from 2^24 up, far beyond the
    // table, where weights8 rounds it.
    __m512d dist = zero;
    if (onSegment != 0) dist = _mm512_abs_pd(_mm512_maskz_roundscale_pd(beside, vq, kTrunc));
    if (onSegment != 0xFF) {
        const __mmask8 atP = _mm512_cmp_pd_mask(u, zero, _CMP_LT_OQ);
        const __m512d ex = _mm512_sub_pd(_mm512_mask_blend_pd(atP, c.sQx, c.sPx), xpx);
        const __m512d ey = _mm512_sub_pd(_mm512_mask_blend_pd(atP, c.sQy, c.sPy), xpy);
        // No saturation needed: see the portable kernel.
        const __m512d sum = _mm512_add_pd(_mm512_roundscale_pd(_mm512_mul_pd(ex, ex), kTrunc),
                                          _mm512_roundscale_pd(_mm512_mul_pd(ey, ey), kTrunc));
        const __m512d off = _mm512_roundscale_pd(_mm512_sqrt_pd(sum), kTrunc);
        dist = _mm512_mask_blend_pd(onSegment, off, dist);
    }
    // NaN and everything from 2^31 - 1 up count as 2^31 - 1: the NaN operand
    // goes first, so the bound comes out.
    const __m256i d = _mm512_cvttpd_epi32(_mm512_min_pd(dist, _mm512_set1_pd(kIntMaxD)));
    const __m256 w = weights8(k, d, bound);
    const __m512d wd = _mm512_cvtps_pd(w);
    const __m512d Dx = _mm512_cvtps_pd(_mm256_sub_ps(xpxF, a.XF));
    const __m512d Dy = _mm512_cvtps_pd(_mm256_sub_ps(xpyF, YF));
    const __m512d newX = roundToFloat512(_mm512_add_pd(a.dsumX, _mm512_mul_pd(Dx, wd)));
    const __m512d newY = roundToFloat512(_mm512_add_pd(a.dsumY, _mm512_mul_pd(Dy, wd)));
    const __m256 newW = _mm256_add_ps(a.wsum, w);
    const __mmask8 isInf =
        _mm256_cmp_ps_mask(w, _mm256_set1_ps(std::numeric_limits<float>::infinity()), _CMP_EQ_OQ);
    if (isInf == 0) {
        a.dsumX = newX;
        a.dsumY = newY;
        a.wsum = newW;
        return;
    }
    // Infinite weights outweigh all others: they are counted apart.
    const __mmask8 finite = static_cast<__mmask8>(~isInf);
    a.dsumX = _mm512_mask_mov_pd(a.dsumX, finite, newX);
    a.dsumY = _mm512_mask_mov_pd(a.dsumY, finite, newY);
    a.wsum = _mm256_mask_mov_ps(a.wsum, finite, newW);
    a.infX = _mm512_mask_mov_pd(a.infX, isInf, roundToFloat512(_mm512_add_pd(a.infX, Dx)));
    a.infY = _mm512_mask_mov_pd(a.infY, isInf, roundToFloat512(_mm512_add_pd(a.infY, Dy)));
    a.infCount = _mm512_mask_add_pd(a.infCount, isInf, a.infCount, one);
}

// S of the eight points, stored as (x, y) pairs in the layout of souradnice.
ZELTRA_AVX512 inline void store512(const Lanes512& a, __m512d Y, souradnice* out) {
    const __m512d zero = _mm512_setzero_pd();
    const __mmask8 hasInf = _mm512_cmp_pd_mask(a.infCount, zero, _CMP_GT_OQ);
    const __m512d wsum = _mm512_cvtps_pd(a.wsum);
    const __mmask8 hasW = _mm512_cmp_pd_mask(wsum, zero, _CMP_NEQ_UQ);
    __m512d Sx = _mm512_mask_mov_pd(
        a.X, hasW, roundToFloat512(_mm512_add_pd(_mm512_div_pd(a.dsumX, wsum), a.X)));
    __m512d Sy = _mm512_mask_mov_pd(
        Y, hasW, roundToFloat512(_mm512_add_pd(_mm512_div_pd(a.dsumY, wsum), Y)));
    Sx = _mm512_mask_mov_pd(Sx, hasInf,
                            roundToFloat512(_mm512_add_pd(_mm512_div_pd(a.infX, a.infCount), a.X)));
    Sy = _mm512_mask_mov_pd(Sy, hasInf,
                            roundToFloat512(_mm512_add_pd(_mm512_div_pd(a.infY, a.infCount), Y)));
    const __m512d half = _mm512_set1_pd(0.5);
    const __m256 fx = _mm512_cvtpd_ps(_mm512_add_pd(Sx, half));
    const __m256 fy = _mm512_cvtpd_ps(_mm512_add_pd(Sy, half));
    const __m512i interleave =
        _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
    _mm512_storeu_ps(
        reinterpret_cast<float*>(out),
        _mm512_permutex2var_ps(_mm512_castps256_ps512(fx), interleave, _mm512_castps256_ps512(fy)));
}

ZELTRA_AVX512 inline Lanes512 startLanes(std::int32_t x0) {
    const __m512d zero = _mm512_setzero_pd();
    const __m512d X = _mm512_add_pd(_mm512_set1_pd(static_cast<double>(x0)),
                                    _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0));
    return {X, zero, zero, zero, zero, zero, _mm512_cvtpd_ps(X), _mm256_setzero_ps()};
}

// Points x0 .. x0 + 8 * G - 1 of row y.
template <int G>
ZELTRA_AVX512 void mapPointsAvx512(const PassPlan::PairK* ks, const RowK* rs, std::size_t n,
                                   std::int32_t x0, std::int32_t y, std::int32_t bound,
                                   souradnice* out) {
    const __m512d Y = _mm512_set1_pd(static_cast<double>(y));
    const __m256 YF = _mm256_set1_ps(static_cast<float>(y));
    Lanes512 a0 = startLanes(x0);
    Lanes512 a1 = startLanes(x0 + 8);
    for (std::size_t i = 0; i < n; ++i) {
        const PassPlan::PairK& k = ks[i];
        const RowK& r = rs[i];
        const Pair512 c{
            _mm512_set1_pd(k.lineA),  _mm512_set1_pd(r.by),   _mm512_set1_pd(k.lineC),
            _mm512_set1_pd(k.px),     _mm512_set1_pd(k.dxD),  _mm512_set1_pd(k.dyD),
            _mm512_set1_pd(r.cu),     _mm512_set1_pd(r.cpos), _mm512_set1_pd(k.lengthSq),
            _mm512_set1_pd(k.length), _mm512_set1_pd(k.sDx),  _mm512_set1_pd(k.sDy),
            _mm512_set1_pd(-k.sDx),   _mm512_set1_pd(k.sPx),  _mm512_set1_pd(k.sPy),
            _mm512_set1_pd(k.sQx),    _mm512_set1_pd(k.sQy),  _mm512_set1_pd(k.sLength)};
        addPair512(k, c, YF, bound, a0);
        if constexpr (G == 2) addPair512(k, c, YF, bound, a1);
    }
    store512(a0, Y, out + x0);
    if constexpr (G == 2) store512(a1, Y, out + x0 + 8);
}

ZELTRA_AVX512 void mapRowAvx512(const PassPlan::PairK* ks, const RowK* rs, std::size_t n,
                                std::int32_t width, std::int32_t y, std::int32_t bound,
                                souradnice* out) {
    std::int32_t x0 = 0;
    for (; x0 + 8 < width; x0 += 16) mapPointsAvx512<2>(ks, rs, n, x0, y, bound, out);
    if (x0 < width) mapPointsAvx512<1>(ks, rs, n, x0, y, bound, out);
}

#pragma GCC diagnostic pop
#undef ZELTRA_AVX512

}  // namespace

bool IsaAvailable(Isa isa) {
    if (isa == Isa::Avx2) return __builtin_cpu_supports("avx2");
    if (isa == Isa::Avx512)
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512vl");
    return true;
}

float PairWeight(float lengthP, float paramA, float paramB, std::int32_t d) {
    const float base = toFloat(double{lengthP} / (static_cast<double>(d) + double{paramA}));
    return toFloat(std::pow(double{base}, double{paramB}));
}

WeightTable::WeightTable(const RadaVektoru* pairs, std::int32_t width, std::int32_t height) {
    const double diagonal =
        std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
    bound_ =
        static_cast<std::int32_t>(std::min<double>(kMaxBound, std::ceil(diagonal) + kBoundMargin));
    std::size_t n = 0;
    for (const RadaVektoru* r = pairs; r != nullptr; r = r->Next) ++n;
    values_.resize(n * Stride());
    float* w = values_.data();
    for (const RadaVektoru* r = pairs; r != nullptr; r = r->Next)
        for (std::int32_t d = 0; d < bound_ + kWeightWindow; ++d)
            *w++ = PairWeight(r->LengthP, r->ParamA, r->ParamB, d);
}

class RowScratch {
public:
    std::vector<RowK> rows;
    // The fallback's private copy of the pairs (and frame vektors), whose
    // PerpX/PerpY WarpPoint may overwrite.
    std::vector<RadaVektoru> pairs;
    std::vector<Vektory> frames;
};

PassPlan::PassPlan(RadaVektoru* pairs, Pass pass, Vektory* frameVectors, const WeightTable& weights,
                   std::int32_t width, std::int32_t height, Isa isa)
    : list_(pairs),
      pass_(pass),
      frameVectors_(frameVectors),
      width_(width),
      isa_(isa),
      bound_(weights.Bound()) {
    if (isa_ == Isa::Best)
        isa_ = IsaAvailable(Isa::Avx512) ? Isa::Avx512
               : IsaAvailable(Isa::Avx2) ? Isa::Avx2
                                         : Isa::Portable;
    bool allTame = std::fabs(static_cast<double>(width)) <= kTameCoordinate &&
                   std::fabs(static_cast<double>(height)) <= kTameCoordinate;
    Vektory* frame = frameVectors;
    std::size_t index = 0;
    for (RadaVektoru* r = pairs; r != nullptr; r = r->Next, ++index) {
        const PassRoles roles = RolesOf(r, pass, frame);
        if (!roles.Usable()) continue;
        const vektor* destination = roles.destination;
        const vektor* source = roles.source;
        allTame = allTame && tame(*destination) && tame(*source);
        PairK k{};
        k.lineA = destination->LineA;
        k.lineB = destination->LineB;
        k.lineC = destination->LineC;
        k.px = destination->P.x;
        k.py = destination->P.y;
        k.dx = destination->Dx;
        k.dy = destination->Dy;
        k.dxD = destination->Dx;
        k.dyD = destination->Dy;
        k.lengthSq = destination->LengthSq;
        k.length = destination->Length;
        k.sDx = source->Dx;
        k.sDy = source->Dy;
        k.sPx = source->P.x;
        k.sPy = source->P.y;
        k.sQx = source->Q.x;
        k.sQy = source->Q.y;
        k.sLength = source->Length;
        k.table = weights.Of(index);
        k.lengthP = r->LengthP;
        k.paramA = r->ParamA;
        k.paramB = r->ParamB;
        pairs_.push_back(k);
    }
    fast_ = allTame;
}

PassPlan::~PassPlan() = default;

// The vector kernels write whole groups of 4 (AVX2) or 8 (AVX-512) points.
std::size_t PassPlan::RowStride() const { return static_cast<std::size_t>(width_) + 7; }

std::shared_ptr<RowScratch> PassPlan::MakeScratch() const {
    auto s = std::make_shared<RowScratch>();
    if (fast_) {
        s->rows.resize(pairs_.size());
        return s;
    }
    for (RadaVektoru* r = list_; r != nullptr; r = r->Next) s->pairs.push_back(*r);
    for (std::size_t i = 0; i + 1 < s->pairs.size(); ++i) s->pairs[i].Next = &s->pairs[i + 1];
    if (!s->pairs.empty()) s->pairs.back().Next = nullptr;
    for (Vektory* v = frameVectors_; v != nullptr; v = v->Next) s->frames.push_back(*v);
    for (std::size_t i = 0; i + 1 < s->frames.size(); ++i) s->frames[i].Next = &s->frames[i + 1];
    if (!s->frames.empty()) s->frames.back().Next = nullptr;
    return s;
}

void PassPlan::MapRow(std::int32_t y, RowScratch& scratch, souradnice* out) const {
    if (!fast_) {
        RadaVektoru* pairs = scratch.pairs.empty() ? nullptr : scratch.pairs.data();
        Vektory* frames = scratch.frames.empty() ? nullptr : scratch.frames.data();
        for (std::int32_t x = 0; x < width_; ++x)
            out[x] = WarpPoint(pairs, pass_,
                               souradnice(static_cast<float>(x), static_cast<float>(y)), frames);
        return;
    }
    rowConstants(pairs_, y, scratch.rows.data());
    if (isa_ == Isa::Avx512) {
        mapRowAvx512(pairs_.data(), scratch.rows.data(), pairs_.size(), width_, y, bound_, out);
        return;
    }
    if (isa_ == Isa::Avx2) {
        mapRowAvx2(pairs_.data(), scratch.rows.data(), pairs_.size(), width_, y, bound_, out);
        return;
    }
    for (std::int32_t x = 0; x < width_; ++x)
        out[x] = mapPoint(pairs_.data(), scratch.rows.data(), pairs_.size(), x, y, bound_);
}

void RunPlannedPass(const PassPlan& plan, std::int32_t height, int threads,
                    const std::function<void(std::int32_t y, const souradnice* S)>& usePoints,
                    const std::function<void(int percent)>& progress) {
    const int n = ResolveThreads(threads, height);
    std::vector<std::shared_ptr<RowScratch>> scratch;
    std::vector<std::vector<souradnice>> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        scratch.push_back(plan.MakeScratch());
        rows[static_cast<std::size_t>(i)].resize(plan.RowStride());
    }
    ForEachRow(
        height, n,
        [&](std::int32_t y, int worker) {
            const auto w = static_cast<std::size_t>(worker);
            plan.MapRow(y, *scratch[w], rows[w].data());
            usePoints(y, rows[w].data());
        },
        progress);
}

}  // namespace zeltra
