/*
 * Builds BMP files in memory, byte by byte, from an RGB picture and a description of the variant
 * wanted. WriteBmpVariant collects the palette, packs the rows in file order, pads or run-length
 * encodes them, and only then asks BmpHeader for the headers, because these state the sizes of the
 * palette and the pixel data. PatternImage supplies pictures whose colours survive the chosen
 * depth, so that what a reader returns can be compared exactly. No state is shared: everything
 * passes through arguments and returned vectors.
 */
#include "tests/support/bmpvariants.h"

#include <algorithm>
#include <stdexcept>

namespace zeltra::test {

namespace {

// Low byte first whatever the host's byte order, as BMP wants: 0x1234 goes out as 34 12. Bits
// above the low 16 are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

using Rgb = std::array<std::uint8_t, 3>;

// Gives palette.size() for a colour that is not there, which WriteBmpVariant uses as its test for
// a new one.
std::size_t paletteIndex(const std::vector<Rgb>& palette, const Rgb& c) {
    return static_cast<std::size_t>(std::find(palette.begin(), palette.end(), c) - palette.begin());
}

// One row of pixels as the file stores it, without the padding to 4 bytes.
std::vector<std::uint8_t> packRow(const RgbImage& img, std::int32_t y, int bits,
                                  const std::vector<Rgb>& palette) {
    std::vector<std::uint8_t> row;
    if (bits <= 8) {
        const int perByte = 8 / bits;
        // Rounded up so that a partly filled last byte counts: 9 pixels at 4 bits take (9 + 1) / 2
        // = 5 bytes. The zero fill is needed because the indices are ORed in below.
        row.assign((static_cast<std::size_t>(img.w) + perByte - 1) / perByte, 0);
        for (std::int32_t x = 0; x < img.w; ++x) {
            const std::size_t i = paletteIndex(palette, img.at(x, y));
            // The leftmost pixel takes the highest bits: at 4 bits x = 0 shifts by 4 and x = 1 by
            // 0, at 8 bits the shift is 0.
            const int shift = 8 - bits * (x % perByte + 1);
            row[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(i << shift);
        }
        return row;
    }
    for (std::int32_t x = 0; x < img.w; ++x) {
        const Rgb c = img.at(x, y);
        if (bits == 16) {
            // Red sits in bits 10 to 14 and the top bit stays clear: yellow {255, 255, 0} becomes
            // 0x7FE0.
            put16(row, std::uint32_t(c[0] >> 3) << 10 | std::uint32_t(c[1] >> 3) << 5 |
                           std::uint32_t(c[2] >> 3));
        } else {
            row.push_back(c[2]);
            row.push_back(c[1]);
            row.push_back(c[0]);
            if (bits == 32) row.push_back(0);
        }
    }
    return row;
}

// RLE8: runs of one index (at most 255), an end-of-line mark after each row
// and an end-of-bitmap mark after the last.
std::vector<std::uint8_t> rle8(const std::vector<std::vector<std::uint8_t>>& rows) {
    std::vector<std::uint8_t> out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size();) {
            // A run of 300 equal indices is split into 255 and 45, as the count must fit a byte.
            // It is at least 1, since a count of 0 starts an escape code. The row 5 5 5 7 packs to
            // 3 5 1 7, then 0 0.
            std::size_t n = 1;
            while (i + n < row.size() && row[i + n] == row[i] && n < 255) ++n;
            out.push_back(static_cast<std::uint8_t>(n));
            out.push_back(row[i]);
            i += n;
        }
        out.push_back(0);
        out.push_back(0);
    }
    out.back() = 1;  // the last end-of-line becomes end-of-bitmap
    return out;
}

}  // namespace

RgbImage PatternImage(std::int32_t w, std::int32_t h, int bits) {
    static const Rgb eight[] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
    RgbImage img{w, h, {}};
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // One bit gives a black and white chequerboard. For 4 and 16 bits each row starts
            // three colours further on, so swapped or shifted rows show. The other depths narrow
            // to a byte: x = 13 gives red 261, stored as 5.
            if (bits == 1)
                img.px.push_back(eight[((x + y) % 2) * 7]);
            else if (bits == 4)
                img.px.push_back(eight[(x + 3 * y) % 8]);
            else if (bits == 16) {
                // A 5-bit channel keeps 0 and 255 (31 is widened to 255).
                img.px.push_back(eight[(x + 3 * y) % 8]);
            } else
                img.px.push_back({static_cast<std::uint8_t>(20 * x + 1),
                                  static_cast<std::uint8_t>(100 + 10 * y),
                                  static_cast<std::uint8_t>(250 - x - y)});
        }
    return img;
}

