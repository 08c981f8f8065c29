// The AVX2 row kernel: the AVX-512 kernel's operations, four points per
// vector of doubles, G vectors per pass over the pairs. Compiled with -mavx2
// (and nothing that fuses or reorders floating-point operations); see
// rowkernel.h for what it must not call. Why each shortcut keeps WarpPoint's
// bits is said where the AVX-512 kernel takes it.

#include <immintrin.h>

#include "engine/rowkernel.h"
#include "engine/weighting.h"
#include "engine/x86kernels.h"

#if !ZELTRA_HAS_X86_KERNELS
#error "the x86 row kernels belong only in x86-64 builds with ZELTRA_X86_KERNELS"
#endif

namespace zeltra {

namespace {

constexpr int kTrunc = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;

// Keeps a double lane's value as the float it rounds to.
inline __m256d roundToFloat(__m256d v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }

// mask ? yes : no, lane by lane.
inline __m256d select(__m256d mask, __m256d yes, __m256d no) {
    return _mm256_blendv_pd(no, yes, mask);
}

// A pair's constants, broadcast once per pair and shared by the groups.
struct Pair256 {
    __m256d lineA, by, lineC, px, dxD, dyD, cu, cpos, lengthSq, length;
    __m256d sDx, sDy, negSDx, sPx, sPy, sQx, sQy, sLength;
};

// The running sums of four points; wsum, like Dx and Dy, as floats (a float
// sum of two floats is their double sum rounded to float).
struct Lanes256 {
    __m256d X, dsumX, dsumY, infX, infY, infCount;
    __m128 XF, wsum;
};

// The table weights of four distances. Neighbouring points lie at nearly the
// same distance, so usually all four fall into a window of eight entries
// around the first: one load and a permutation instead of a gather. Tables
// run kWeightWindow entries past their bound for this.
inline __m128 weights4(const PassPlan::PairK& k, __m128i d, std::int32_t bound) {
    static_assert(WeightTable::kWeightWindow >= 8, "a window is one vector of eight");
    const std::int32_t first = _mm_cvtsi128_si32(d);
    const std::int32_t low = first > 4 ? first - 4 : 0;
    const std::int32_t base = low < bound ? low : bound;
    const __m128i rel = _mm_sub_epi32(d, _mm_set1_epi32(base));
    // All of rel in 0 .. 7 (as unsigned numbers): nothing outside the low bits.
    if (_mm_testz_si128(rel, _mm_set1_epi32(~7)))
        return _mm256_castps256_ps128(
            _mm256_permutevar8x32_ps(_mm256_loadu_ps(k.table + base), _mm256_zextsi128_si256(rel)));
    const __m128i lastIndex = _mm_set1_epi32(bound - 1);
    __m128 w = _mm_i32gather_ps(k.table, _mm_min_epi32(d, lastIndex), 4);
    const int far = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(d, lastIndex)));
    if (far != 0) {
        // The distances as WarpPoint has them, rounded to float (which
        // changes only those from 2^24 up, all far).
        const __m256d rounded = roundToFloat(_mm256_cvtepi32_pd(d));
        d = _mm256_cvttpd_epi32(_mm256_min_pd(rounded, _mm256_set1_pd(kFarDistanceD)));
        alignas(16) std::int32_t dl[4];
        alignas(16) float wl[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(dl), d);
        _mm_store_ps(wl, w);
        for (int l = 0; l < 4; ++l)
            if ((far >> l) & 1) wl[l] = PairWeight(k.lengthP, k.paramA, k.paramB, dl[l]);
        w = _mm_load_ps(wl);
    }
    return w;
}

