/*
 * Converts a 16-bit BMP into a 24-bit one in two stages. The header, the masks and the extent of
 * the rows are checked first, and each refusal gives nothing back before a picture is allocated.
 * Then every pixel is split by its masks, and each colour channel is widened to a byte. The alpha
 * mask is checked and reported, but its values are not converted.
 */
#include "imageio/bmp16decode.h"

#include <bit>
#include <cstdlib>

#include "model/bmpimage.h"
#include "model/bytereader.h"

namespace zeltra {

namespace {

struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

// For 0x07E0 the shift is 5, the run 0x3F and the width 6 bits. An empty mask is accepted with 0
// bits, and its channel then reads as 0.
std::optional<Channel> channelOf(std::uint32_t mask) {
    Channel c{mask, 0, 0};
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    const std::uint32_t run = mask >> c.shift;
    if ((run & (run + 1)) != 0) return std::nullopt;  // not one run of ones
    c.bits = std::popcount(run);
    return c;
}

std::uint8_t channelValue(std::uint32_t pixel, const Channel& c) {
    if (c.bits == 0) return 0;
    return WidenChannel((pixel & c.mask) >> c.shift, c.bits);
}

}  // namespace

std::uint8_t WidenChannel(std::uint32_t value, int bits) {
    if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
    std::uint32_t out = 0;
    // Copies of the value fill the byte from the top, the last one cut to fit: 3 bits 101 give
    // 10110110. `bits` must be at least 1, or `room` would never shrink; channelValue returns
    // early for 0.
    for (int room = 8; room > 0; room -= bits)
        out |= room >= bits ? value << (room - bits) : value >> (bits - room);
    return static_cast<std::uint8_t>(out);
}

std::optional<MemoryStream> DecodeBmp16(std::span<const std::uint8_t> b, bool& alpha) {
    // 54 bytes are the file header and a 40-byte info header, so the fixed offsets read below are
    // in range.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const std::uint32_t info = LittleU32(b, 14);
    if (info != 40 && info != 52 && info != 56 && info != 108 && info != 124) return std::nullopt;
    if (LittleU16(b, 26) != 1 || LittleU16(b, 28) != 16) return std::nullopt;
    const std::uint32_t compression = LittleU32(b, 30);
    std::uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};  // BI_RGB: 5-5-5
    if (compression == 3 || compression == 6) {
        // In the header from 52 bytes on, else right after it.
        const std::size_t count = compression == 6 || info >= 56 ? 4 : 3;
        if (b.size() < 54 + 4 * count) return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) masks[i] = LittleU32(b, 54 + 4 * i);
    } else if (compression != 0) {
        return std::nullopt;
    }
    std::optional<Channel> ch[4];
    for (int i = 0; i < 4; ++i)
        if (!(ch[i] = channelOf(masks[i]))) return std::nullopt;
    const std::int64_t w = LittleI32(b, kOffWidth);
    const std::int64_t rawH = LittleI32(b, kOffHeight);
    // The height was widened to 64 bits first, so even -2^31 has a positive counterpart.
    const std::int64_t h = std::abs(rawH);
    if (w <= 0 || h <= 0 || !WithinPictureLimits(w, h, kMaxPixels)) return std::nullopt;
    const std::uint64_t offset = LittleU32(b, 10);
    const std::uint64_t stride = (2 * static_cast<std::uint64_t>(w) + 3) & ~std::uint64_t{3};
    // The last row's fill may be missing, as other readers allow.
    if (offset + stride * static_cast<std::uint64_t>(h - 1) + 2 * static_cast<std::uint64_t>(w) >
        b.size())
        return std::nullopt;
    // Set only once all checks have passed; a refusal leaves the caller's value alone.
    alpha = masks[3] != 0;
    const auto W = static_cast<std::int32_t>(w);
    const auto H = static_cast<std::int32_t>(h);
    MemoryStream bmp = MakeBmp(W, H);
    const std::size_t outStride = (3 * static_cast<std::size_t>(W) + 3) & ~std::size_t{3};
    for (std::int32_t y = 0; y < H; ++y) {
        // Output row y counts from the bottom, as in a bottom-up file.
        const std::int32_t fileRow = rawH > 0 ? y : H - 1 - y;
        const std::size_t in = offset + stride * static_cast<std::size_t>(fileRow);
        std::uint8_t* out = bmp.Data() + kBmpHeaderSize + outStride * static_cast<std::size_t>(y);
        for (std::int32_t x = 0; x < W; ++x) {
            const std::uint32_t px = LittleU16(b, in + 2 * static_cast<std::size_t>(x));
            // The masks come in the order red, green, blue, while the output stores blue first.
            out[3 * x] = channelValue(px, *ch[2]);
            out[3 * x + 1] = channelValue(px, *ch[1]);
            out[3 * x + 2] = channelValue(px, *ch[0]);
        }
    }
    return bmp;
}

}  // namespace zeltra
