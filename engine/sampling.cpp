#include "engine/sampling.h"

#include <algorithm>
#include <cmath>

#include "engine/fieldmapping.h"
#include "engine/morphframe.h"

namespace zeltra {

namespace {

// Where S reads the picture: the pixel at or before it in each direction,
// the one after it (the same at the last column or row) and the weights of
// the second, in 256ths.
struct Footprint {
    std::int32_t x0, x1, y0, y1;
    std::uint32_t wx, wy;
};

// The nearest pixel of an S on the picture (IsInside, or moved onto it):
// trunc(S), the conversions in range.
[[gnu::always_inline]] inline Footprint nearestOf(souradnice S, std::int32_t width,
                                                  std::int32_t height) {
    Footprint f;
    f.x0 = std::min(static_cast<std::int32_t>(S.x), width - 1);
    f.y0 = std::min(static_cast<std::int32_t>(S.y), height - 1);
    f.x1 = f.x0;
    f.y1 = f.y0;
    f.wx = f.wy = 0;
    return f;
}

// One axis of the bilinear footprint: S carries WarpPoint's added half, so
// the point read is S - 1/2, kept within the first and the last pixel.
[[gnu::always_inline]] inline void bilinearAxis(float s, std::int32_t size, std::int32_t& i0,
                                                std::int32_t& i1, std::uint32_t& w) {
    const float p = ClampToEdge(s - 0.5f, size);
    i0 = std::min(static_cast<std::int32_t>(p), size - 1);
    i1 = i0 + 1 < size ? i0 + 1 : i0;
    w = static_cast<std::uint32_t>((p - static_cast<float>(i0)) * 256.0f + 0.5f);
}

[[gnu::always_inline]] inline Footprint bilinearOf(souradnice S, std::int32_t width,
                                                   std::int32_t height) {
    Footprint f;
    bilinearAxis(S.x, width, f.x0, f.x1, f.wx);
    bilinearAxis(S.y, height, f.y0, f.y1, f.wy);
    return f;
}

// Moves S onto the picture by the edge rule; false when it is off it and the
// edges are black.
// Bilinear footprints keep themselves on the picture, so only nearest
// sampling moves S.
[[gnu::always_inline]] inline bool placed(souradnice& S, std::int32_t width, std::int32_t height,
                                          Edges edges, Sampling sampling) {
    if (IsInside(S, width, height)) return true;
    if (edges == Edges::Black) return false;
    if (sampling == Sampling::Nearest)
        S = souradnice(ClampToEdge(S.x, width), ClampToEdge(S.y, height));
    return true;
}

// The four pixels of a footprint: the top pair and the bottom pair.
struct Corners {
    const std::uint8_t *c00, *c10, *c01, *c11;
};

[[gnu::always_inline]] inline Corners cornersOf(const PixelGrid& p, const Footprint& f) {
    const std::size_t row = 3 * static_cast<std::size_t>(p.width);
    const std::uint8_t* top = p.pixels + row * static_cast<std::size_t>(p.height - 1 - f.y0);
    const std::uint8_t* bottom = p.pixels + row * static_cast<std::size_t>(p.height - 1 - f.y1);
    const std::size_t x0 = 3 * static_cast<std::size_t>(f.x0);
    const std::size_t x1 = 3 * static_cast<std::size_t>(f.x1);
    return {top + x0, top + x1, bottom + x0, bottom + x1};
}

// The formula's products multiplied out: the same integers, four
// multiplications a byte.
struct Weights {
    std::uint32_t w00, w10, w01, w11;
};

[[gnu::always_inline]] inline Weights weightsOf(const Footprint& f) {
    const std::uint32_t ix = 256 - f.wx;
    const std::uint32_t iy = 256 - f.wy;
    return {ix * iy, f.wx * iy, ix * f.wy, f.wx * f.wy};
}

[[gnu::always_inline]] inline void weigh(const Corners& k, const Weights& w, std::uint8_t* out) {
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<std::uint8_t>(
            (k.c00[c] * w.w00 + k.c10[c] * w.w10 + k.c01[c] * w.w01 + k.c11[c] * w.w11 + 32768) >>
            16);
}

[[gnu::always_inline]] inline void bilinear(const PixelGrid& p, const Footprint& f,
                                            std::uint8_t* out) {
    weigh(cornersOf(p, f), weightsOf(f), out);
}

[[gnu::always_inline]] inline void copyPixel(const PixelGrid& p, std::int32_t x, std::int32_t y,
                                             std::uint8_t* out) {
    const std::uint8_t* c = p.pixels + 3 * PixelIndex(x, y, p.width, p.height);
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
}

[[gnu::always_inline]] inline bool sample(const PixelGrid& picture, souradnice S, Edges edges,
                                          Sampling sampling, std::uint8_t* out) {
    if (!placed(S, picture.width, picture.height, edges, sampling)) return false;
    if (sampling == Sampling::Nearest) {
        const Footprint f = nearestOf(S, picture.width, picture.height);
        copyPixel(picture, f.x0, f.y0, out);
    } else {
        bilinear(picture, bilinearOf(S, picture.width, picture.height), out);
    }
    return true;
}

}  // namespace

bool SamplePixel(const PixelGrid& picture, souradnice S, Edges edges, Sampling sampling,
                 std::uint8_t* out) {
    return sample(picture, S, edges, sampling, out);
}

void WarpRow(const PixelGrid& start, std::int32_t y, const souradnice* S, Edges edges,
             Sampling sampling, std::uint8_t* out) {
    std::uint8_t* dst = out + 3 * PixelIndex(0, y, start.width, start.height);
    for (std::int32_t x = 0; x < start.width; ++x, dst += 3)
        if (!sample(start, S[x], edges, sampling, dst)) dst[0] = dst[1] = dst[2] = 0;
}

void StoreMappedEndRow(const PixelGrid& end, std::int32_t y, const souradnice* S, Edges edges,
                       Sampling sampling, std::uint8_t* endOnStart) {
    std::uint8_t* dst = endOnStart + 3 * PixelIndex(0, y, end.width, end.height);
    for (std::int32_t x = 0; x < end.width; ++x, dst += 3)
        if (!sample(end, S[x], edges, sampling, dst)) dst[0] = dst[1] = dst[2] = 0;
}

void StoreExtendedMapRow(std::int32_t width, std::int32_t height, std::int32_t y,
                         const souradnice* S, std::uint32_t* endPixel) {
    for (std::int32_t x = 0; x < width; ++x) {
        souradnice s = S[x];
        placed(s, width, height, Edges::Extend, Sampling::Nearest);
        const Footprint f = nearestOf(s, width, height);
        endPixel[PixelIndex(x, y, width, height)] =
            static_cast<std::uint32_t>(PixelIndex(f.x0, f.y0, width, height));
    }
}

void BlendSampledFrameRow(const PixelGrid& start, const PixelGrid& end, std::int32_t y,
                          const souradnice* S, const std::uint32_t* endPixel,
                          const std::uint8_t* endOnStart, const std::uint8_t* blendTable,
                          Edges edges, Sampling sampling, std::uint8_t* frame,
                          std::size_t channelStride) {
    const std::int32_t W = start.width;
    const std::int32_t H = start.height;
    const PixelGrid mapped{endOnStart, W, H};
    std::uint8_t* dst = frame + 3 * PixelIndex(0, y, W, H);
    for (std::int32_t x = 0; x < W; ++x, dst += 3) {
        souradnice s = S[x];
        if (!placed(s, W, H, edges, sampling)) {
            dst[0] = dst[1] = dst[2] = 0;
            continue;
        }
        std::uint8_t a[3];
        std::uint8_t b[3];
        if (sampling == Sampling::Nearest) {
            const Footprint f = nearestOf(s, W, H);
            copyPixel(start, f.x0, f.y0, a);
            const std::uint8_t* e =
                end.pixels + 3 * std::size_t{endPixel[PixelIndex(f.x0, f.y0, W, H)]};
            b[0] = e[0];
            b[1] = e[1];
            b[2] = e[2];
        } else {
            // One footprint reads both: the start picture and the end
            // picture as the map carried it onto the start picture's pixels.
            const Footprint f = bilinearOf(s, W, H);
            const Weights w = weightsOf(f);
            weigh(cornersOf(start, f), w, a);
            weigh(cornersOf(mapped, f), w, b);
        }
        for (int c = 0; c < 3; ++c)
            dst[c] = blendTable[static_cast<std::size_t>(c) * channelStride + a[c] * 256u + b[c]];
    }
}

}  // namespace zeltra
