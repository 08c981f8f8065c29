/*
 * Shrinks a buffer to the whole pages inside it and asks the kernel to fault them in with one
 * call.
 */
#include "model/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace zeltra {

void PrefaultForWrite(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // Below this the faults cost less than the call.
    constexpr std::size_t kWorthIt = std::size_t{256} << 10;
    if (data == nullptr || bytes < kWorthIt) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end down, so no page reaches outside the buffer: with
    // 4096-byte pages, begin 5000 gives first 8192.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + bytes) / page * page;
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);  // a hint
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace zeltra