// One pair's contribution to four points.
__attribute__((always_inline)) inline void addPair256(const PassPlan::PairK& k, const Pair256& c,
                                                      __m128 YF, std::int32_t bound, Lanes256& a) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d signBit = _mm256_set1_pd(-0.0);
    // Only the sign of side counts; it needs no rounding to float.
    const __m256d side = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(c.lineA, a.X), c.by), c.lineC);
    const __m256d beside = _mm256_cmp_pd(side, zero, _CMP_NEQ_OQ);
    const __m256d ix = _mm256_round_pd(_mm256_sub_pd(a.X, c.px), kTrunc);
    const __m256d u =
        roundToFloat(_mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(ix, c.dxD), c.cu), c.lengthSq));
    // perp * v the same on either side: v and perp as on the positive side,
    // and 0 beside no side.
    const __m256d vp = _mm256_add_pd(_mm256_mul_pd(ix, c.dyD), c.cpos);
    const __m256d vq = roundToFloat(_mm256_div_pd(vp, c.length));
    const __m128 xpxF = _mm256_cvtpd_ps(
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(c.sDx, u), c.sPx),
                      _mm256_and_pd(beside, _mm256_div_pd(_mm256_mul_pd(c.sDy, vq), c.sLength))));
    const __m128 xpyF = _mm256_cvtpd_ps(_mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(c.sDy, u), c.sPy),
        _mm256_and_pd(beside, _mm256_div_pd(_mm256_mul_pd(c.negSDx, vq), c.sLength))));
    const __m256d xpx = _mm256_cvtps_pd(xpxF);
    const __m256d xpy = _mm256_cvtps_pd(xpyF);

    // Distance: |trunc(v)| on the segment, else from X' to the source's P
    // (u < 0) or Q (u > 1, or NaN); unrounded, as weights4 takes them.
    const __m256d onSegment =
        _mm256_and_pd(_mm256_cmp_pd(u, zero, _CMP_GE_OQ), _mm256_cmp_pd(u, one, _CMP_LE_OQ));
    const int onMask = _mm256_movemask_pd(onSegment);
    __m256d dist = zero;
    if (onMask != 0)
        dist = _mm256_andnot_pd(signBit, _mm256_round_pd(_mm256_and_pd(beside, vq), kTrunc));
    if (onMask != 0xF) {
        const __m256d atP = _mm256_cmp_pd(u, zero, _CMP_LT_OQ);
        const __m256d ex = _mm256_sub_pd(select(atP, c.sPx, c.sQx), xpx);
        const __m256d ey = _mm256_sub_pd(select(atP, c.sPy, c.sQy), xpy);
        // No saturation needed: see the portable kernel.
        const __m256d sum = _mm256_add_pd(_mm256_round_pd(_mm256_mul_pd(ex, ex), kTrunc),
                                          _mm256_round_pd(_mm256_mul_pd(ey, ey), kTrunc));
        const __m256d off = _mm256_round_pd(_mm256_sqrt_pd(sum), kTrunc);
        dist = select(onSegment, dist, off);
    }
    // NaN and everything from 2^31 - 1 up count as 2^31 - 1: the NaN operand
    // goes first, so the bound comes out.
    const __m128i d = _mm256_cvttpd_epi32(_mm256_min_pd(dist, _mm256_set1_pd(kFarDistanceD)));
    const __m128 w = weights4(k, d, bound);
    const __m256d wd = _mm256_cvtps_pd(w);
    const __m256d Dx = _mm256_cvtps_pd(_mm_sub_ps(xpxF, a.XF));
    const __m256d Dy = _mm256_cvtps_pd(_mm_sub_ps(xpyF, YF));
    const __m256d newX = roundToFloat(_mm256_add_pd(a.dsumX, _mm256_mul_pd(Dx, wd)));
    const __m256d newY = roundToFloat(_mm256_add_pd(a.dsumY, _mm256_mul_pd(Dy, wd)));
    const __m128 newW = _mm_add_ps(a.wsum, w);
    const __m128 isInfF = _mm_cmpeq_ps(w, _mm_set1_ps(__builtin_huge_valf()));
    if (_mm_movemask_ps(isInfF) == 0) {
        a.dsumX = newX;
        a.dsumY = newY;
        a.wsum = newW;
        return;
    }
    // Infinite weights outweigh all others: they are counted apart.
    const __m256d isInf = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(isInfF)));
    a.dsumX = select(isInf, a.dsumX, newX);
    a.dsumY = select(isInf, a.dsumY, newY);
    a.wsum = _mm_blendv_ps(newW, a.wsum, isInfF);
    a.infX = select(isInf, roundToFloat(_mm256_add_pd(a.infX, Dx)), a.infX);
    a.infY = select(isInf, roundToFloat(_mm256_add_pd(a.infY, Dy)), a.infY);
    a.infCount = _mm256_add_pd(a.infCount, _mm256_and_pd(isInf, one));
}

