#pragma once
// n zero-filled T's in a mapping of their own, asking for huge pages: where
// every 4 KiB page faulted in is a trip to the hypervisor, the map and frame
// buffers of a morph otherwise cost more than a frame's blending.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "model/prefault.h"

namespace zeltra {

template <class T>
class PageBuffer {
public:
    explicit PageBuffer(std::size_t n) : size_(n) {
        mapped_ = n * sizeof(T) + kHugePage;
        void* p =
            ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<std::uint8_t*>(p);
        // Huge pages come only for whole aligned 2 MiB ranges.
        const auto misalign = reinterpret_cast<std::uintptr_t>(base_) % kHugePage;
        data_ = reinterpret_cast<T*>(base_ + (misalign == 0 ? 0 : kHugePage - misalign));
#ifdef MADV_HUGEPAGE
        ::madvise(data_, n * sizeof(T), MADV_HUGEPAGE);  // a hint; refusal is fine
#endif
        PrefaultForWrite(data_, n * sizeof(T));
    }
    ~PageBuffer() { ::munmap(base_, mapped_); }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }

private:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    std::size_t size_;
    std::size_t mapped_;
    std::uint8_t* base_;
    T* data_;
};

}  // namespace zeltra
