#pragma once
// One pass of the fast field mapping: the same numbers as WarpPoint, to the
// byte, for a whole row of points at a time.
//
// What makes it fast, while every rounding stays where WarpPoint has it:
//  - the pairs' weights come from a WeightTable for the distances of the
//    image and are computed plainly beyond;
//  - per-pair constants are hoisted out of the pixel loop and per-row ones
//    out of the row; the vector kernels multiply by the reciprocals of the
//    pairs' divisors and correct the quotient to the division's bits;
//  - the integer dot products are formed in double, which is exact while the
//    coordinates are bounded (checked per pass; otherwise WarpPoint itself
//    runs, on a per-thread copy of the pairs);
//  - the vector kernels put many points through the double arithmetic at
//    once, read neighbours' weights from one window of the table instead of
//    gathering them, and leave out roundings that provably change nothing.
// Pairs that WarpPoint skips (zero extent) are left out of the plan.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engineoptions.h"
#include "engine/fieldmapping.h"
#include "engine/weighttable.h"
#include "model/radavektoru.h"
#include "model/souradnice.h"

namespace zeltra {

// Per-thread scratch of a pass: row constants, or a private copy of the
// pairs when the pass falls back to WarpPoint.
class RowScratch;

// Reads the pairs when built (and, on the fallback, copies them per thread);
// never writes them.
class PassPlan {
public:
    // `isa` is resolved by ResolveIsa: a kernel the machine lacks is never run.
    PassPlan(RadaVektoru* pairs, Pass pass, Vektory* frameVectors, const WeightTable& weights,
             std::int32_t width, std::int32_t height, Isa isa);
    ~PassPlan();
    PassPlan(const PassPlan&) = delete;
    PassPlan& operator=(const PassPlan&) = delete;

    // Whether the pass runs the fast kernel (rather than WarpPoint).
    bool Fast() const { return fast_; }
    // The kernel the pass runs when it is fast.
    Isa Kernel() const { return isa_; }
    std::size_t ActivePairs() const { return pairs_.size(); }

    // Scratch for one thread; each thread keeps its own.
    std::shared_ptr<RowScratch> MakeScratch() const;

    // S = WarpPoint(pass, (x, y)) for x = 0 .. width - 1, into out[x].
    // `out` has room for RowStride() points.
    void MapRow(std::int32_t y, RowScratch& scratch, souradnice* out) const;
    std::size_t RowStride() const;

    // A pair's constants for the pass, as doubles where the arithmetic
    // takes them as doubles.
    struct PairK {
        // destination
        double lineA, lineB, lineC;
        double px, py;
        bool wholePx;  // P.x is a whole number (see RowK)
        std::int32_t dx, dy;
        double dxD, dyD;
        double lengthSq, length;
        // source
        double sDx, sDy, sPx, sPy, sQx, sQy, sLength;
        // RN(1 / lengthSq), RN(1 / length), RN(1 / sLength), which the
        // vector kernels multiply by instead of dividing where `reciprocals`
        // (see PrepareReciprocals).
        double rLengthSq, rLength, rSLength;
        bool reciprocals;
        // weight
        const float* table;
        float lengthP, paramA, paramB;
    };

private:
    RadaVektoru* list_;
    Pass pass_;
    Vektory* frameVectors_;
    std::int32_t width_;
    bool fast_ = false;
    Isa isa_;
    std::int32_t bound_;
    std::vector<PairK> pairs_;
};

// Sets k's reciprocals from its divisors, and whether the kernels may use
// them: only where every divisor is a float from 1 to 2^48 (every length a
// usable pair of a fast pass has), the range in which the multiplication with
// its correction gives the division's bits (see rowkernel_body.h).
void PrepareReciprocals(PassPlan::PairK& k);

}  // namespace zeltra
