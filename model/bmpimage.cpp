#include "model/bmpimage.h"

#include <algorithm>
#include <cstring>

#include "model/atomicfile.h"
#include "model/bmprle.h"
#include "model/error.h"

namespace zeltra {

namespace {

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t off) {
    return std::uint32_t{b[off]} | std::uint32_t{b[off + 1]} << 8 |
           std::uint32_t{b[off + 2]} << 16 | std::uint32_t{b[off + 3]} << 24;
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t off) {
    return static_cast<std::uint16_t>(b[off] | b[off + 1] << 8);
}

std::size_t paddedRow(std::int32_t width) {
    return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}

std::string truncated(std::int64_t w, std::int64_t h, std::uint64_t need, std::size_t size) {
    return "the file is truncated (" + std::to_string(w) + " x " + std::to_string(h) +
           " pixels need " + std::to_string(need) + " bytes, the file has " + std::to_string(size) +
           ")";
}

// Other variants: a picture over the limits is refused whatever its format.
// An uncompressed one has rows of a known length, and a file too short for
// them is refused too: a converter would make the missing rows up. The last
// row's fill may be missing, as some writers leave it out. Everything else
// (compression, odd depths) is the converter's to judge.
void refuseShortForeign(std::span<const std::uint8_t> b, BmpInspection& r) {
    const std::uint32_t infoSize = u32(b, 14);
    std::int64_t w = 0;
    std::int64_t h = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12) {
        w = u16(b, 18);
        h = u16(b, 20);
        bits = u16(b, 24);
    } else if (infoSize >= 16) {
        // Windows headers (40 bytes and more) and OS/2 2.x ones (16 to 64)
        // begin alike; the shortest OS/2 2.x header ends before the
        // compression, which is then none.
        w = static_cast<std::int32_t>(u32(b, kOffWidth));
        h = static_cast<std::int32_t>(u32(b, kOffHeight));
        if (h < 0) h = -h;  // top-down rows
        bits = u16(b, 28);
        compression = infoSize >= 20 ? u32(b, 30) : 0;
    } else {
        // No BMP has such a header; a converter may still read one and make
        // up the pixels the file lacks.
        r.kind = BmpInspection::Refused;
        r.problem = "the file's header is damaged (its info header claims " +
                    std::to_string(infoSize) + " bytes)";
        return;
    }
    if (w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) {
        r.kind = BmpInspection::Refused;
        r.problem = PictureTooLarge(w, h);
        return;
    }
    // BI_RLE8, BI_RLE4: the runs must reach the last row.
    if (((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) && w > 0 && h > 0) {
        r.problem = RleProblem(b, u32(b, 10), h, static_cast<int>(bits));
        if (!r.problem.empty())
            r.kind = BmpInspection::Refused;
        else
            r.problem = "it is not a 24-bit uncompressed BMP";
        return;
    }
    if (compression != 0 && compression != 3) return;  // BI_RGB, BI_BITFIELDS
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return;
    if (w <= 0 || h <= 0) return;
    const std::uint64_t rowBits = static_cast<std::uint64_t>(w) * bits;
    const std::uint64_t stride = (rowBits + 31) / 32 * 4;
    const std::uint64_t need =
        std::uint64_t{u32(b, 10)} + stride * static_cast<std::uint64_t>(h - 1) + (rowBits + 7) / 8;
    if (b.size() >= need) return;
    r.kind = BmpInspection::Refused;
    r.problem = truncated(w, h, need, b.size());
}

}  // namespace

BmpInspection InspectBmp(std::span<const std::uint8_t> bytes) {
    BmpInspection r;
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        r.problem = "it is not a BMP file";
        return r;
    }
    // An OS/2 file's info header is 12 bytes, every other one at least 40.
    const std::size_t headerSize = bytes.size() >= 18 && u32(bytes, 14) == 12 ? 26 : kBmpHeaderSize;
    if (bytes.size() < headerSize) {
        r.kind = BmpInspection::Refused;
        r.problem = "the file is truncated (" + std::to_string(bytes.size()) +
                    " bytes, a BMP header alone needs " + std::to_string(headerSize) + ")";
        return r;
    }
    if (headerSize != kBmpHeaderSize) {
        r.problem = "it is not a 24-bit uncompressed BMP";
        refuseShortForeign(bytes, r);
        return r;
    }
    const std::uint32_t infoSize = u32(bytes, 14);
    const std::uint16_t bits = u16(bytes, 28);
    const std::uint32_t compression = u32(bytes, 30);
    const std::uint32_t offBits = u32(bytes, 10);
    r.width = static_cast<std::int32_t>(u32(bytes, kOffWidth));
    r.height = static_cast<std::int32_t>(u32(bytes, kOffHeight));
    // Only the program's own layout is taken byte for byte; every other
    // variant (other depths, compression, V4/V5 headers, top-down rows, a gap
    // before the pixels) is left to a converter.
    if (infoSize != 40 || bits != 24 || compression != 0 || offBits != kBmpHeaderSize ||
        r.height < 0) {
        r.problem = "it is not a 24-bit uncompressed BMP";
        refuseShortForeign(bytes, r);
        return r;
    }
    r.kind = BmpInspection::Refused;
    if (r.width <= 0 || r.height <= 0) {
        r.problem = "the picture has no pixels (" + std::to_string(r.width) + " x " +
                    std::to_string(r.height) + ")";
        return r;
    }
    const std::int64_t pixels = std::int64_t{r.width} * r.height;
    if (r.width > kMaxSide || r.height > kMaxSide || pixels > kMaxPixels) {
        r.problem = PictureTooLarge(r.width, r.height);
        return r;
    }
    const std::uint64_t need =
        kBmpHeaderSize + std::uint64_t{paddedRow(r.width)} * static_cast<std::uint64_t>(r.height);
    if (bytes.size() < need) {
        r.problem = truncated(r.width, r.height, need, bytes.size());
        return r;
    }
    r.kind = BmpInspection::Canonical;
    r.problem.clear();
    return r;
}

