/*
 * Converts BGR pixel rows into a grey picture and shrinks such a picture by averaging square
 * blocks. Both functions size their output themselves, so whatever it held before is replaced.
 */
#include "faces/graypicture.h"

#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra::faces {

void ToGray(const MemoryStream& bmp, std::int32_t width, std::int32_t height, GrayPicture& out) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // A negative width wraps in rowBytes above, but the sign tests come first and stop the product
    // from being used.
    if (width <= 0 || height <= 0 ||
        bmp.Size() < kBmpHeaderSize + rowBytes * static_cast<std::size_t>(height))
        throw Error("the picture buffer is shorter than its " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels");
    out.set_size(height, width);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = bmp.Data() + PixelOffset(0, y, width, height);
        unsigned char* dst = &out[y][0];
        for (std::int32_t x = 0; x < width; ++x, src += 3)
            dst[x] = static_cast<unsigned char>((src[0] + src[1] + src[2]) / 3);
    }
}

void ShrinkBy(const GrayPicture& in, int factor, GrayPicture& out) {
    // Rounds up so that a cut block still gets a pixel: 10 columns by factor 4 give (10 + 3) / 4 =
    // 3, the last covering columns 8 and 9. The factor must be at least 1.
    const long w = (in.nc() + factor - 1) / factor;
    const long h = (in.nr() + factor - 1) / factor;
    out.set_size(h, w);
    for (long y = 0; y < h; ++y) {
        const long y0 = y * factor, y1 = std::min(in.nr(), y0 + factor);
        for (long x = 0; x < w; ++x) {
            const long x0 = x * factor, x1 = std::min(in.nc(), x0 + factor);
            unsigned sum = 0;
            for (long yy = y0; yy < y1; ++yy)
                for (long xx = x0; xx < x1; ++xx) sum += in[yy][xx];
            const auto count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            // Half the count rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4 = 2,
            // not 1.
            out[y][x] = static_cast<unsigned char>((sum + count / 2) / count);
        }
    }
}

}  // namespace zeltra::faces
