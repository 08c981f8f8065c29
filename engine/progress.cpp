#include "engine/progress.h"

#include "model/vektor.h"

namespace zeltra {

int RowPercent(std::int32_t y, std::int32_t height) {
    // With a single row there is nothing to divide by: that row is all of it.
    if (height <= 1) return 100;
    const double p = static_cast<double>(y) / static_cast<double>(height - 1) * 100.0;
    return truncToInt(p);
}

}  // namespace zeltra
