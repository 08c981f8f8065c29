#pragma once
// The benchmarks' input: pictures and line pairs generated from a fixed seed,
// so that every run measures the same work.

#include <cstdint>

#include "model/memorystream.h"
#include "model/project.h"

namespace zeltra::bench {

// Smooth gradients with a checker pattern, so that a warp moves visible
// structure (the timing does not depend on the content).
MemoryStream Picture(std::int32_t size, int variant);

// `count` pairs with whole-number ends, each end moved by up to size / 20.
void MakePairs(Project& p, int count, std::int32_t size);

// Start image variant 0, end image variant 1, and the pairs.
void MakeProject(Project& p, std::int32_t size, int pairs);

}  // namespace zeltra::bench
