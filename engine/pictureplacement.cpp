#include "engine/pictureplacement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/parallelrows.h"
#include "engine/picturefit.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

namespace {

// The bicubic kernel's four weights for a point `f` (0 <= f < 1) past the
// second of four pixels.
std::array<double, 4> cubicWeights(double f) {
    constexpr double a = -0.5;
    const auto near = [](double x) { return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0; };
    const auto far = [](double x) { return (((x - 5.0) * x + 8.0) * x - 4.0) * a; };
    return {far(f + 1.0), near(f), near(1.0 - f), far(2.0 - f)};
}

// Pixel i of a row or column of n, the nearest edge pixel past its ends.
std::int32_t clamped(std::int64_t i, std::int32_t n) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(i, 0, n - 1));
}

// A coordinate brought to within two pixels of the picture: every point
// beyond reads the edge pixel alike, and far points stay within the integers.
double nearPicture(double v, std::int32_t n) { return std::clamp(v, -2.0, n + 1.0); }

}  // namespace

MemoryStream PlacePicture(const MemoryStream& picture, std::int32_t width, std::int32_t height,
                          const Similarity& m) {
    const std::int32_t sw = picture.ReadInt32At(kOffWidth);
    const std::int32_t sh = picture.ReadInt32At(kOffHeight);
    const std::size_t stride =
        (3 * static_cast<std::size_t>(std::max(sw, 0)) + 3) & ~std::size_t{3};
    if (sw <= 0 || sh <= 0 ||
        picture.Size() < kBmpHeaderSize + stride * static_cast<std::size_t>(sh))
        throw Error("The picture buffer does not hold " + std::to_string(sw) + " x " +
                    std::to_string(sh) + " pixels");
    if (width <= 0 || height <= 0)
        throw Error("Cannot place a picture on " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels");
    // The canvas's corners mapped: finite there, finite everywhere between.
    bool finite = std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.dx) &&
                  std::isfinite(m.dy) && m.Scale() > 1e-9;
    for (const double x : {0.0, width - 1.0})
        for (const double y : {0.0, height - 1.0}) {
            double px = 0, py = 0;
            m.Map(x, y, px, py);
            finite = finite && std::isfinite(px) && std::isfinite(py);
        }
    if (!finite) throw Error("Cannot place a picture by a map that is not finite or has no size");

    // Top row first, as the map counts rows.
    std::vector<std::uint8_t> work(stride * static_cast<std::size_t>(sh));
    for (std::int32_t y = 0; y < sh; ++y)
        std::memcpy(work.data() + stride * static_cast<std::size_t>(y),
                    picture.Data() + kBmpHeaderSize + stride * static_cast<std::size_t>(sh - 1 - y),
                    stride);
    std::size_t workStride = stride;
    std::int32_t ww = sw, wh = sh;
    // Shrunk first to about the canvas's scale: the bicubic taps alone would
    // skip source pixels and alias.
    double kx = 1.0, ky = 1.0;
    if (const double s = m.Scale(); s > 1.0 + 1e-9) {
        ww = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(sw / s)));
        wh = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(sh / s)));
        work = ResamplePixels(work.data(), sw, sh, stride,
                              {0, 0, static_cast<double>(sw), static_cast<double>(sh)}, ww, wh);
        workStride = 3 * static_cast<std::size_t>(ww);
        kx = static_cast<double>(sw) / ww;
        ky = static_cast<double>(sh) / wh;
    }

    MemoryStream out = MakeBmp(width, height);
    const std::size_t outStride = (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    std::uint8_t* const outPixels = out.Data() + kBmpHeaderSize;
    const std::uint8_t* const in = work.data();
    ForEachRow(height, ResolveThreads(0, height),
               [&](std::int32_t y, int) {
                   std::uint8_t* row = outPixels + outStride * static_cast<std::size_t>(
                                                                   height - 1 - y);  // bottom-up
                   for (std::int32_t x = 0; x < width; ++x) {
                       double px = 0, py = 0;
                       m.Map(x, y, px, py);
                       // From the source's pixel centres to the shrunk copy's.
                       px = nearPicture((px + 0.5) / kx - 0.5, ww);
                       py = nearPicture((py + 0.5) / ky - 0.5, wh);
                       const double fx = std::floor(px), fy = std::floor(py);
                       const std::array<double, 4> wx = cubicWeights(px - fx);
                       const std::array<double, 4> wy = cubicWeights(py - fy);
                       const auto ix = static_cast<std::int64_t>(fx) - 1;
                       const auto iy = static_cast<std::int64_t>(fy) - 1;
                       std::array<std::int32_t, 4> cols{};
                       for (int k = 0; k < 4; ++k) cols[k] = 3 * clamped(ix + k, ww);
                       double sum[3] = {0, 0, 0};
                       for (int j = 0; j < 4; ++j) {
                           const std::uint8_t* src =
                               in + workStride * static_cast<std::size_t>(clamped(iy + j, wh));
                           double across[3] = {0, 0, 0};
                           for (int k = 0; k < 4; ++k)
                               for (int c = 0; c < 3; ++c) across[c] += wx[k] * src[cols[k] + c];
                           for (int c = 0; c < 3; ++c) sum[c] += wy[j] * across[c];
                       }
                       for (int c = 0; c < 3; ++c)
                           row[3 * static_cast<std::size_t>(x) + static_cast<std::size_t>(c)] =
                               static_cast<std::uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
                   }
               },
               {});
    return out;
}

}  // namespace zeltra
