#pragma once
// A pair's weight depends on a point only through the whole-pixel distance d,
// so w(d) is tabulated once per LengthP preparation for the distances an image
// can have (the same float operations as PairWeight, so the same values).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/radavektoru.h"

namespace zeltra {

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

}  // namespace zeltra
