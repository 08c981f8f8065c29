#pragma once
// 16-bit BMPs (5-5-5, 5-6-5 or other channel masks) converted here rather
// than by Qt, whose reader widens a 5-bit channel by shifting alone (31
// becomes 248, never white). Each channel is widened as everywhere else in
// picture conversion, its bits repeated: 5 bits v give (v << 3) | (v >> 2).

#include <cstdint>
#include <optional>
#include <span>

#include "model/memorystream.h"

namespace zeltra {

// The picture in the own layout when `bytes` is an uncompressed 16-bit BMP
// with all its rows and contiguous channel masks; nothing otherwise (the
// usual readers judge it). `alpha` tells whether the file has an alpha mask.
std::optional<MemoryStream> DecodeBmp16(std::span<const std::uint8_t> bytes, bool& alpha);

// n bits widened to 8 by repeating them; more than 8 bits keep the top 8.
std::uint8_t WidenChannel(std::uint32_t value, int bits);

}  // namespace zeltra
