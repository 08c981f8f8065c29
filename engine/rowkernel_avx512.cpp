// The AVX-512 row kernel: the vector kernel body (rowkernel_body.h) over
// eight doubles per vector, sixteen points per pass over the pairs. Masks
// replace the blends; a lane's value is the same either way. Compiled with
// -mavx512f -mavx512dq -mavx512vl -mfma (and nothing that fuses or reorders
// floating-point operations by itself); see rowkernel_body.h for what it
// must not call.

#include <immintrin.h>

#include "engine/x86kernels.h"

#if !ZELTRA_HAS_X86_KERNELS
#error "the x86 row kernels belong only in x86-64 builds with ZELTRA_X86_KERNELS"
#endif

#include "engine/rowkernel_body.h"

namespace zeltra {

namespace {

struct Avx512Traits {
    static constexpr int kLanes = 8;
    static constexpr int kGroups = 2;
    static constexpr int kAllBits = 0xFF;
    using D = __m512d;
    using F = __m256;
    using I = __m256i;
    using M = __mmask8;
    using MF = __mmask8;

    static D Zero() { return _mm512_setzero_pd(); }
    static D Set(double v) { return _mm512_set1_pd(v); }
    static D Iota() { return _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0); }
    static D Add(D a, D b) { return _mm512_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm512_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm512_mul_pd(a, b); }
    static D Div(D a, D b) { return _mm512_div_pd(a, b); }
    // a * b + c and c - a * b, rounded once.
    static D MulAdd(D a, D b, D c) { return _mm512_fmadd_pd(a, b, c); }
    static D NegMulAdd(D a, D b, D c) { return _mm512_fnmadd_pd(a, b, c); }
    static D Trunc(D v) { return _mm512_roundscale_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    static D Sqrt(D v) { return _mm512_sqrt_pd(v); }
    static D Abs(D v) { return _mm512_abs_pd(v); }
    // The NaN operand first gives b.
    static D Min(D a, D b) { return _mm512_min_pd(a, b); }
    static F ToFloat(D v) { return _mm512_cvtpd_ps(v); }
    static D FromFloat(F v) { return _mm512_cvtps_pd(v); }
    // Keeps a lane's value as the float it rounds to.
    static D RoundToFloat(D v) { return FromFloat(ToFloat(v)); }
    // v rounded to float, for v = 0 or 2^-126 <= |v| < 2^127 only: by
    // additions instead of conversions (see 6 in rowkernel_body.h).
    static D RoundNormalToFloat(D v) {
        const D signAndExponent = _mm512_castsi512_pd(_mm512_and_si512(
            _mm512_castpd_si512(v), _mm512_set1_epi64(static_cast<long long>(0xFFF0000000000000))));
        const D c = _mm512_mul_pd(signAndExponent, _mm512_set1_pd(536870912.0));  // 2^29
        return _mm512_sub_pd(_mm512_add_pd(v, c), c);
    }
    static I ToInt(D v) { return _mm512_cvttpd_epi32(v); }

    template <int kPredicate>
    static M Compare(D a, D b) {
        return _mm512_cmp_pd_mask(a, b, kPredicate);
    }
    static M NotEqual(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_OQ); }
    static M And(M a, M b) { return a & b; }
    static M Or(M a, M b) { return a | b; }
    static int Bits(M m) { return m; }
    // m ? yes : no, lane by lane.
    static D Select(M m, D yes, D no) { return _mm512_mask_blend_pd(m, no, yes); }
    static D ZeroUnless(M m, D v) { return _mm512_maskz_mov_pd(m, v); }

    static F ZeroF() { return _mm256_setzero_ps(); }
    static F SetF(float v) { return _mm256_set1_ps(v); }
    static F AddF(F a, F b) { return _mm256_add_ps(a, b); }
    static F SubF(F a, F b) { return _mm256_sub_ps(a, b); }
    static F SqrtF(F v) { return _mm256_sqrt_ps(v); }
    static MF IsInfinite(F w) {
        return _mm256_cmp_ps_mask(w, _mm256_set1_ps(__builtin_huge_valf()), _CMP_EQ_OQ);
    }
    static int BitsF(MF m) { return m; }
    // The lanes of w that are infinite or NaN (quiet, signalling, +inf, -inf).
    static int NotFiniteBits(F w) { return _mm256_fpclass_ps_mask(w, 0x99); }
    static M Widen(MF m) { return m; }
    static F SelectF(MF m, F yes, F no) { return _mm256_mask_blend_ps(m, no, yes); }

    // The table weights of eight distances. Neighbouring points lie at
    // nearly the same distance, so usually all eight fall into the window of
    // 16 entries from `window` (guessed from the points before), else into
    // one around the first: two loads and a permutation instead of a
    // gather. Tables run kWeightWindow entries past their bound for this.
    static F Weights(const PassPlan::PairK& k, I d, std::int32_t bound, std::int32_t window) {
        static_assert(WeightTable::kWeightWindow >= 16, "a window is two vectors of eight");
        const __m256i guessed = _mm256_sub_epi32(d, _mm256_set1_epi32(window));
        if (_mm256_cmpge_epu32_mask(guessed, _mm256_set1_epi32(16)) == 0)
            return _mm256_permutex2var_ps(_mm256_loadu_ps(k.table + window), guessed,
                                          _mm256_loadu_ps(k.table + window + 8));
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
            const __m512d rounded = RoundToFloat(_mm512_cvtepi32_pd(d));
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

    // The distances of the first and the last lane.
    static void FirstAndLast(I d, std::int64_t& first, std::int64_t& last) {
        first = _mm256_cvtsi256_si32(d);
        last = _mm256_extract_epi32(d, 7);
    }

    // Eight points' x and y, stored as (x, y) pairs in the layout of
    // souradnice.
    static void StorePoints(F fx, F fy, souradnice* out) {
        const __m512i interleave =
            _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
        _mm512_storeu_ps(reinterpret_cast<float*>(out),
                         _mm512_permutex2var_ps(_mm512_castps256_ps512(fx), interleave,
                                                _mm512_castps256_ps512(fy)));
    }
};

}  // namespace

void MapRowAvx512(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t width,
                  std::int32_t y, std::int32_t bound, souradnice* out, void* lanes,
                  bool rootInDouble) {
    mapRowOf<Avx512Traits>(ks, rs, n, width, y, bound, out, lanes, rootInDouble);
}

}  // namespace zeltra
