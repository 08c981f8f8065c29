// The AVX-512 row kernel: the AVX2 kernel's operations, eight points per
// vector, two vectors per pass over the pairs (measured no faster than one:
// the out-of-order core already overlaps the pairs' long division chains).
// Masks replace the blends; a lane's value is the same either way. Compiled
// with -mavx512f -mavx512dq -mavx512vl (and nothing that fuses or reorders
// floating-point operations); see rowkernel.h for what it must not call.

#include <immintrin.h>

#include "engine/rowkernel.h"
#include "engine/weighting.h"
#include "engine/x86kernels.h"

#if !ZELTRA_HAS_X86_KERNELS
#error "the x86 row kernels belong only in x86-64 builds with ZELTRA_X86_KERNELS"
#endif

namespace zeltra {

namespace {

inline __m512d roundToFloat512(__m512d v) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(v)); }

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
inline __m256 weights8(const PassPlan::PairK& k, __m256i d, std::int32_t bound) {
    // d: the unrounded distances (see addPair512).
    static_assert(WeightTable::kWeightWindow == 16, "the window is two vectors of eight");
    const std::int32_t first = _mm256_cvtsi256_si32(d);
    const std::int32_t low = first > 8 ? first - 8 : 0;
    const std::int32_t base = low < bound ? low : bound;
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
        d = _mm512_cvttpd_epi32(_mm512_min_pd(rounded, _mm512_set1_pd(kFarDistanceD)));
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
__attribute__((always_inline)) inline void addPair512(const PassPlan::PairK& k, const Pair512& c,
                                                      __m256 YF, std::int32_t bound, Lanes512& a) {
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
    const __m256i d = _mm512_cvttpd_epi32(_mm512_min_pd(dist, _mm512_set1_pd(kFarDistanceD)));
    const __m256 w = weights8(k, d, bound);
    const __m512d wd = _mm512_cvtps_pd(w);
    const __m512d Dx = _mm512_cvtps_pd(_mm256_sub_ps(xpxF, a.XF));
    const __m512d Dy = _mm512_cvtps_pd(_mm256_sub_ps(xpyF, YF));
    const __m512d newX = roundToFloat512(_mm512_add_pd(a.dsumX, _mm512_mul_pd(Dx, wd)));
    const __m512d newY = roundToFloat512(_mm512_add_pd(a.dsumY, _mm512_mul_pd(Dy, wd)));
    const __m256 newW = _mm256_add_ps(a.wsum, w);
    const __mmask8 isInf = _mm256_cmp_ps_mask(w, _mm256_set1_ps(__builtin_huge_valf()), _CMP_EQ_OQ);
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
inline void store512(const Lanes512& a, __m512d Y, souradnice* out) {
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

inline Lanes512 startLanes(std::int32_t x0) {
    const __m512d zero = _mm512_setzero_pd();
    const __m512d X = _mm512_add_pd(_mm512_set1_pd(static_cast<double>(x0)),
                                    _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0));
    return {X, zero, zero, zero, zero, zero, _mm512_cvtpd_ps(X), _mm256_setzero_ps()};
}

// Points x0 .. x0 + 8 * G - 1 of row y.
template <int G>
void mapPointsAvx512(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t x0,
                     std::int32_t y, std::int32_t bound, souradnice* out) {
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

}  // namespace

void MapRowAvx512(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t width,
                  std::int32_t y, std::int32_t bound, souradnice* out) {
    std::int32_t x0 = 0;
    for (; x0 + 8 < width; x0 += 16) mapPointsAvx512<2>(ks, rs, n, x0, y, bound, out);
    if (x0 < width) mapPointsAvx512<1>(ks, rs, n, x0, y, bound, out);
}

}  // namespace zeltra
