#pragma once
// Pictures written as PNG files (8-bit RGB or RGBA, no metadata), for frames that
// other programs read without the BMP's size and quirks.

#include <cstdint>
#include <vector>

namespace zeltra {

// The PNG file of width x height pixels given as the image buffers hold
// them: rows of exactly 3 * width bytes (blue, green, red), bottom row first.
// Throws Error when the library fails (out of memory).
std::vector<std::uint8_t> EncodePng(const std::uint8_t* pixels, std::int32_t width,
                                    std::int32_t height);

// The same with an alpha channel (8-bit RGBA): the alpha of each pixel is the
// first byte of its place in `alphaPixels`, laid out like `pixels` (an alpha
// picture's pixels, model/alphapicture.h).
std::vector<std::uint8_t> EncodePngWithAlpha(const std::uint8_t* pixels,
                                             const std::uint8_t* alphaPixels, std::int32_t width,
                                             std::int32_t height);

}  // namespace zeltra
