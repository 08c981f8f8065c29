#pragma once
// Wall-clock helpers shared by the benchmarks.

#include <algorithm>
#include <chrono>
#include <vector>

namespace zeltra::bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The median of a non-empty set of timings (the upper one of an even count).
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace zeltra::bench
