/*
 * Computes one pair's weight: LengthP 10, A 1, d 4 and B 2 give base 2, weight 4.
 */
#include "engine/weighting.h"

#include <cmath>

namespace zeltra {

float PairWeight(float lengthP, float paramA, float paramB, std::int32_t d) {
    const float base =
        static_cast<float>(double{lengthP} / (static_cast<double>(d) + double{paramA}));
    return static_cast<float>(std::pow(double{base}, double{paramB}));
}

}  // namespace zeltra
