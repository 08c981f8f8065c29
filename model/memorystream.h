#pragma once
// A growable byte buffer with a read/write position: the store of an image
// (a complete BMP file as it lies on disk) and of a morph frame.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zeltra {

class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::size_t Size() const { return bytes_.size(); }
    // Grows with zero bytes or cuts; the position is kept (clamped to the end).
    void SetSize(std::size_t n);
    std::size_t Position() const { return pos_; }
    void SetPosition(std::size_t p) { pos_ = p; }

    // Reads up to n bytes at the position and moves it; returns how many.
    std::size_t Read(void* dst, std::size_t n);
    // Writes at the position, growing the buffer as needed, and moves it.
    void Write(const void* src, std::size_t n);
    // Replaces the whole content by a copy of another stream's content.
    void Assign(const MemoryStream& other);

    std::uint8_t* Data() { return bytes_.data(); }
    const std::uint8_t* Data() const { return bytes_.data(); }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    std::vector<std::uint8_t>& Vector() { return bytes_; }

    std::int32_t ReadInt32At(std::size_t offset) const;
    void WriteInt32At(std::size_t offset, std::int32_t v);
    std::uint32_t ReadUInt32At(std::size_t offset) const;
    void WriteUInt32At(std::size_t offset, std::uint32_t v);

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace zeltra
