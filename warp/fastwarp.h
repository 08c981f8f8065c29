#pragma once
// The fast field mapping: the same numbers as WarpPoint, to the byte, for a
// whole row of points at a time.
//
// What makes it fast, while every rounding stays where WarpPoint has it:
//  - a pair's weight depends on the point only through the integer distance
//    d, so w(d) is tabulated once per LengthP preparation for the small d of
//    the image (the same float operations, so the same value) and computed
//    plainly beyond;
//  - per-pair constants are hoisted out of the pixel loop and per-row ones
//    out of the row; divisions stay divisions;
//  - the integer dot products are formed in double, which is exact while the
//    coordinates are bounded (checked per pass; otherwise WarpPoint itself
//    runs, on a per-thread copy of the pairs);
//  - with AVX2 four pixels, with AVX-512 sixteen (two vectors of eight) go
//    through the double arithmetic at once; the AVX-512 kernel also reads
//    neighbours' weights from one window of the table instead of gathering
//    them, and leaves out roundings that provably change nothing.
// Pairs that WarpPoint skips (zero extent) are left out of the plan.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "project/radavektoru.h"
#include "project/souradnice.h"
#include "warp/fieldmapping.h"

namespace zeltra {

// The instruction set of the row kernel. Best picks what the machine offers.
enum class Isa { Best, Portable, Avx2, Avx512 };

// Whether this machine can run `isa` (Best and Portable always).
bool IsaAvailable(Isa isa);

// How a run spreads and computes its rows; the defaults are what the windows
// and the batch tool use.
struct EngineOptions {
    int threads = 0;  // 0: all cores
    Isa isa = Isa::Best;
};

// w(d) of every pair of a list for d below a bound, from the pairs' current
// LengthP, ParamA and ParamB. Serves every pass prepared by the same
// PrepareLengthP (the morph's frames share one).
class WeightTable {
public:
    // Bound: enough for every in-image distance of a width x height image.
    WeightTable(const RadaVektoru* pairs, std::int32_t width, std::int32_t height);

    std::int32_t Bound() const { return bound_; }
    // The table of the i-th pair of the list (in list order): entries 0 ..
    // Bound() + kWeightWindow - 1, so that a window of kWeightWindow entries
    // starting at any d <= Bound() can be loaded whole.
    const float* Of(std::size_t i) const { return values_.data() + i * Stride(); }

    static constexpr std::int32_t kWeightWindow = 16;

private:
    std::size_t Stride() const { return static_cast<std::size_t>(bound_ + kWeightWindow); }

    std::int32_t bound_ = 0;
    std::vector<float> values_;
};

// The weight WarpPoint gives a pair at distance d.
float PairWeight(float lengthP, float paramA, float paramB, std::int32_t d);

// Per-thread scratch of a pass: row constants, or a private copy of the
// pairs when the pass falls back to WarpPoint.
class RowScratch;

// One pass over an image: the pairs' roles, their hoisted constants and the
// kernel to use. Reads the pairs when built (and, on the fallback, copies
// them per thread); never writes them.
class PassPlan {
public:
    PassPlan(RadaVektoru* pairs, Pass pass, Vektory* frameVectors, const WeightTable& weights,
             std::int32_t width, std::int32_t height, Isa isa);
    ~PassPlan();
    PassPlan(const PassPlan&) = delete;
    PassPlan& operator=(const PassPlan&) = delete;

    // Whether the pass runs the fast kernel (rather than WarpPoint).
    bool Fast() const { return fast_; }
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
        std::int32_t dx, dy;
        double dxD, dyD;
        double lengthSq, length;
        // source
        double sDx, sDy, sPx, sPy, sQx, sQy, sLength;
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

// Maps every row of the plan's image (spread over `threads` threads, 0: all
// cores) and hands each row's points to usePoints(y, S) on the thread that
// mapped it; usePoints must write only what belongs to row y. Progress as
// ForEachRow: in row order, on the calling thread.
void RunPlannedPass(const PassPlan& plan, std::int32_t height, int threads,
                    const std::function<void(std::int32_t y, const souradnice* S)>& usePoints,
                    const std::function<void(int percent)>& progress);

}  // namespace zeltra
