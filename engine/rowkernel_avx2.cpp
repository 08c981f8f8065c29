// The AVX2 row kernel: the vector kernel body (rowkernel_body.h) over four
// doubles per vector, eight points per pass over the pairs; masks are
// vectors of all-ones or all-zero lanes. Compiled with -mavx2 -mfma (and
// nothing that fuses or reorders floating-point operations by itself); see
// rowkernel_body.h for what it must not call.

#include <immintrin.h>

#include "engine/x86kernels.h"

#if !ZELTRA_HAS_X86_KERNELS
#error "the x86 row kernels belong only in x86-64 builds with ZELTRA_X86_KERNELS"
#endif

#include "engine/rowkernel_body.h"

namespace zeltra {

namespace {

struct Avx2Traits {
    static constexpr int kLanes = 4;
    static constexpr int kGroups = 2;
    static constexpr int kAllBits = 0xF;
    using D = __m256d;
    using F = __m128;
    using I = __m128i;
    using M = __m256d;
    using MF = __m128;

    static D Zero() { return _mm256_setzero_pd(); }
    static D Set(double v) { return _mm256_set1_pd(v); }
    static D Iota() { return _mm256_set_pd(3.0, 2.0, 1.0, 0.0); }
    static D Add(D a, D b) { return _mm256_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
    static D Div(D a, D b) { return _mm256_div_pd(a, b); }
    // a * b + c and c - a * b, rounded once.
    static D MulAdd(D a, D b, D c) { return _mm256_fmadd_pd(a, b, c); }
    static D NegMulAdd(D a, D b, D c) { return _mm256_fnmadd_pd(a, b, c); }
    static D Trunc(D v) { return _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    static D Sqrt(D v) { return _mm256_sqrt_pd(v); }
    static D Abs(D v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
    // The NaN operand first gives b.
    static D Min(D a, D b) { return _mm256_min_pd(a, b); }
    static F ToFloat(D v) { return _mm256_cvtpd_ps(v); }
    static D FromFloat(F v) { return _mm256_cvtps_pd(v); }
    // Keeps a lane's value as the float it rounds to.
    static D RoundToFloat(D v) { return FromFloat(ToFloat(v)); }
    // v rounded to float, for v = 0 or 2^-126 <= |v| < 2^127 only: by
    // additions instead of conversions (see 6 in rowkernel_body.h).
    static D RoundNormalToFloat(D v) {
        const D signAndExponent = _mm256_and_pd(
            v, _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(0xFFF0000000000000))));
        const D c = _mm256_mul_pd(signAndExponent, _mm256_set1_pd(536870912.0));  // 2^29
        return _mm256_sub_pd(_mm256_add_pd(v, c), c);
    }
    static I ToInt(D v) { return _mm256_cvttpd_epi32(v); }

    template <int kPredicate>
    static M Compare(D a, D b) {
        return _mm256_cmp_pd(a, b, kPredicate);
    }
    static M NotEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_OQ); }
    static M And(M a, M b) { return _mm256_and_pd(a, b); }
    static M Or(M a, M b) { return _mm256_or_pd(a, b); }
    static int Bits(M m) { return _mm256_movemask_pd(m); }
    // m ? yes : no, lane by lane.
    static D Select(M m, D yes, D no) { return _mm256_blendv_pd(no, yes, m); }
    static D ZeroUnless(M m, D v) { return _mm256_and_pd(m, v); }

    static F ZeroF() { return _mm_setzero_ps(); }
    static F SetF(float v) { return _mm_set1_ps(v); }
    static F AddF(F a, F b) { return _mm_add_ps(a, b); }
    static F SubF(F a, F b) { return _mm_sub_ps(a, b); }
    static F SqrtF(F v) { return _mm_sqrt_ps(v); }
    static MF IsInfinite(F w) { return _mm_cmpeq_ps(w, _mm_set1_ps(__builtin_huge_valf())); }
    static int BitsF(MF m) { return _mm_movemask_ps(m); }
    // The lanes of w that are infinite or NaN.
    static int NotFiniteBits(F w) {
        return _mm_movemask_ps(_mm_cmp_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), w),
                                          _mm_set1_ps(__builtin_huge_valf()), _CMP_NLT_UQ));
    }
    static M Widen(MF m) { return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(m))); }
    static F SelectF(MF m, F yes, F no) { return _mm_blendv_ps(no, yes, m); }

    // The table weights of four distances. Neighbouring points lie at nearly
    // the same distance, so usually all four fall into the window of eight
    // entries from `window` (guessed from the points before), else into one
    // around the first: one load and a permutation instead of a gather.
    // Tables run kWeightWindow entries past their bound for this.
    static F Weights(const PassPlan::PairK& k, I d, std::int32_t bound, std::int32_t window) {
        static_assert(WeightTable::kWeightWindow >= 8, "a window is one vector of eight");
        const __m128i guessed = _mm_sub_epi32(d, _mm_set1_epi32(window));
        // All of guessed in 0 .. 7 (as unsigned numbers): nothing outside the low bits.
        if (_mm_testz_si128(guessed, _mm_set1_epi32(~7)))
            return _mm256_castps256_ps128(_mm256_permutevar8x32_ps(
                _mm256_loadu_ps(k.table + window), _mm256_zextsi128_si256(guessed)));
        const std::int32_t first = _mm_cvtsi128_si32(d);
        const std::int32_t low = first > 4 ? first - 4 : 0;
        const std::int32_t base = low < bound ? low : bound;
        const __m128i rel = _mm_sub_epi32(d, _mm_set1_epi32(base));
        // All of rel in 0 .. 7 (as unsigned numbers): nothing outside the low bits.
        if (_mm_testz_si128(rel, _mm_set1_epi32(~7)))
            return _mm256_castps256_ps128(_mm256_permutevar8x32_ps(_mm256_loadu_ps(k.table + base),
                                                                   _mm256_zextsi128_si256(rel)));
        const __m128i lastIndex = _mm_set1_epi32(bound - 1);
        __m128 w = _mm_i32gather_ps(k.table, _mm_min_epi32(d, lastIndex), 4);
        const int far = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(d, lastIndex)));
        if (far != 0) {
            // The distances as WarpPoint has them, rounded to float (which
            // changes only those from 2^24 up, all far).
            const __m256d rounded = RoundToFloat(_mm256_cvtepi32_pd(d));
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

    // The distances of the first and the last lane.
    static void FirstAndLast(I d, std::int64_t& first, std::int64_t& last) {
        first = _mm_cvtsi128_si32(d);
        last = _mm_extract_epi32(d, 3);
    }

    // Four points' x and y, stored as (x0, y0, x1, y1) and (x2, y2, x3, y3):
    // the layout of souradnice.
    static void StorePoints(F fx, F fy, souradnice* out) {
        float* dst = reinterpret_cast<float*>(out);
        _mm_storeu_ps(dst, _mm_unpacklo_ps(fx, fy));
        _mm_storeu_ps(dst + 4, _mm_unpackhi_ps(fx, fy));
    }
};

}  // namespace

void MapRowAvx2(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t width,
                std::int32_t y, std::int32_t bound, souradnice* out, void* lanes,
                bool rootInDouble) {
    mapRowOf<Avx2Traits>(ks, rs, n, width, y, bound, out, lanes, rootInDouble);
}

}  // namespace zeltra
