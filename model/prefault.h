#pragma once
// Backing a fresh buffer with memory in one step instead of one page fault at
// a time. A page's first touch is a fault, and on virtual machines each such
// fault also goes out to the host: about 12 µs a page was measured on one,
// half of it saved by asking for the whole range at once. A short batch run
// touches several buffers of a picture's size, so this is a visible part of
// its time.

#include <cstddef>

namespace zeltra {

// Prefaults the whole pages inside [data, data + bytes) for writing, when the
// system can (Linux 5.14 and later). Only a hint: nothing happens on other
// systems, for small buffers or when the system refuses.
void PrefaultForWrite(void* data, std::size_t bytes);

}  // namespace zeltra
