#pragma once
// Numbers read from file bytes in a stated byte order, the one way every
// reader of a file format in the program takes them. The caller has checked
// that the bytes are there.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zeltra {

inline std::uint16_t LittleU16(std::span<const std::uint8_t> b, std::size_t off) {
    return static_cast<std::uint16_t>(b[off] | b[off + 1] << 8);
}

inline std::uint32_t LittleU32(std::span<const std::uint8_t> b, std::size_t off) {
    return std::uint32_t{b[off]} | std::uint32_t{b[off + 1]} << 8 |
           std::uint32_t{b[off + 2]} << 16 | std::uint32_t{b[off + 3]} << 24;
}

inline std::int32_t LittleI32(std::span<const std::uint8_t> b, std::size_t off) {
    return static_cast<std::int32_t>(LittleU32(b, off));
}

inline std::uint32_t BigU32(std::span<const std::uint8_t> b, std::size_t off) {
    return std::uint32_t{b[off]} << 24 | std::uint32_t{b[off + 1]} << 16 |
           std::uint32_t{b[off + 2]} << 8 | b[off + 3];
}

}  // namespace zeltra
