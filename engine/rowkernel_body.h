#pragma once
// The body of the vector row kernels, written once over a small traits class
// per instruction set (Avx2Traits, Avx512Traits in the kernels' files), each
// of whose operations is one intrinsic (or two) of that set.
//
// Included only by rowkernel_avx2.cpp and rowkernel_avx512.cpp, and
// everything here sits in an anonymous namespace: each of those files gets
// its own copy with internal linkage, compiled with its own instruction set.
// A template or inline function with external linkage would instead be one
// entity across the program, and the linker could keep the AVX-512 copy for
// every caller (see rowkernel.h). For the same reason nothing here calls an
// inline function from elsewhere (no std:: templates): only intrinsics, the
// traits and the out-of-line PairWeight.
//
// Why the kernel gives WarpPoint's bits though it computes differently.
// All of it holds in a fast pass only, where every coordinate is within 2^22
// (PassPlan checks), so the integer extents Dx, Dy are at most 2^23 and the
// integer offsets ix, iy (points run up to 15 past the row's end) below 2^24.
//
//  1. Exact products fuse. a * b + c is rounded once by an fma and twice by a
//     multiply and an add; where a * b is exact in double the two agree.
//     Exact are: LineA * x (a float times an integer below 2^23), ix * Dx and
//     ix * Dy (integers below 2^47), x * Dx and x * Dy (below 2^46; their
//     sums with the row terms are the whole numerators of u and v, below
//     2^48), source Dx * u and Dy * u (an integer of at most 2^23 times a
//     float: at most 48 significant bits, and far from double's overflow and
//     underflow), and a displacement times its weight (two floats: 48 bits
//     at most, their product far from both as well).
//  2. Divisions by a pair's constants become multiplications. Each divisor b
//     (LengthSq, Length, source Length) is a float; PassPlan gives it
//     y = RN(1/b) where 1 <= b <= 2^48 (every length of a usable pair in a
//     fast pass) and keeps the division for any other pair. Then, for a
//     numerator a of at most 48 significant bits (the integer numerators of
//     u and v, below 2^48, and the source's perpendicular times v, an integer
//     of at most 2^23 times a float),
//         q = RN(a * y),  r = fma(-q, b, a),  q' = fma(r, y, q)  gives  q' = RN(a / b).
//     Why: with z = a / b in [2^e, 2^(e+1)), |y - 1/b| <= 2^-53 / b, so
//     |q - z| < 2^-52 z <= 2 ulp(z). r is exact: a - b q is a multiple of
//     the smaller of a's last bit and b's last bit times q's (q's at least
//     2^(e-53)), and at most 2 b ulp(z) in size: under 2^26 such units.
//     Then q + r y = z + (z - q)(b y - 1), off z by under 2 ulp(z) 2^-53.
//     A rounding boundary m (a midpoint between doubles, 54 bits) is never
//     z itself (m b would have at least 54 significant bits, a has 48) and
//     lies at least min(last bit of a, last bit of m b) / b from z, that is
//     at least ulp(z) 2^-26: the error cannot carry q + r y across one, so
//     it rounds as z does. (Checked against the division for 60 million
//     random numerators and divisors of these kinds: no difference.) The one
//     exception is a = -0, where q' is +0: the numerators of u and v are
//     never -0 (their row terms are never -0), and the perpendicular term's
//     sign of zero does not matter, see 4.
//  3. The distance from the source's end point is trunc(sqrt(n)) of the
//     integer sum n of the truncated squares. Below 2^24, n is exact in
//     float and trunc(sqrtf(n)) is already floor(sqrt(n)): for n not a
//     square, j^2 < n < (j + 1)^2 with j + 1 <= 2^12, sqrt(n) lies below
//     j + 1 by more than 1 / (2 (j + 1)) >= 2^-13, half the float spacing
//     below 2^12, so it rounds to a float below j + 1 (and not below j,
//     a float). Checked for every n below 2^24. From 2^24 up the root is
//     taken in double, as WarpPoint does, and so is every root on a CPU
//     whose double root is as fast (kDoubleRoot).
//     No truncation is needed before the conversion to an integer (which
//     truncates), nor of |v|: the bound 2^31 - 1 for far distances and NaN
//     comes out the same for x and trunc(x).
//  4. Only the sign of the side counts, and it needs no rounding to float:
//     every float is a whole multiple of 2^-149, so are LineA * x, LineB * y
//     (x, y whole), LineC and every double sum and rounding of them; a
//     nonzero side is thus at least 2^-149 in size, and its float has the
//     same sign. The side picks the signs of v and of both perpendiculars
//     together, so perp * v is the same on either side: v and perp are taken
//     as on the positive side (vq, source Dy and -Dx), and v as 0 beside no
//     side (on the line, or NaN), where v and perp are 0: the perpendicular
//     terms of that 0 are zeros too. The one difference is a zero of the
//     other sign (also from 2 when a is -0, or a zero divided without the
//     reciprocal), which can only turn a mapped coordinate of -0 into +0 or
//     back; Dx, Dy and the squares then come out the same, and so does
//     everything after them (the sums are never -0).
//  5. wsum, Dx and Dy are kept as floats: a float sum of two floats is the
//     double sum rounded to float (double has more than twice float's
//     precision, so rounding twice cannot differ from rounding once).
//  6. A double v that is 0 or of 2^-126 <= |v| < 2^127 (within float's
//     normal range) rounds to float as (v + C) - C with C = v's sign times
//     2^(e + 29), where 2^e <= |v| < 2^(e + 1): v + C lies between 2^(e + 29)
//     and 2^(e + 30) in size, where doubles are 2^(e - 23) apart, the
//     spacing of floats near v; so the sum is C plus v rounded to the
//     nearest such multiple, ties to the even one (C is an even multiple),
//     which is v's float (2^(e + 1) when it rounds up, a float too), and
//     the subtraction is exact. C is v's sign and exponent bits times 2^29;
//     for v = 0 it is 0 and v comes back. (Checked against the conversion
//     for 320 million such doubles, a quarter of them ties: no difference.)

