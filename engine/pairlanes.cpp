/*
 * Lends out one aligned block, replaced by a larger one when more pairs come and reused otherwise;
 * growing discards its contents.
 */
#include "engine/pairlanes.h"

#include <new>

namespace zeltra {

void* PairLanes::Reserve(std::size_t pairs) {
    if (pairs > kMaxPairs) return nullptr;
    if (pairs > pairs_ || room_ == nullptr) {
        // Zero pairs still get a real block.
        const std::size_t bytes = (pairs > 0 ? pairs : 1) * kPairLaneBytes;
        room_.reset(static_cast<std::byte*>(::operator new (bytes, std::align_val_t{64})));
        pairs_ = pairs;
    }
    return room_.get();
}

void PairLanes::Free::operator()(std::byte* p) const {
    ::operator delete (p, std::align_val_t{64});
}

}  // namespace zeltra
