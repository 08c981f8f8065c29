#pragma once
// Pictures written as PNG files (8-bit RGB, no metadata), for frames that
// other programs read without the BMP's size and quirks.

#include <cstdint>
#include <vector>

namespace zeltra {

// The PNG file of width x height pixels given as the image buffers hold
// them: rows of exactly 3 * width bytes (blue, green, red), bottom row first.
// Throws Error when the library fails (out of memory).
std::vector<std::uint8_t> EncodePng(const std::uint8_t* pixels, std::int32_t width,
                                    std::int32_t height);

}  // namespace zeltra
