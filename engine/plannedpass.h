#pragma once
// Running a planned pass over a whole image, its rows spread over threads.

#include <cstdint>
#include <functional>

#include "engine/passplan.h"
#include "engine/progress.h"
#include "model/souradnice.h"

namespace zeltra {

// Maps every row of the plan's image (spread over `threads` threads, 0: all
// cores) and hands each row's points to usePoints(y, S) on the thread that
// mapped it; usePoints must write only what belongs to row y. Progress as
// ForEachRow: in row order, on the calling thread.
void RunPlannedPass(const PassPlan& plan, std::int32_t height, int threads,
                    const std::function<void(std::int32_t y, const souradnice* S)>& usePoints,
                    const ProgressFn& progress);

}  // namespace zeltra
