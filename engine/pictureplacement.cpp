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

// The picture carried on past its edges: a point beyond an edge takes the
// mean of that edge's pixels within its distance from the edge on either
// side of its foot, so that the edge's detail blurs away with the distance
// instead of running on in streaks (as repeating the edge pixel does).
class EdgeFill {
public:
    EdgeFill(const std::uint8_t* pixels, std::size_t stride, std::int32_t w, std::int32_t h)
        : w_(w), h_(h) {
        const auto row = [&](std::int32_t y) {
            return pixels + stride * static_cast<std::size_t>(y);
        };
        left_ = sums(h, [&](std::int32_t i) { return row(i); });
        right_ =
            sums(h, [&](std::int32_t i) { return row(i) + 3 * static_cast<std::size_t>(w - 1); });
        top_ = sums(w, [&](std::int32_t i) { return row(0) + 3 * static_cast<std::size_t>(i); });
        bottom_ =
            sums(w, [&](std::int32_t i) { return row(h - 1) + 3 * static_cast<std::size_t>(i); });
    }

    // For a point off the picture (in its pixels, centres at whole numbers).
    void At(double px, double py, double out[3]) const {
        const double ex = px < 0 ? -px : std::max(0.0, px - (w_ - 1));
        const double ey = py < 0 ? -py : std::max(0.0, py - (h_ - 1));
        const std::vector<double>& column = px < 0 ? left_ : right_;
        const std::vector<double>& across = py < 0 ? top_ : bottom_;
        if (ey == 0) return mean(column, h_, py, ex, out);
        if (ex == 0) return mean(across, w_, px, ey, out);
        // Beyond a corner: both edges, each as far as the point is beyond
        // the other, so that the fill meets the sides' fills.
        const double reach = std::hypot(ex, ey);
        double a[3], b[3];
        mean(column, h_, std::clamp(py, 0.0, h_ - 1.0), reach, a);
        mean(across, w_, std::clamp(px, 0.0, w_ - 1.0), reach, b);
        const double side = ex / (ex + ey);  // at most 1, however far the point
        for (int c = 0; c < 3; ++c) out[c] = a[c] * side + b[c] * (1 - side);
    }

private:
    // The running sums of an edge's n pixels, 3 channels each.
    template <class PixelAt>
    static std::vector<double> sums(std::int32_t n, const PixelAt& at) {
        std::vector<double> s(3 * (static_cast<std::size_t>(n) + 1), 0.0);
        for (std::int32_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < 3; ++c)
                s[3 * static_cast<std::size_t>(i + 1) + c] =
                    s[3 * static_cast<std::size_t>(i) + c] + at(i)[c];
        return s;
    }
    // The mean of the edge's pixels within `reach` of `centre`, the nearest
    // one where none is that near.
    static void mean(const std::vector<double>& s, std::int32_t n, double centre, double reach,
                     double out[3]) {
        auto lo = static_cast<std::int64_t>(std::ceil(std::max(centre - reach, 0.0)));
        auto hi = static_cast<std::int64_t>(std::floor(std::min(centre + reach, n - 1.0)));
        if (lo > hi) lo = hi = clamped(std::llround(centre), n);
        for (std::size_t c = 0; c < 3; ++c)
            out[c] = (s[3 * static_cast<std::size_t>(hi + 1) + c] -
                      s[3 * static_cast<std::size_t>(lo) + c]) /
                     static_cast<double>(hi - lo + 1);
    }

    std::int32_t w_, h_;
    std::vector<double> left_, right_, top_, bottom_;
};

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
    const EdgeFill edges(in, workStride, ww, wh);
    ForEachRow(
        height, ResolveThreads(0, height),
        [&](std::int32_t y, int) {
            std::uint8_t* row =
                outPixels + outStride * static_cast<std::size_t>(height - 1 - y);  // bottom-up
            for (std::int32_t x = 0; x < width; ++x) {
                double px = 0, py = 0;
                m.Map(x, y, px, py);
                // From the source's pixel centres to the shrunk copy's.
                px = (px + 0.5) / kx - 0.5;
                py = (py + 0.5) / ky - 0.5;
                std::uint8_t* const to = row + 3 * static_cast<std::size_t>(x);
                if (px < 0 || py < 0 || px > ww - 1 || py > wh - 1) {
                    double fill[3];
                    edges.At(px, py, fill);
                    for (int c = 0; c < 3; ++c)
                        to[c] =
                            static_cast<std::uint8_t>(std::clamp(std::lround(fill[c]), 0L, 255L));
                    continue;
                }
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
                    to[c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
            }
        },
        {});
    return out;
}

}  // namespace zeltra
