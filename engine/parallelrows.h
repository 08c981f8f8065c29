#pragma once
// Rows of a pass are independent, so a pass spreads them over threads. The
// progress callback still sees every row once, in row order, and always on
// the calling thread (the windows repaint inside it).

#include <cstdint>
#include <functional>

#include "engine/progress.h"

namespace zeltra {

// The number of threads a pass uses for `requested`: 0 (or less) means all
// cores, and never more threads than rows.
int ResolveThreads(int requested, std::int32_t rows);

// Calls rowFn(y, worker) once for every row y in [0, height), on up to
// `threads` threads of which the calling thread is one; `worker`
// (0 .. threads - 1) tells which thread runs the row, for per-thread scratch.
// Threads that the system refuses to start are done without. After row y and
// every row before it are done, progress(RowPercent(y, height)) is called on
// the calling thread. rowFn must not touch state another row touches. An
// exception from rowFn or progress stops the claiming of rows, waits for the
// other threads and is rethrown unchanged.
void ForEachRow(std::int32_t height, int threads,
                const std::function<void(std::int32_t y, int worker)>& rowFn,
                const ProgressFn& progress);

}  // namespace zeltra
