#pragma once
// Per-thread room for the vector row kernels' broadcast pair constants.

#include <cstddef>
#include <memory>

namespace zeltra {

// Room for the vector kernels' pair constants, each broadcast once per row
// into a whole vector, so that the loop over the pairs takes them from memory
// as operands instead of broadcasting them again for every group of points.
// Kept for up to kMaxPairs pairs (under 400 KB, so that it stays in a core's
// cache with the weight tables); more pairs are broadcast as they come.
class PairLanes {
public:
    // Room for `pairs` pairs, kPairLaneBytes each, aligned to 64 bytes; null
    // for more than kMaxPairs.
    void* Reserve(std::size_t pairs);

    static constexpr std::size_t kPairLaneBytes = 24 * 64;
    static constexpr std::size_t kMaxPairs = 256;

private:
    struct Free {
        void operator()(std::byte* p) const;
    };
    std::unique_ptr<std::byte, Free> room_;
    std::size_t pairs_ = 0;
};

}  // namespace zeltra