std::vector<std::uint8_t> BmpHeader(std::int32_t w, std::int32_t h, const BmpVariant& v,
                                    std::uint32_t colours, std::uint32_t pixelBytes) {
    const bool os2 = v.infoSize == 12;
    // The pixels start after the 14-byte file header, the info header and the palette: 14 + 40 + 2
    // * 4 = 62 for two colours, or 14 + 12 + 256 * 3 = 794 for a full OS/2 palette.
    const std::uint32_t offBits = 14 + v.infoSize + colours * (os2 ? 3 : 4);
    std::vector<std::uint8_t> out{'B', 'M'};
    put32(out, offBits + pixelBytes);
    put32(out, 0);  // reserved
    put32(out, offBits);
    put32(out, v.infoSize);
    if (os2) {
        // This short header has 16-bit sides and ends after the depth, so compression, data size
        // and colour count have no place in it.
        put16(out, static_cast<std::uint32_t>(w));
        put16(out, static_cast<std::uint32_t>(h));
        put16(out, 1);
        put16(out, static_cast<std::uint32_t>(v.bits));
        return out;
    }
    put32(out, static_cast<std::uint32_t>(w));
    // A negative height is how BMP marks rows stored from the top.
    put32(out, static_cast<std::uint32_t>(v.topDown ? -h : h));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(v.bits));
    put32(out, v.rle8 ? 1 : 0);  // BI_RLE8 or BI_RGB
    put32(out, pixelBytes);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, colours);
    put32(out, 0);
    // Four masks, the colour space and 48 zero bytes bring the 40 bytes to 108; the block after
    // this adds 16 more for 124. The sum must match infoSize, or the palette would not start where
    // offBits assumes.
    if (v.infoSize >= 108) {
        // Channel masks as BI_RGB implies them, no alpha, sRGB.
        const bool sixteen = v.bits == 16;
        put32(out, v.bits < 16 ? 0 : sixteen ? 0x7C00 : 0xFF0000);
        put32(out, v.bits < 16 ? 0 : sixteen ? 0x03E0 : 0x00FF00);
        put32(out, v.bits < 16 ? 0 : sixteen ? 0x001F : 0x0000FF);
        put32(out, 0);
        put32(out, 0x73524742);               // 'sRGB'
        out.resize(out.size() + 36 + 12, 0);  // endpoints and gamma, unused for sRGB
    }
    if (v.infoSize >= 124) {
        put32(out, 4);  // LCS_GM_IMAGES
        put32(out, 0);  // no profile
        put32(out, 0);
        put32(out, 0);
    }
    return out;
}

std::vector<std::uint8_t> WriteBmpVariant(const RgbImage& img, const BmpVariant& v) {
    const bool os2 = v.infoSize == 12;
    std::vector<Rgb> palette;
    if (v.bits <= 8) {
        // Complete before any row is packed, because packRow takes for granted that it finds each
        // pixel's colour here.
        for (const Rgb& c : img.px)
            if (paletteIndex(palette, c) == palette.size()) palette.push_back(c);
        // At 4 bits a seventeenth colour would get index 16, which spills out of its four bits
        // into the neighbouring pixel.
        if (palette.size() > (std::size_t{1} << v.bits))
            throw std::logic_error("the image has more colours than the palette holds");
    }
    // Rows in file order, each padded to 4 bytes (RLE8 packs unpadded rows).
    std::vector<std::vector<std::uint8_t>> rows;
    for (std::int32_t i = 0; i < img.h; ++i) {
        const std::int32_t y = v.topDown ? i : img.h - 1 - i;
        rows.push_back(packRow(img, y, v.bits, palette));
    }
    std::vector<std::uint8_t> pixels;
    if (v.rle8) {
        pixels = rle8(rows);
    } else {
        for (auto& row : rows) {
            // Rounds up to a multiple of 4: 5 bytes become 8, and 8 stay 8.
            row.resize((row.size() + 3) & ~std::size_t{3}, 0);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    }
    // An OS/2 header has no colour count: its palette always has every entry.
    if (os2 && v.bits <= 8) palette.resize(std::size_t{1} << v.bits, Rgb{0, 0, 0});
    // Palette and pixels have their final sizes by now; the header's offset and file size are
    // computed from them.
    std::vector<std::uint8_t> out =
        BmpHeader(img.w, img.h, v, static_cast<std::uint32_t>(palette.size()),
                  static_cast<std::uint32_t>(pixels.size()));
    for (const Rgb& c : palette) {
        // Palette entries are stored blue first, with a zero fourth byte except under the OS/2
        // header.
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        if (!os2) out.push_back(0);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

}  // namespace zeltra::test
