#include "model/vektor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zeltra {
std::int32_t truncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
}  // namespace zeltra

vektor::vektor(souradnice p, souradnice q) : P(p), Q(q) { UpdateGeometry(); }

std::int64_t vektor::extentSq() const {
    // Each square is at most 2^62; with both extents at the 32-bit minimum the
    // sum is 2^63, one past the 64-bit range, so it is summed unsigned and
    // clamped.
    const std::uint64_t s = static_cast<std::uint64_t>(std::int64_t{Dx} * Dx) +
                            static_cast<std::uint64_t>(std::int64_t{Dy} * Dy);
    constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(s > kMax ? kMax : s);
}

void vektor::UpdateGeometry() {
    LineA = static_cast<float>(double{Q.y} - double{P.y});
    LineB = static_cast<float>(double{P.x} - double{Q.x});
    LineC = static_cast<float>(-(double{LineA} * double{P.x}) - double{LineB} * double{P.y});
    Dx = zeltra::truncToInt(double{Q.x} - double{P.x});
    Dy = zeltra::truncToInt(double{Q.y} - double{P.y});
    PerpX = Dy;
    // -INT_MIN does not exist; the clamp keeps the negation defined.
    PerpY = Dx == std::numeric_limits<std::int32_t>::min()
                ? std::numeric_limits<std::int32_t>::max()
                : -Dx;
    // Real images keep the sum far inside 32 bits; it is formed in 64 bits so
    // that absurd coordinates from a file stay defined.
    const std::int64_t s = extentSq();
    Length = static_cast<float>(std::sqrt(static_cast<double>(s)));
    LengthSq = static_cast<float>(s < 0 ? -s : s);
}
