#pragma once
// How a long run tells its caller how far it has come: a percentage per image
// row. A caller cancels a run by throwing from the callback (Cancelled, the
// one way both front ends stop a run); the exception comes out of the run
// unchanged.

#include <cstdint>
#include <functional>

namespace zeltra {

// Thrown from a progress callback to stop a run. A morph job that passes it
// on sets framesDone to the frames complete on disk (or, without frame
// files, in the video) when it stopped. Not an std::exception, so that no
// generic handler on the way mistakes it for a failure.
struct Cancelled {
    std::int64_t framesDone = 0;
};

// Called after each row of a pass with the percentage of rows done (0..100).
using ProgressFn = std::function<void(int percent)>;

// The percentage shown after row y (0-based) of an image `height` rows high:
// trunc(y / (height - 1) * 100) in double. An image of one row shows 100.
int RowPercent(std::int32_t y, std::int32_t height);

}  // namespace zeltra
