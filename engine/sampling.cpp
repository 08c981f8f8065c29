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
Footprint nearestOf(souradnice S, std::int32_t width, std::int32_t height) {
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
void bilinearAxis(float s, std::int32_t size, std::int32_t& i0, std::int32_t& i1,
                  std::uint32_t& w) {
    const float p = ClampToEdge(s - 0.5f, size);
    i0 = std::min(static_cast<std::int32_t>(p), size - 1);
    i1 = i0 + 1 < size ? i0 + 1 : i0;
    w = static_cast<std::uint32_t>((p - static_cast<float>(i0)) * 256.0f + 0.5f);
}

Footprint bilinearOf(souradnice S, std::int32_t width, std::int32_t height) {
    Footprint f;
    bilinearAxis(S.x, width, f.x0, f.x1, f.wx);
    bilinearAxis(S.y, height, f.y0, f.y1, f.wy);
    return f;
}

// Moves S onto the picture by the edge rule; false when it is off it and the
// edges are black.
// Bilinear footprints keep themselves on the picture, so only nearest
// sampling moves S.
bool placed(souradnice& S, std::int32_t width, std::int32_t height, Edges edges,
            Sampling sampling) {
    if (IsInside(S, width, height)) return true;
    if (edges == Edges::Black) return false;
    if (sampling == Sampling::Nearest)
        S = souradnice(ClampToEdge(S.x, width), ClampToEdge(S.y, height));
    return true;
}

void bilinear(const PixelGrid& p, const Footprint& f, std::uint8_t* out) {
    const std::uint8_t* c00 = p.pixels + 3 * PixelIndex(f.x0, f.y0, p.width, p.height);
    const std::uint8_t* c10 = p.pixels + 3 * PixelIndex(f.x1, f.y0, p.width, p.height);
    const std::uint8_t* c01 = p.pixels + 3 * PixelIndex(f.x0, f.y1, p.width, p.height);
    const std::uint8_t* c11 = p.pixels + 3 * PixelIndex(f.x1, f.y1, p.width, p.height);
    const std::uint32_t ix = 256 - f.wx;
    const std::uint32_t iy = 256 - f.wy;
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t top = c00[c] * ix + c10[c] * f.wx;
        const std::uint32_t bottom = c01[c] * ix + c11[c] * f.wx;
        out[c] = static_cast<std::uint8_t>((top * iy + bottom * f.wy + 32768) >> 16);
    }
}

void copyPixel(const PixelGrid& p, std::int32_t x, std::int32_t y, std::uint8_t* out) {
    const std::uint8_t* c = p.pixels + 3 * PixelIndex(x, y, p.width, p.height);
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
}

// The map's point for a start pixel index; the float pair as stored.
souradnice mapPoint(const float* endPoint, std::size_t i) {
    return souradnice(endPoint[2 * i], endPoint[2 * i + 1]);
}

// The map's points around the footprint, weighed by its fractions (as floats:
// the result is a place to read from, not a colour).
souradnice mapBetween(const float* endPoint, const Footprint& f, std::int32_t width,
                      std::int32_t height) {
    const souradnice m00 = mapPoint(endPoint, PixelIndex(f.x0, f.y0, width, height));
    const souradnice m10 = mapPoint(endPoint, PixelIndex(f.x1, f.y0, width, height));
    const souradnice m01 = mapPoint(endPoint, PixelIndex(f.x0, f.y1, width, height));
    const souradnice m11 = mapPoint(endPoint, PixelIndex(f.x1, f.y1, width, height));
    const float fx = static_cast<float>(f.wx) / 256.0f;
    const float fy = static_cast<float>(f.wy) / 256.0f;
    const auto mix = [](float a, float b, float w) { return a + (b - a) * w; };
    return souradnice(mix(mix(m00.x, m10.x, fx), mix(m01.x, m11.x, fx), fy),
                      mix(mix(m00.y, m10.y, fx), mix(m01.y, m11.y, fx), fy));
}

}  // namespace

bool SamplePixel(const PixelGrid& picture, souradnice S, Edges edges, Sampling sampling,
                 std::uint8_t* out) {
    if (!placed(S, picture.width, picture.height, edges, sampling)) return false;
    if (sampling == Sampling::Nearest) {
        const Footprint f = nearestOf(S, picture.width, picture.height);
        copyPixel(picture, f.x0, f.y0, out);
    } else {
        bilinear(picture, bilinearOf(S, picture.width, picture.height), out);
    }
    return true;
}

void WarpRow(const PixelGrid& start, std::int32_t y, const souradnice* S, Edges edges,
             Sampling sampling, std::uint8_t* out) {
    std::uint8_t* dst = out + 3 * PixelIndex(0, y, start.width, start.height);
    for (std::int32_t x = 0; x < start.width; ++x, dst += 3)
        if (!SamplePixel(start, S[x], edges, sampling, dst)) dst[0] = dst[1] = dst[2] = 0;
}

void StoreMapPointsRow(std::int32_t width, std::int32_t height, std::int32_t y, const souradnice* S,
                       float* endPoint) {
    for (std::int32_t x = 0; x < width; ++x) {
        const std::size_t i = PixelIndex(x, y, width, height);
        endPoint[2 * i] = S[x].x;
        endPoint[2 * i + 1] = S[x].y;
    }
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
                          const souradnice* S, const std::uint32_t* endPixel, const float* endPoint,
                          const std::uint8_t* blendTable, Edges edges, Sampling sampling,
                          std::uint8_t* frame) {
    const std::int32_t W = start.width;
    const std::int32_t H = start.height;
    std::uint8_t* dst = frame + 3 * PixelIndex(0, y, W, H);
    for (std::int32_t x = 0; x < W; ++x, dst += 3) {
        souradnice s = S[x];
        if (!placed(s, W, H, edges, sampling)) {
            dst[0] = dst[1] = dst[2] = 0;
            continue;
        }
        std::uint8_t a[3];
        std::uint8_t b[3] = {0, 0, 0};
        if (sampling == Sampling::Nearest) {
            const Footprint f = nearestOf(s, W, H);
            copyPixel(start, f.x0, f.y0, a);
            const std::uint8_t* e =
                end.pixels + 3 * std::size_t{endPixel[PixelIndex(f.x0, f.y0, W, H)]};
            b[0] = e[0];
            b[1] = e[1];
            b[2] = e[2];
        } else {
            // The map's points carry the added half as S does: weighed
            // between start pixels, they are read like S.
            const Footprint f = bilinearOf(s, W, H);
            bilinear(start, f, a);
            SamplePixel(end, mapBetween(endPoint, f, W, H), edges, sampling, b);
        }
        for (int c = 0; c < 3; ++c) dst[c] = blendTable[a[c] * 256u + b[c]];
    }
}

}  // namespace zeltra