std::string PictureTooLarge(std::int64_t w, std::int64_t h, std::int64_t maxPixels) {
    return "the picture is too large (" + std::to_string(w) + " x " + std::to_string(h) +
           " pixels; at most " + std::to_string(maxPixels >> 20) + " megapixels and " +
           std::to_string(kMaxSide) + " pixels a side)";
}

bool NormalizeWidth(MemoryStream& buffer) {
    const std::int32_t w = buffer.ReadInt32At(kOffWidth);
    const std::int32_t h = buffer.ReadInt32At(kOffHeight);
    const std::int32_t r = w % 4;
    if (r == 0) return false;
    // Only a buffer that InspectBmp accepted comes here; the check keeps any
    // other one from being read past its end.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide ||
        buffer.Size() < kBmpHeaderSize + (3 * static_cast<std::size_t>(w) + r) * h)
        throw Error("Stream read error");
    const std::int32_t c = 4 - r;
    const std::uint8_t* src = buffer.Data();
    const std::size_t oldRow = 3 * static_cast<std::size_t>(w) + r;
    const std::size_t newRow = 3 * static_cast<std::size_t>(w + c);
    std::vector<std::uint8_t> out(buffer.Size() + 3 * static_cast<std::size_t>(c) * h, 0);
    std::memcpy(out.data(), src, kBmpHeaderSize);
    for (std::int32_t i = 0; i < h; ++i) {
        const std::size_t from = kBmpHeaderSize + oldRow * i;
        const std::size_t to = kBmpHeaderSize + newRow * i;
        const std::size_t pixelBytes = 3 * static_cast<std::size_t>(w);
        std::memcpy(out.data() + to, src + from, pixelBytes);
        // The added columns repeat the bytes that end where the row's pixels
        // end: the last c pixels, or for a 1-pixel row 6 bytes before it too.
        std::memcpy(out.data() + to + pixelBytes, src + from + pixelBytes - 3 * c, 3 * c);
    }
    MemoryStream result(std::move(out));
    result.WriteInt32At(kOffWidth, w + c);
    // The size fields describe the widened rows and the whole buffer, so
    // that a file written from it says what it holds.
    result.WriteUInt32At(2, static_cast<std::uint32_t>(result.Size()));
    result.WriteUInt32At(34, static_cast<std::uint32_t>(newRow * static_cast<std::size_t>(h)));
    buffer = std::move(result);
    return true;
}

MemoryStream MakeBmp(std::int32_t width, std::int32_t height) {
    const std::size_t imageSize = paddedRow(width) * static_cast<std::size_t>(height);
    MemoryStream s(std::vector<std::uint8_t>(kBmpHeaderSize + imageSize, 0));
    std::uint8_t* b = s.Data();
    b[0] = 'B';
    b[1] = 'M';
    s.WriteUInt32At(2, static_cast<std::uint32_t>(kBmpHeaderSize + imageSize));
    s.WriteUInt32At(10, kBmpHeaderSize);
    s.WriteUInt32At(14, 40);
    s.WriteInt32At(kOffWidth, width);
    s.WriteInt32At(kOffHeight, height);
    b[26] = 1;   // planes
    b[28] = 24;  // bits per pixel
    s.WriteUInt32At(34, static_cast<std::uint32_t>(imageSize));
    s.WriteUInt32At(38, 2835);  // 72 dpi
    s.WriteUInt32At(42, 2835);
    return s;
}

std::vector<std::uint8_t> BmpFileBytes(const MemoryStream& buffer, std::int32_t width,
                                       std::int32_t height) {
    const std::size_t row = 3 * static_cast<std::size_t>(width);
    if (row % 4 == 0) return {buffer.Bytes().begin(), buffer.Bytes().end()};
    const std::size_t padded = paddedRow(width);
    const std::size_t imageSize = padded * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> out(kBmpHeaderSize + imageSize, 0);
    std::memcpy(out.data(), buffer.Data(), kBmpHeaderSize);
    for (std::int32_t i = 0; i < height; ++i)
        std::memcpy(out.data() + kBmpHeaderSize + padded * i,
                    buffer.Data() + kBmpHeaderSize + row * i, row);
    MemoryStream fixed(std::move(out));
    fixed.WriteUInt32At(2, static_cast<std::uint32_t>(kBmpHeaderSize + imageSize));
    fixed.WriteUInt32At(10, kBmpHeaderSize);
    fixed.WriteInt32At(kOffWidth, width);
    fixed.WriteInt32At(kOffHeight, height);
    fixed.WriteUInt32At(34, static_cast<std::uint32_t>(imageSize));
    return std::move(fixed.Vector());
}

void SaveBmpBuffer(const std::string& path, const MemoryStream& buffer, std::int32_t width,
                   std::int32_t height) {
    // Aligned rows are the file as it is: written without a copy, which
    // for a big picture is hundreds of megabytes that may not be there.
    if (3 * static_cast<std::size_t>(width) % 4 == 0) {
        WriteFileAtomically(path, buffer.Bytes());
        return;
    }
    WriteFileAtomically(path, BmpFileBytes(buffer, width, height));
}

}  // namespace zeltra
