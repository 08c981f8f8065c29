#pragma once
// Writes BMP files in the variants other programs produce (palettes, 16 and
// 32 bits, RLE8, OS/2 and V4/V5 headers, top-down rows), with every header
// field filled in as a real writer would. Shared by the tests and the fuzz
// seed generator.

#include <array>
#include <cstdint>
#include <vector>

namespace zeltra::test {

// w x h pixels, top row first, each {red, green, blue}.
struct RgbImage {
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::vector<std::array<std::uint8_t, 3>> px;
    std::array<std::uint8_t, 3> at(std::int32_t x, std::int32_t y) const {
        return px[static_cast<std::size_t>(y) * w + x];
    }
};

struct BmpVariant {
    int bits = 24;                // 1, 4, 8, 16 (5-5-5), 24 or 32
    std::uint32_t infoSize = 40;  // 12 (OS/2), 40, 108 (V4) or 124 (V5)
    bool topDown = false;         // not with infoSize 12
    bool rle8 = false;            // bits 8 only
};

// An image of w x h whose colours a `bits`-bit file can hold exactly: at most
// 2 colours for 1 bit, 8 with components 0 or 255 for 4 and 16 bits, and
// colours that tell the pixel's position for 8, 24 and 32 bits.
RgbImage PatternImage(std::int32_t w, std::int32_t h, int bits);

// The file header and info header of a w x h file of the variant whose
// palette has `colours` entries and whose pixel data takes `pixelBytes`
// bytes. With w and h of a file's real content this is what WriteBmpVariant
// writes; other sizes make a header that claims pixels the file lacks.
std::vector<std::uint8_t> BmpHeader(std::int32_t w, std::int32_t h, const BmpVariant& variant,
                                    std::uint32_t colours, std::uint32_t pixelBytes);

// The file. Palette variants take their palette from the image's colours in
// order of first appearance (the image must fit in it).
std::vector<std::uint8_t> WriteBmpVariant(const RgbImage& image, const BmpVariant& variant);

}  // namespace zeltra::test
