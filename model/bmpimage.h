#pragma once
// The image buffer layout: a complete 24-bit BMP file in memory, a 54-byte
// header (14-byte file header, 40-byte info header) and pixel rows from
// offset 54, bottom row first, three bytes per pixel (blue, green, red), each
// row exactly 3 * width bytes with nothing between rows.
//
//   offset 54 ->  row H-1 (bottom) | row H-2 | ... | row 0 (top) | [trailing]
//
// Loading makes the width a multiple of 4 (NormalizeWidth), so those rows are
// also valid BMP rows. After a rotation the width may not be a multiple of 4;
// the buffer keeps the unpadded layout and BmpFileBytes pads when writing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/memorystream.h"

namespace zeltra {

inline constexpr std::size_t kBmpHeaderSize = 54;
inline constexpr std::size_t kOffWidth = 18;
inline constexpr std::size_t kOffHeight = 22;
// Pictures above this many pixels are refused before anything is allocated.
inline constexpr std::int64_t kMaxPixels = 256LL * 1024 * 1024;
// Neither side may exceed this, so that every integer coordinate formed from
// it stays far inside 32 bits.
inline constexpr std::int32_t kMaxSide = 65536;

// Whether a picture of w x h pixels is within the limits.
inline bool WithinPictureLimits(std::int64_t w, std::int64_t h, std::int64_t maxPixels) {
    return w <= kMaxSide && h <= kMaxSide && w * h <= maxPixels;
}

// Byte offset of pixel (x, y), y counted downward from the top row.
inline std::size_t PixelOffset(std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height) {
    return kBmpHeaderSize + ((static_cast<std::size_t>(height - 1 - y) * width) + x) * 3;
}

// What a file's bytes are, as far as the program's own layout is concerned.
struct BmpInspection {
    enum Kind {
        Canonical,  // 24-bit, uncompressed, 40-byte info header, bottom-up, data at 54
        Foreign,    // some other picture; a converter may still read it
        Refused,    // claims the program's layout but does not fit it, or is an
                    // uncompressed BMP too short for its pixels (problem says why)
    };
    Kind kind = Foreign;
    std::string problem;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Checks the header against the file's length before anything trusts it.
// Refuses any BMP variant larger than kMaxPixels or kMaxSide a side.
BmpInspection InspectBmp(std::span<const std::uint8_t> bytes);

// The problem told for a picture of w x h pixels over the limits:
// "the picture is too large (w x h pixels; at most ... )".
std::string PictureTooLarge(std::int64_t w, std::int64_t h, std::int64_t maxPixels = kMaxPixels);

// Makes the width of a freshly loaded canonical BMP a multiple of 4 pixels by
// repeating the last columns, dropping the row fill. Returns whether it
// changed the buffer. Bytes after the new rows are zero. The header's file
// size (bfSize) and image size (biSizeImage) then describe the widened
// buffer; files written with the sizes of the unwidened rows still load.
bool NormalizeWidth(MemoryStream& buffer);

// A canonical BMP of width x height pixels (rows padded as a file needs them),
// all pixels black; header fields consistent.
MemoryStream MakeBmp(std::int32_t width, std::int32_t height);

// The bytes to put in a file for a buffer of width x height pixels: the buffer
// itself when its rows are 4-byte aligned, otherwise the same header and
// pixels with every row padded and the size fields made consistent.
std::vector<std::uint8_t> BmpFileBytes(const MemoryStream& buffer, std::int32_t width,
                                       std::int32_t height);

// Writes BmpFileBytes to path atomically (see WriteFileAtomically).
void SaveBmpBuffer(const std::string& path, const MemoryStream& buffer, std::int32_t width,
                   std::int32_t height);

}  // namespace zeltra
