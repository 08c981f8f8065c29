#pragma once
// Every kernel on several thread counts against the reference engine, byte
// for byte: a check to run on a machine before trusting its figures.

#include <string>

namespace zeltra::bench {

// The 800 x 800 warp and a 4-frame morph with 28 pairs, by the reference and
// by every kernel this machine has on 1, 2, 3 and 8 threads; prints one line
// per run ("same bytes" or what differs) and gives the number of runs that
// differ. Frame files go to `dir`.
int KernelSweep(const std::string& dir);

}  // namespace zeltra::bench
