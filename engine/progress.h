#pragma once
// How a long run tells its caller how far it has come: a percentage per image
// row. A caller cancels a run by throwing from the callback; the exception
// comes out of the run unchanged.

#include <cstdint>
#include <functional>

namespace zeltra {

// Called after each row of a pass with the percentage of rows done (0..100).
using ProgressFn = std::function<void(int percent)>;

// The percentage shown after row y (0-based) of an image `height` rows high:
// trunc(y / (height - 1) * 100) in double. An image of one row shows 100.
int RowPercent(std::int32_t y, std::int32_t height);

}  // namespace zeltra
