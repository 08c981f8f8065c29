#include "engine/weighttable.h"

#include <algorithm>
#include <cmath>

#include "engine/weighting.h"

namespace zeltra {

namespace {

// Weights are tabulated up to the image diagonal plus this margin; a table
// never grows past kMaxBound entries per pair.
constexpr std::int32_t kBoundMargin = 4;
constexpr std::int32_t kMaxBound = 1 << 15;

}  // namespace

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

}  // namespace zeltra
