// The AVX2 row kernel: the portable kernel's operations, four points per
// vector of doubles. Compiled with -mavx2 (and nothing that fuses or reorders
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

// Keeps a double lane's value as the float it rounds to.
inline __m256d roundToFloat(__m256d v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }

inline __m256d select(__m256d mask, __m256d yes, __m256d no) {
    return _mm256_blendv_pd(no, yes, mask);
}

}  // namespace

void MapRowAvx2(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t width,
                std::int32_t y, std::int32_t bound, souradnice* out) {
    constexpr int kTrunc = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d intMax = _mm256_set1_pd(kFarDistanceD);
    const __m256d inf = _mm256_set1_pd(__builtin_inf());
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

}  // namespace zeltra
