#pragma once
// How much of a big picture libx264 may hold at once. Its look-ahead keeps
// rc-lookahead frames (40 at its default preset) and each of its frame
// threads (1.5 per core by default) one more, each with its own planes: at
// 4096 x 4096 on 15 cores that is some 6 GB whatever the morph's own few
// frames, and 8192 x 8192 does not fit in 8 GB. Below the budget nothing is
// changed, so the bytes of ordinary videos stay those of libx264's defaults;
// above it fewer threads and a shorter look-ahead keep the encoder within
// the budget (down to one thread and no look-ahead, which a picture of
// 8192 x 8192 still needs about 3 GB for).

#include <cstdint>
#include <optional>

namespace zeltra::video {

// What the encoder may hold, in bytes: 2 GiB.
inline constexpr std::uint64_t kX264MemoryBudget = std::uint64_t{2} << 30;

struct X264Bound {
    int threads;    // frame threads, at least 1
    int lookahead;  // rc-lookahead frames, 0 to 40
};

// libx264's memory for pictures of width x height pixels, in bytes, with
// `threads` frame threads and a look-ahead of `lookahead` frames (measured
// with libx264 164 at its default preset, H.264 in yuv420p).
std::uint64_t X264MemoryEstimate(std::int32_t width, std::int32_t height, int threads,
                                 int lookahead);

// Nothing when libx264's defaults on `cores` processors stay within
// kX264MemoryBudget; else the threads and look-ahead that do, as many
// threads as the budget allows first.
std::optional<X264Bound> BoundX264Memory(std::int32_t width, std::int32_t height, int cores);

// The processors libx264 counts for its default threads: those this process
// may run on.
int X264Processors();

}  // namespace zeltra::video
