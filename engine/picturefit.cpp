#include "engine/picturefit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

namespace {

constexpr int kPrecision = 22;

double bicubic(double x) {
    constexpr double a = -0.5;
    x = std::fabs(x);
    if (x < 1.0) return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
    if (x < 2.0) return (((x - 5.0) * x + 8.0) * x - 4.0) * a;
    return 0.0;
}

// The source pixels and fixed-point weights of each output pixel on one axis.
struct AxisFilter {
    std::vector<std::int32_t> first;  // first source pixel per output pixel
    std::vector<std::int32_t> count;
    std::vector<std::int32_t> weights;  // `taps` per output pixel
    std::int32_t taps = 0;
};

AxisFilter axisFilter(std::int32_t sourceSize, double start, double length, std::int32_t size) {
    AxisFilter f;
    const double ratio = length / size;
    const double scale = std::max(ratio, 1.0);
    const double support = 2.0 * scale;
    f.taps = static_cast<std::int32_t>(std::ceil(support)) * 2 + 1;
    f.first.resize(static_cast<std::size_t>(size));
    f.count.resize(static_cast<std::size_t>(size));
    f.weights.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(f.taps), 0);
    std::vector<double> w(static_cast<std::size_t>(f.taps));
    for (std::int32_t i = 0; i < size; ++i) {
        const double centre = start + (i + 0.5) * ratio;
        const auto lo = std::clamp(static_cast<std::int32_t>(std::floor(centre - support + 0.5)), 0,
                                   sourceSize - 1);
        const auto hi = std::clamp(static_cast<std::int32_t>(std::floor(centre + support + 0.5)),
                                   lo + 1, sourceSize);
        const std::int32_t n = std::min(hi - lo, f.taps);
        double sum = 0.0;
        for (std::int32_t j = 0; j < n; ++j) {
            w[static_cast<std::size_t>(j)] = bicubic((lo + j + 0.5 - centre) / scale);
            sum += w[static_cast<std::size_t>(j)];
        }
        const auto at = static_cast<std::size_t>(i) * static_cast<std::size_t>(f.taps);
        for (std::int32_t j = 0; j < n; ++j) {
            const double v =
                sum != 0.0 ? w[static_cast<std::size_t>(j)] / sum : (j == 0 ? 1.0 : 0.0);
            f.weights[at + static_cast<std::size_t>(j)] =
                static_cast<std::int32_t>(std::lround(v * (1 << kPrecision)));
        }
        f.first[static_cast<std::size_t>(i)] = lo;
        f.count[static_cast<std::size_t>(i)] = n;
    }
    return f;
}

std::uint8_t toByte(std::int64_t v) {
    v = (v + (std::int64_t{1} << (kPrecision - 1))) >> kPrecision;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

// Resamples `rows` rows along them: source pixel x of a row lies at
// 3 * (x - colLo) of `src`'s row; the rows written are 3 * (the filter's
// size) bytes.
void acrossPass(const std::uint8_t* src, std::size_t srcStride, std::int32_t colLo,
                std::int32_t rows, const AxisFilter& fx, std::uint8_t* dst) {
    const std::size_t width = fx.first.size();
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::uint8_t* in = src + srcStride * static_cast<std::size_t>(y);
        std::uint8_t* o = dst + 3 * width * static_cast<std::size_t>(y);
        for (std::size_t i = 0; i < width; ++i) {
            const std::int32_t* w = fx.weights.data() + i * static_cast<std::size_t>(fx.taps);
            std::int64_t sum[3] = {0, 0, 0};
            for (std::int32_t j = 0; j < fx.count[i]; ++j) {
                const std::uint8_t* p = in + 3 * static_cast<std::size_t>(fx.first[i] + j - colLo);
                for (int c = 0; c < 3; ++c) sum[c] += std::int64_t{p[c]} * w[j];
            }
            for (int c = 0; c < 3; ++c) o[3 * i + static_cast<std::size_t>(c)] = toByte(sum[c]);
        }
    }
}