// S of the four points, stored as (x, y) pairs in the layout of souradnice.
inline void store256(const Lanes256& a, __m256d Y, souradnice* out) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d hasInf = _mm256_cmp_pd(a.infCount, zero, _CMP_GT_OQ);
    const __m256d wsum = _mm256_cvtps_pd(a.wsum);
    const __m256d hasW = _mm256_cmp_pd(wsum, zero, _CMP_NEQ_UQ);
    const __m256d X = a.X;
    __m256d Sx = select(hasW, roundToFloat(_mm256_add_pd(_mm256_div_pd(a.dsumX, wsum), X)), X);
    __m256d Sy = select(hasW, roundToFloat(_mm256_add_pd(_mm256_div_pd(a.dsumY, wsum), Y)), Y);
    Sx = select(hasInf, roundToFloat(_mm256_add_pd(_mm256_div_pd(a.infX, a.infCount), X)), Sx);
    Sy = select(hasInf, roundToFloat(_mm256_add_pd(_mm256_div_pd(a.infY, a.infCount), Y)), Sy);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m128 fx = _mm256_cvtpd_ps(_mm256_add_pd(Sx, half));
    const __m128 fy = _mm256_cvtpd_ps(_mm256_add_pd(Sy, half));
    // (x0, y0, x1, y1) and (x2, y2, x3, y3): the layout of souradnice.
    float* dst = reinterpret_cast<float*>(out);
    _mm_storeu_ps(dst, _mm_unpacklo_ps(fx, fy));
    _mm_storeu_ps(dst + 4, _mm_unpackhi_ps(fx, fy));
}

inline Lanes256 startLanes(std::int32_t x0) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d X =
        _mm256_add_pd(_mm256_set1_pd(static_cast<double>(x0)), _mm256_set_pd(3.0, 2.0, 1.0, 0.0));
    return {X, zero, zero, zero, zero, zero, _mm256_cvtpd_ps(X), _mm_setzero_ps()};
}

// Points x0 .. x0 + 4 * G - 1 of row y.
template <int G>
void mapPointsAvx2(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t x0,
                   std::int32_t y, std::int32_t bound, souradnice* out) {
    const __m256d Y = _mm256_set1_pd(static_cast<double>(y));
    const __m128 YF = _mm_set1_ps(static_cast<float>(y));
    Lanes256 a0 = startLanes(x0);
    Lanes256 a1 = startLanes(x0 + 4);
    for (std::size_t i = 0; i < n; ++i) {
        const PassPlan::PairK& k = ks[i];
        const RowK& r = rs[i];
        const Pair256 c{
            _mm256_set1_pd(k.lineA),  _mm256_set1_pd(r.by),   _mm256_set1_pd(k.lineC),
            _mm256_set1_pd(k.px),     _mm256_set1_pd(k.dxD),  _mm256_set1_pd(k.dyD),
            _mm256_set1_pd(r.cu),     _mm256_set1_pd(r.cpos), _mm256_set1_pd(k.lengthSq),
            _mm256_set1_pd(k.length), _mm256_set1_pd(k.sDx),  _mm256_set1_pd(k.sDy),
            _mm256_set1_pd(-k.sDx),   _mm256_set1_pd(k.sPx),  _mm256_set1_pd(k.sPy),
            _mm256_set1_pd(k.sQx),    _mm256_set1_pd(k.sQy),  _mm256_set1_pd(k.sLength)};
        addPair256(k, c, YF, bound, a0);
        if constexpr (G == 2) addPair256(k, c, YF, bound, a1);
    }
    store256(a0, Y, out + x0);
    if constexpr (G == 2) store256(a1, Y, out + x0 + 4);
}

}  // namespace

void MapRowAvx2(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t width,
                std::int32_t y, std::int32_t bound, souradnice* out) {
    std::int32_t x0 = 0;
    for (; x0 + 4 < width; x0 += 8) mapPointsAvx2<2>(ks, rs, n, x0, y, bound, out);
    if (x0 < width) mapPointsAvx2<1>(ks, rs, n, x0, y, bound, out);
}

}  // namespace zeltra
