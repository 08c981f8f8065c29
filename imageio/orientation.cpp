/*
 * Reads the orientation from an Exif block and redraws a picture by it. The lookup treats a
 * malformed, cut or foreign block as 1, upright, so bad metadata does not stop a load. The redraw
 * walks the target pixel by pixel and fetches each one from the stored rows without checking its
 * arguments: the orientation must be 1 to 8, the range the lookup returns.
 */
#include "imageio/orientation.h"

#include <cstring>

#include "model/bmpimage.h"

namespace zeltra {

int ExifOrientation(std::span<const std::uint8_t> d) {
    // "Exif\0\0", then a TIFF header: byte order, 42, offset of the first
    // directory; its entries are 12 bytes: tag, type, count, value.
    if (d.size() < 14 || std::memcmp(d.data(), "Exif\0\0", 6) != 0) return 1;
    // Offsets in the block count from the TIFF header, so the prefix is cut off. At least 8 bytes
    // remain, enough for the unchecked reads up to u32(4).
    const std::span<const std::uint8_t> t = d.subspan(6);
    const bool little = t[0] == 'I' && t[1] == 'I';
    if (!little && !(t[0] == 'M' && t[1] == 'M')) return 1;
    const auto u16 = [&](std::size_t o) -> std::uint32_t {
        return little ? t[o] | t[o + 1] << 8 : t[o] << 8 | t[o + 1];
    };
    const auto u32 = [&](std::size_t o) -> std::uint64_t {
        return little ? u16(o) | std::uint64_t{u16(o + 2)} << 16
                      : std::uint64_t{u16(o)} << 16 | u16(o + 2);
    };
    if (u16(2) != 42) return 1;
    // Held in 64 bits, so that a huge offset cannot wrap past the size checks. With dir 8, entry 1
    // starts at 8 + 2 + 12 = 22 and its value at 30.
    const std::uint64_t dir = u32(4);
    if (dir + 2 > t.size()) return 1;
    const std::uint32_t entries = u16(dir);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint64_t e = dir + 2 + 12 * std::uint64_t{i};
        if (e + 12 > t.size()) return 1;
        if (u16(e) != 0x0112) continue;
        const std::uint32_t value = u16(e + 8);  // a SHORT sits at the value's start
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

MemoryStream OrientedBmp(const std::uint8_t* rows, std::size_t stride, std::int32_t w,
                         std::int32_t h, int orientation) {
    const bool swap = orientation >= 5;
    const std::int32_t W = swap ? h : w;
    const std::int32_t H = swap ? w : h;
    MemoryStream bmp = MakeBmp(W, H);
    const std::size_t row = (3 * static_cast<std::size_t>(W) + 3) & ~std::size_t{3};
    for (std::int32_t y = 0; y < H; ++y) {
        std::uint8_t* dst = bmp.Data() + kBmpHeaderSize + row * static_cast<std::size_t>(H - 1 - y);
        for (std::int32_t x = 0; x < W; ++x, dst += 3) {
            // The stored pixel that shows at (x, y) of the upright picture.
            std::int32_t sx = x, sy = y;
            // For a 4 x 3 picture with orientation 6 the result is 3 x 4, and its top left pixel
            // (0, 0) comes from stored (0, 2), the bottom left one.
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                case 6:
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y;
                    sy = x;
                    break;
                default:
                    break;
            }
            std::memcpy(dst, rows + stride * static_cast<std::size_t>(sy) + 3 * std::size_t(sx), 3);
        }
    }
    return bmp;
}

}  // namespace zeltra
