#pragma once
// The row kernels behind PassPlan::MapRow: S of the points x = 0 .. width - 1
// of row y, from the plan's pair constants and the row's. One kernel per
// instruction set, each in a file of its own compiled with that set; all give
// WarpPoint's bits.
//
// The AVX2 and AVX-512 files call nothing inline from outside themselves (no
// std:: templates, no header functions) but their shared body, which has
// internal linkage in each (rowkernel_body.h): compiled with their
// instruction sets, an inline function's out-of-line copy could otherwise be
// the one the linker keeps for every caller, including machines without
// those instructions.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/cpuisa.h"
#include "engine/engineoptions.h"
#include "engine/pairlanes.h"
#include "engine/passplan.h"
#include "model/souradnice.h"

namespace zeltra {

// Per pair and row: the terms that depend on y only.
struct RowK {
    double by;    // LineB * y
    double cu;    // iy * Dx  (u's numerator without ix * Dx), never -0
    double cpos;  // iy * -Dx (v's numerator on the positive side without ix * Dy), never -0
    // Where P.x is a whole number, ix is x - P.x exactly and the numerators
    // are x * Dx + cuX and x * Dy + cposX (whole numbers below 2^48 in a fast
    // pass, so exact): cuX = cu - P.x * Dx, cposX = cpos - P.x * Dy, never
    // -0 (as cu and cpos are not).
    double cuX = 0;
    double cposX = 0;
    // Where the vector kernels look first for the weights of the next two
    // groups of points: starts of windows of the pair's table, from 0 to the
    // bound, guessed from the points before. Only guesses, checked for
    // every point, so they change no result (0 at a row's start).
    mutable std::int32_t window[2] = {0, 0};
};

class RowScratch {
public:
    std::vector<RowK> rows;
    PairLanes lanes;
    // The fallback's private copy of the pairs (and frame vektors), whose
    // PerpX/PerpY WarpPoint may overwrite.
    std::vector<RadaVektoru> pairs;
    std::vector<Vektory> frames;
};

// Distances from 2^31 - 1 up, and NaN, count as 2^31 - 1 (kFarDistance).
inline constexpr double kFarDistanceD = 2147483647.0;

// Every kernel takes n pair constants with their row constants, the row, and
// the weight tables' bound; it writes out[0 .. width - 1] and may write up to
// PassPlan::RowStride() entries.
void MapRowPortable(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t width,
                    std::int32_t y, std::int32_t bound, souradnice* out);
// The kernel for `isa`, which must be available (IsaAvailable); the vector
// kernels take the end-point root in double where `rootInDouble`.
void MapRowWith(Isa isa, const PassPlan::PairK* ks, const RowK* rs, std::size_t n,
                std::int32_t width, std::int32_t y, std::int32_t bound, souradnice* out,
                PairLanes& lanes, bool rootInDouble = RootInDouble());
// Only in builds with the x86 kernels; `lanes` is PairLanes::Reserve(n) (null
// for many pairs).
void MapRowAvx2(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t width,
                std::int32_t y, std::int32_t bound, souradnice* out, void* lanes,
                bool rootInDouble);
void MapRowAvx512(const PassPlan::PairK* ks, const RowK* rs, std::size_t n, std::int32_t width,
                  std::int32_t y, std::int32_t bound, souradnice* out, void* lanes,
                  bool rootInDouble);

}  // namespace zeltra