// Resamples `bytes` bytes of each row down the rows: source row y lies at
// (y - rowLo) rows of `srcStride` from `src`; the rows written are `bytes`
// long, one per output pixel of the filter.
void downPass(const std::uint8_t* src, std::size_t srcStride, std::size_t bytes, std::int32_t rowLo,
              const AxisFilter& fy, std::uint8_t* dst) {
    for (std::size_t i = 0; i < fy.first.size(); ++i) {
        const std::int32_t* w = fy.weights.data() + i * static_cast<std::size_t>(fy.taps);
        std::uint8_t* o = dst + bytes * i;
        for (std::size_t b = 0; b < bytes; ++b) {
            std::int64_t sum = 0;
            for (std::int32_t j = 0; j < fy.count[i]; ++j)
                sum +=
                    std::int64_t{
                        src[srcStride * static_cast<std::size_t>(fy.first[i] + j - rowLo) + b]} *
                    w[j];
            o[b] = toByte(sum);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> ResamplePixels(const std::uint8_t* pixels, std::int32_t sourceWidth,
                                         std::int32_t sourceHeight, std::size_t stride,
                                         const SourceRect& rect, std::int32_t width,
                                         std::int32_t height) {
    const AxisFilter fx = axisFilter(sourceWidth, rect.x, rect.width, width);
    const AxisFilter fy = axisFilter(sourceHeight, rect.y, rect.height, height);
    // Only the rows and columns the passes read.
    const std::int32_t rowLo = fy.first.front();
    const std::int32_t rowHi = fy.first.back() + fy.count.back();
    const std::int32_t colLo = fx.first.front();
    const std::int32_t colHi = fx.first.back() + fx.count.back();
    const std::size_t across = 3 * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> out(across * static_cast<std::size_t>(height));
    // Across first, as every fit did; down first where that keeps the
    // picture between the passes more than four times smaller (a tall
    // picture stretched wide and flat: across first made 10000 x 65536
    // pixels of 1 x 65536, 1.9 GB). A fit by one scale needs about as much
    // either way and stays as it was; only a change of the picture's shape
    // by a factor of about four or more takes the other order (its bytes
    // differ by the rounding between the passes).
    const auto acrossFirst =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rowHi - rowLo);
    const auto downFirst =
        static_cast<std::uint64_t>(colHi - colLo) * static_cast<std::uint64_t>(height);
    if (4 * downFirst < acrossFirst) {
        const std::size_t midStride = 3 * static_cast<std::size_t>(colHi - colLo);
        std::vector<std::uint8_t> mid(midStride * static_cast<std::size_t>(height));
        downPass(pixels + 3 * static_cast<std::size_t>(colLo), stride, midStride, 0, fy,
                 mid.data());
        acrossPass(mid.data(), midStride, colLo, height, fx, out.data());
    } else {
        std::vector<std::uint8_t> mid(across * static_cast<std::size_t>(rowHi - rowLo));
        acrossPass(pixels + stride * static_cast<std::size_t>(rowLo), stride, 0, rowHi - rowLo, fx,
                   mid.data());
        downPass(mid.data(), across, across, rowLo, fy, out.data());
    }
    return out;
}

MemoryStream FitPicture(const MemoryStream& picture, std::int32_t width, std::int32_t height,
                        Fit fit) {
    if (fit == Fit::Faces) throw Error("A picture is fitted by the faces only once they are found");
    const std::int32_t sw = picture.ReadInt32At(kOffWidth);
    const std::int32_t sh = picture.ReadInt32At(kOffHeight);
    const std::size_t stride =
        (3 * static_cast<std::size_t>(std::max(sw, 0)) + 3) & ~std::size_t{3};
    if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0 ||
        picture.Size() < kBmpHeaderSize + stride * static_cast<std::size_t>(sh))
        throw Error("The picture buffer does not hold " + std::to_string(sw) + " x " +
                    std::to_string(sh) + " pixels");
    if (sw == width && sh == height)
        return MemoryStream(
            std::vector<std::uint8_t>(picture.Bytes().begin(), picture.Bytes().end()));

    // Top row first while resampling, so that crops and pads are placed
    // from the top as a person sees the picture.
    std::vector<std::uint8_t> top(stride * static_cast<std::size_t>(sh));
    for (std::int32_t y = 0; y < sh; ++y)
        std::memcpy(top.data() + stride * static_cast<std::size_t>(y),
                    picture.Data() + kBmpHeaderSize + stride * static_cast<std::size_t>(sh - 1 - y),
                    stride);

    SourceRect rect{0, 0, static_cast<double>(sw), static_cast<double>(sh)};
    std::int32_t innerW = width, innerH = height;  // the picture's part of the result
    const double sx = static_cast<double>(width) / sw;
    const double sy = static_cast<double>(height) / sh;
    if (fit == Fit::Cover) {
        const double s = std::max(sx, sy);
        rect.width = width / s;
        rect.height = height / s;
        rect.x = (sw - rect.width) / 2;
        rect.y = (sh - rect.height) / 2;
    } else if (fit == Fit::Contain) {
        const double s = std::min(sx, sy);
        innerW = std::clamp(static_cast<std::int32_t>(std::lround(sw * s)), 1, width);
        innerH = std::clamp(static_cast<std::int32_t>(std::lround(sh * s)), 1, height);
    }
    const std::vector<std::uint8_t> inner =
        ResamplePixels(top.data(), sw, sh, stride, rect, innerW, innerH);

    MemoryStream out = MakeBmp(width, height);
    const std::size_t outStride = (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    const std::int32_t left = (width - innerW) / 2;
    const std::int32_t above = (height - innerH) / 2;
    for (std::int32_t y = 0; y < innerH; ++y) {
        const std::int32_t row = height - 1 - (above + y);  // bottom-up in the file
        std::memcpy(
            out.Data() + kBmpHeaderSize + outStride * static_cast<std::size_t>(row) +
                3 * static_cast<std::size_t>(left),
            inner.data() + 3 * static_cast<std::size_t>(innerW) * static_cast<std::size_t>(y),
            3 * static_cast<std::size_t>(innerW));
    }
    return out;
}

}  // namespace zeltra
