#pragma once
// The batch tool as a whole process against the engine inside this one.

#include <string>

namespace zeltra::bench {

// Writes an 800 x 800 start and end image and 28 pairs to `dir`, runs
// `tool` (a zeltra-batch) as a morph of 1 and of 4 frames, and prints the
// process's wall time against the same morph run in this process, with the
// goal. `repeat` runs of each; medians are printed. Then the straightforward
// morph of the 4 frames, and how many times the process's time it takes.
void BatchCase(const std::string& dir, const std::string& tool, int threads, int repeat);

}  // namespace zeltra::bench
