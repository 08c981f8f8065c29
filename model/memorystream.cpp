/*
 * Keeps bytes in a vector with one position that Read and Write share and advance; the methods
 * taking an offset leave it alone. Writing past the end grows the buffer, while reading there
 * gives fewer bytes or throws.
 */
#include "model/memorystream.h"

#include <algorithm>
#include <cstring>

#include "model/error.h"

namespace zeltra {

void MemoryStream::SetSize(std::size_t n) {
    bytes_.resize(n, 0);
    pos_ = std::min(pos_, n);
}

std::size_t MemoryStream::Read(void* dst, std::size_t n) {
    // SetPosition may leave pos_ past the end; the test keeps the unsigned subtraction from
    // wrapping.
    const std::size_t avail = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
    const std::size_t k = std::min(n, avail);
    if (k > 0) std::memcpy(dst, bytes_.data() + pos_, k);
    pos_ += k;
    return k;
}

void MemoryStream::Write(const void* src, std::size_t n) {
    if (n == 0) return;
    // With 10 bytes and pos_ at 12, writing 4 grows the buffer to 16; bytes 10 and 11 are zero.
    if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n, 0);
    std::memcpy(bytes_.data() + pos_, src, n);
    pos_ += n;
}

void MemoryStream::Assign(const MemoryStream& other) {
    bytes_ = other.bytes_;
    pos_ = 0;
}

std::uint32_t MemoryStream::ReadUInt32At(std::size_t offset) const {
    if (offset + 4 > bytes_.size()) throw Error("Stream read error");
    return std::uint32_t{bytes_[offset]} | std::uint32_t{bytes_[offset + 1]} << 8 |
           std::uint32_t{bytes_[offset + 2]} << 16 | std::uint32_t{bytes_[offset + 3]} << 24;
}

std::int32_t MemoryStream::ReadInt32At(std::size_t offset) const {
    return static_cast<std::int32_t>(ReadUInt32At(offset));
}

void MemoryStream::WriteUInt32At(std::size_t offset, std::uint32_t v) {
    if (offset + 4 > bytes_.size()) bytes_.resize(offset + 4, 0);
    // Low byte first on any machine: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void MemoryStream::WriteInt32At(std::size_t offset, std::int32_t v) {
    WriteUInt32At(offset, static_cast<std::uint32_t>(v));
}

}  // namespace zeltra