#include <cstddef>
#include <cstdint>

#include "engine/passplan.h"
#include "engine/rowkernel.h"
#include "engine/weighting.h"

namespace zeltra {
namespace {

// A pair's constants, broadcast once per pair and shared by the groups.
template <class T>
struct PairV {
    using D = typename T::D;
    D lineA, by, lineC, px, dxD, dyD, cu, cpos, cuX, cposX, lengthSq, length;
    D sDx, sDy, negSDx, sPx, sPy, sQx, sQy, sLength;
    D rLengthSq, rLength, rSLength;
};

// Pair k's constants for row y (r).
template <class T>
__attribute__((always_inline)) inline PairV<T> broadcastPair(const PassPlan::PairK& k,
                                                             const RowK& r) {
    return PairV<T>{T::Set(k.lineA),     T::Set(r.by),      T::Set(k.lineC),    T::Set(k.px),
                    T::Set(k.dxD),       T::Set(k.dyD),     T::Set(r.cu),       T::Set(r.cpos),
                    T::Set(r.cuX),       T::Set(r.cposX),   T::Set(k.lengthSq), T::Set(k.length),
                    T::Set(k.sDx),       T::Set(k.sDy),     T::Set(-k.sDx),     T::Set(k.sPx),
                    T::Set(k.sPy),       T::Set(k.sQx),     T::Set(k.sQy),      T::Set(k.sLength),
                    T::Set(k.rLengthSq), T::Set(k.rLength), T::Set(k.rSLength)};
}

// The running sums of T::kLanes points.
template <class T>
struct LanesV {
    using D = typename T::D;
    using F = typename T::F;
    D X, dsumX, dsumY, infX, infY, infCount;
    F XF, wsum;
};

// RN(a / b), by the reciprocal y where the pair allows it (see 2 above).
template <class T>
__attribute__((always_inline)) inline typename T::D quotient(typename T::D a, typename T::D b,
                                                             typename T::D y, bool reciprocal) {
    if (!reciprocal) return T::Div(a, b);
    const typename T::D q = T::Mul(a, y);
    return T::MulAdd(T::NegMulAdd(q, b, a), y, q);
}

// RN(a / b) rounded to float, as the quotient above. With the reciprocal
// the divisor is from 1 to 2^48 and the numerator a whole number below
// 2^48, so the quotient is 0 or between 2^-48 and 2^48: within float's
// normal range, where T::RoundNormalToFloat gives the float without
// converting (see 6).
template <class T>
__attribute__((always_inline)) inline typename T::D quotientToFloat(typename T::D a,
                                                                    typename T::D b,
                                                                    typename T::D y,
                                                                    bool reciprocal) {
    if (!reciprocal) return T::RoundToFloat(T::Div(a, b));
    const typename T::D q = T::Mul(a, y);
    return T::RoundNormalToFloat(T::MulAdd(T::NegMulAdd(q, b, a), y, q));
}

// The weight windows for the two groups of points after those whose
// distances are `d`: two groups wide (2 L entries for L = T::kLanes, as
// Weights reads them), centred where their distances go on as those of d
// change from its first lane to its last (the groups' middles lie
// (L + 1) / 2 and (3 L + 1) / 2 points on from that last lane, so
// (L + 1) / (2 (L - 1)) and (3 L + 1) / (2 (L - 1)) of the change), within
// 0 .. bound. Only guesses, so the fractions are taken as multiples of 1/16
// (a shift, not a division).
template <class T>
__attribute__((always_inline)) inline void nextWindows(typename T::I d, std::int32_t bound,
                                                       std::int32_t* window) {
    constexpr std::int64_t L = T::kLanes;
    constexpr std::int64_t kNear = (16 * (L + 1) + (L - 1)) / (2 * (L - 1));
    constexpr std::int64_t kFar = (16 * (3 * L + 1) + (L - 1)) / (2 * (L - 1));
    std::int64_t first = 0;
    std::int64_t last = 0;
    T::FirstAndLast(d, first, last);
    const std::int64_t change = last - first;
    const std::int64_t starts[2] = {last + ((change * kNear) >> 4) - L,
                                    last + ((change * kFar) >> 4) - L};
    for (int g = 0; g < 2; ++g)
        window[g] = starts[g] < 0       ? 0
                    : starts[g] < bound ? static_cast<std::int32_t>(starts[g])
                                        : bound;
}

// One pair's contribution to T::kLanes points; gives their distances. The
// weights are looked for first in the table's window from `window` on; the
// end-point root is taken in double throughout where kDoubleRoot. Infinite
// weights are counted apart only where kCountInf (see mapPoints).
template <class T, bool kDoubleRoot, bool kCountInf>
__attribute__((always_inline)) inline typename T::I addPair(const PassPlan::PairK& k,
                                                            const PairV<T>& c, typename T::F YF,
                                                            std::int32_t bound, std::int32_t window,
                                                            LanesV<T>& a) {
    using D = typename T::D;
    using F = typename T::F;
    using M = typename T::M;
    const D zero = T::Zero();
    const D one = T::Set(1.0);
    const D side = T::Add(T::MulAdd(c.lineA, a.X, c.by), c.lineC);
    const M beside = T::NotEqual(side, zero);
    // The integer numerators of u and v, exact (see 1 and RowK).
    D up, vp;
    if (k.wholePx) {
        up = T::MulAdd(a.X, c.dxD, c.cuX);
        vp = T::MulAdd(a.X, c.dyD, c.cposX);
    } else {
        const D ix = T::Trunc(T::Sub(a.X, c.px));
        up = T::MulAdd(ix, c.dxD, c.cu);
        vp = T::MulAdd(ix, c.dyD, c.cpos);
    }
    const D u = quotientToFloat<T>(up, c.lengthSq, c.rLengthSq, k.reciprocals);
    // v as on the positive side, 0 beside no side; the perpendicular terms
    // from it are then 0 there too (see 4).
    const D vq = T::ZeroUnless(beside, quotientToFloat<T>(vp, c.length, c.rLength, k.reciprocals));
    const D perpX = quotient<T>(T::Mul(c.sDy, vq), c.sLength, c.rSLength, k.reciprocals);
    const D perpY = quotient<T>(T::Mul(c.negSDx, vq), c.sLength, c.rSLength, k.reciprocals);
    const F xpxF = T::ToFloat(T::Add(T::MulAdd(c.sDx, u, c.sPx), perpX));
    const F xpyF = T::ToFloat(T::Add(T::MulAdd(c.sDy, u, c.sPy), perpY));

    // Distance: |trunc(v)| on the segment, else from X' to the source's P
    // (u < 0) or Q (u > 1, or NaN), both untruncated (see 3).
    const M onSegment =
        T::And(T::template Compare<_CMP_GE_OQ>(u, zero), T::template Compare<_CMP_LE_OQ>(u, one));
    const int onBits = T::Bits(onSegment);
    D dist = T::Abs(vq);
    if (onBits != T::kAllBits) {
        const D xpx = T::FromFloat(xpxF);
        const D xpy = T::FromFloat(xpyF);
        const M atP = T::template Compare<_CMP_LT_OQ>(u, zero);
        const D ex = T::Sub(T::Select(atP, c.sPx, c.sQx), xpx);
        const D ey = T::Sub(T::Select(atP, c.sPy, c.sQy), xpy);
        // WarpPoint truncates the squares to 64-bit integers and saturates
        // them and their sum at 2^63 - 1. Below 2^62 the double sum of the
        // truncated squares is the integer sum rounded once, as there; from
        // 2^62 up the root is at least 2^31 and d is 2^31 - 1 either way.
        const D sum = T::Add(T::Trunc(T::Mul(ex, ex)), T::Trunc(T::Mul(ey, ey)));
        D off;
        if constexpr (kDoubleRoot) {
            off = T::Sqrt(sum);
        } else {
            const M small = T::template Compare<_CMP_LT_OQ>(sum, T::Set(16777216.0));  // 2^24
            off = T::Bits(T::Or(small, onSegment)) == T::kAllBits
                      ? T::FromFloat(T::SqrtF(T::ToFloat(sum)))
                      : T::Sqrt(sum);
        }
        dist = T::Select(onSegment, dist, off);
    }
    // NaN and everything from 2^31 - 1 up count as 2^31 - 1: the NaN operand
    // goes first, so the bound comes out.
    const typename T::I d = T::ToInt(T::Min(dist, T::Set(kFarDistanceD)));
    const F w = T::Weights(k, d, bound, window);
    const D wd = T::FromFloat(w);
    const D Dx = T::FromFloat(T::SubF(xpxF, a.XF));
    const D Dy = T::FromFloat(T::SubF(xpyF, YF));
    // Dx * w is exact (see 1); a NaN weight makes the sum NaN either way.
    const D newX = T::RoundToFloat(T::MulAdd(Dx, wd, a.dsumX));
    const D newY = T::RoundToFloat(T::MulAdd(Dy, wd, a.dsumY));
    const F newW = T::AddF(a.wsum, w);
    if constexpr (!kCountInf) {
        a.dsumX = newX;
        a.dsumY = newY;
        a.wsum = newW;
        return d;
    }
    const typename T::MF isInfF = T::IsInfinite(w);
    if (T::BitsF(isInfF) == 0) {
        a.dsumX = newX;
        a.dsumY = newY;
        a.wsum = newW;
        return d;
    }
    // Infinite weights outweigh all others: they are counted apart.
    const M isInf = T::Widen(isInfF);
    a.dsumX = T::Select(isInf, a.dsumX, newX);
    a.dsumY = T::Select(isInf, a.dsumY, newY);
    a.wsum = T::SelectF(isInfF, a.wsum, newW);
    a.infX = T::Select(isInf, T::RoundToFloat(T::Add(a.infX, Dx)), a.infX);
    a.infY = T::Select(isInf, T::RoundToFloat(T::Add(a.infY, Dy)), a.infY);
    a.infCount = T::Select(isInf, T::Add(a.infCount, one), a.infCount);
    return d;
}

// S of the points, one half added, stored as (x, y) pairs; infinite weights
// only where they were counted.
template <class T, bool kCountInf>
__attribute__((always_inline)) inline void storeLanes(const LanesV<T>& a, typename T::D Y,
                                                      souradnice* out) {
    using D = typename T::D;
    using M = typename T::M;
    const D zero = T::Zero();
    const D wsum = T::FromFloat(a.wsum);
    const M hasW = T::template Compare<_CMP_NEQ_UQ>(wsum, zero);
    const D X = a.X;
    D Sx = T::Select(hasW, T::RoundToFloat(T::Add(T::Div(a.dsumX, wsum), X)), X);
    D Sy = T::Select(hasW, T::RoundToFloat(T::Add(T::Div(a.dsumY, wsum), Y)), Y);
    if constexpr (kCountInf) {
        const M hasInf = T::template Compare<_CMP_GT_OQ>(a.infCount, zero);
        Sx = T::Select(hasInf, T::RoundToFloat(T::Add(T::Div(a.infX, a.infCount), X)), Sx);
        Sy = T::Select(hasInf, T::RoundToFloat(T::Add(T::Div(a.infY, a.infCount), Y)), Sy);
    }
    const D half = T::Set(0.5);
    T::StorePoints(T::ToFloat(T::Add(Sx, half)), T::ToFloat(T::Add(Sy, half)), out);
}

template <class T>
__attribute__((always_inline)) inline LanesV<T> startLanes(std::int32_t x0) {
    const typename T::D zero = T::Zero();
    const typename T::D X = T::Add(T::Set(static_cast<double>(x0)), T::Iota());
    return {X, zero, zero, zero, zero, zero, T::ToFloat(X), T::ZeroF()};
}

// One pair's contribution to G groups of points (a0, and a1 where G is 2).
template <class T, bool kDoubleRoot, int G, bool kCountInf>
__attribute__((always_inline)) inline void addPairToGroups(const PassPlan::PairK& k,
                                                           const PairV<T>& c, const RowK& r,
                                                           typename T::F YF, std::int32_t bound,
                                                           LanesV<T>& a0, LanesV<T>& a1) {
    // The windows come from the points just before these, so that their
    // loads need not wait for these distances (neighbours' distances differ
    // little); the next points' windows from the last of these.
    const typename T::I d0 = addPair<T, kDoubleRoot, kCountInf>(k, c, YF, bound, r.window[0], a0);
    if constexpr (G == 2)
        nextWindows<T>(addPair<T, kDoubleRoot, kCountInf>(k, c, YF, bound, r.window[1], a1), bound,
                       r.window);
    else
        nextWindows<T>(d0, bound, r.window);
}

// Points x0 .. x0 + G * T::kLanes - 1 of row y.
//
// Without kCountInf the loop leaves infinite weights out of its reckoning:
// they are rare (an A of 0 on a line, absurd parameters), and counting them
// costs every pair of every group a test and six registers. An infinite (or
// NaN) weight leaves the float weight sum of its lane infinite or NaN to the
// end (inf + x is inf or NaN, NaN + x is NaN), so a group whose sums are all
// finite met none and needed none of the counting; any other group is done
// again with it. (A sum of finite weights that overflows is done again too,
// and comes out as before: there is nothing to count.)
//
// The pairs' constants come from cs, broadcast for the row beforehand, or
// where cs is null (more pairs than PairLanes keeps) are broadcast here for
// every pass over the pairs.
template <class T, bool kDoubleRoot, int G, bool kFromLanes, bool kCountInf = false>
void mapPoints(const PassPlan::PairK* ks, const RowK* rs, const PairV<T>* cs, std::size_t n,
               std::int32_t x0, std::int32_t y, std::int32_t bound, souradnice* out) {
    const typename T::D Y = T::Set(static_cast<double>(y));
    const typename T::F YF = T::SetF(static_cast<float>(y));
    LanesV<T> a0 = startLanes<T>(x0);
    LanesV<T> a1 = startLanes<T>(x0 + T::kLanes);
    for (std::size_t i = 0; i < n; ++i) {
        if constexpr (kFromLanes)
            addPairToGroups<T, kDoubleRoot, G, kCountInf>(ks[i], cs[i], rs[i], YF, bound, a0, a1);
        else
            addPairToGroups<T, kDoubleRoot, G, kCountInf>(ks[i], broadcastPair<T>(ks[i], rs[i]),
                                                          rs[i], YF, bound, a0, a1);
    }
    if (kCountInf || T::NotFiniteBits(a0.wsum) == 0)
        storeLanes<T, kCountInf>(a0, Y, out + x0);
    else
        mapPoints<T, kDoubleRoot, 1, kFromLanes, true>(ks, rs, cs, n, x0, y, bound, out);
    if constexpr (G == 2) {
        if (kCountInf || T::NotFiniteBits(a1.wsum) == 0)
            storeLanes<T, kCountInf>(a1, Y, out + x0 + T::kLanes);
        else
            mapPoints<T, kDoubleRoot, 1, kFromLanes, true>(ks, rs, cs, n, x0 + T::kLanes, y, bound,
                                                           out);
    }
}

// The whole row: T::kGroups groups of points per pass over the pairs, one
// group at the end if need be. The pairs' constants are broadcast once for
// the row into `lanes` (PairLanes' room), or for every pass over the pairs
// where `lanes` is null.
template <class T, bool kDoubleRoot, bool kFromLanes>
void mapPointsOfRow(const PassPlan::PairK* ks, const RowK* rs, const PairV<T>* cs, std::size_t n,
                    std::int32_t width, std::int32_t y, std::int32_t bound, souradnice* out) {
    std::int32_t x0 = 0;
    if constexpr (T::kGroups == 2)
        for (; x0 + T::kLanes < width; x0 += 2 * T::kLanes)
            mapPoints<T, kDoubleRoot, 2, kFromLanes>(ks, rs, cs, n, x0, y, bound, out);
    for (; x0 < width; x0 += T::kLanes)
        mapPoints<T, kDoubleRoot, 1, kFromLanes>(ks, rs, cs, n, x0, y, bound, out);
}

template <class T, bool kDoubleRoot>
void mapRow(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t width,
            std::int32_t y, std::int32_t bound, souradnice* out, void* lanes) {
    static_assert(sizeof(PairV<T>) <= PairLanes::kPairLaneBytes);
    if (lanes == nullptr) {
        mapPointsOfRow<T, kDoubleRoot, false>(ks, rs, nullptr, n, width, y, bound, out);
        return;
    }
    PairV<T>* cs = static_cast<PairV<T>*>(lanes);
    for (std::size_t i = 0; i < n; ++i) cs[i] = broadcastPair<T>(ks[i], rs[i]);
    mapPointsOfRow<T, kDoubleRoot, true>(ks, rs, cs, n, width, y, bound, out);
}

// A kernel's entry: the row, with the end-point root in double where
// `rootInDouble`.
template <class T>
void mapRowOf(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t width,
              std::int32_t y, std::int32_t bound, souradnice* out, void* lanes, bool rootInDouble) {
    if (rootInDouble)
        mapRow<T, true>(ks, rs, n, width, y, bound, out, lanes);
    else
        mapRow<T, false>(ks, rs, n, width, y, bound, out, lanes);
}

}  // namespace
}  // namespace zeltra
