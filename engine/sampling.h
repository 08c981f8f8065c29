#pragma once
// Reading a picture at a mapped point: which pixels a point that falls
// between pixels or off the picture takes its colour from.
//
// S is a mapped point as WarpPoint gives it, one half already added to each
// coordinate. Nearest sampling takes the pixel (trunc(S.x), trunc(S.y)), as
// the warp always has. Bilinear sampling reads the point S - (1/2, 1/2) with
// pixel (x, y) standing at the integer point (x, y) (so a mapping that moves
// nothing reads every pixel itself): the four pixels around it weighed by its
// fractions, each fraction rounded to a 256th (round half up), the sum of the
// weighted bytes rounded half up:
//   c = ((c00 (256 - wx) + c10 wx) (256 - wy) + (c01 (256 - wx) + c11 wx) wy
//        + 32768) >> 16.
// Integers only after the fractions, so every thread and machine gets the
// same bytes. A point beyond the middle of the first or the last pixel reads
// that pixel.
//
// With black edges a point counts as on the picture when IsInside says so
// (the nearest rule's own test), elsewhere it is black. With extended edges a
// point off the picture reads the picture's nearest edge pixel (NaN counts
// as 0).

#include <cstddef>
#include <cstdint>

#include "model/outputsettings.h"
#include "model/souradnice.h"

namespace zeltra {

// A picture's pixels as the buffers hold them: rows of 3 * width bytes (blue,
// green, red), bottom row first.
struct PixelGrid {
    const std::uint8_t* pixels;
    std::int32_t width;
    std::int32_t height;
};

// v moved into [0, size - 1]; NaN to 0.
inline float ClampToEdge(float v, std::int32_t size) {
    if (!(v > 0.0f)) return 0.0f;
    const auto last = static_cast<float>(size - 1);
    return v > last ? last : v;
}

// The colour of `picture` at S into out[0..2]; false (out untouched) when S
// is off the picture and the edges are black.
bool SamplePixel(const PixelGrid& picture, souradnice S, Edges edges, Sampling sampling,
                 std::uint8_t* out);

// The warp's row y: every pixel of `out` (laid out like the picture) takes the
// colour of the start picture at its S, or black.
void WarpRow(const PixelGrid& start, std::int32_t y, const souradnice* S, Edges edges,
             Sampling sampling, std::uint8_t* out);

// The map pass's row y for sampling other than nearest: each start pixel
// takes the colour of the end picture read at its S (sampled and edged as
// asked; black off the picture with black edges), into a picture laid out
// like the start picture: the end picture carried onto the start picture's
// pixels, which the frames then read like the start picture.
void StoreMappedEndRow(const PixelGrid& end, std::int32_t y, const souradnice* S, Edges edges,
                       Sampling sampling, std::uint8_t* endOnStart);

// The map pass's row y as the index of the end pixel each start pixel takes
// its colour from, every S moved onto the picture first (nearest sampling
// with extended edges).
void StoreExtendedMapRow(std::int32_t width, std::int32_t height, std::int32_t y,
                         const souradnice* S, std::uint32_t* endPixel);

// The frame pass's row y for any sampling and edges: the start picture read
// at S, the end picture where the map takes S (nearest: the end pixel of the
// start pixel S falls on, from endPixel; bilinear: endOnStart read at S like
// the start picture), the two blended by the table (index a * 256 + b;
// channel c's at blendTable + c * channelStride). Off the picture with black
// edges the frame pixel is black.
void BlendSampledFrameRow(const PixelGrid& start, const PixelGrid& end, std::int32_t y,
                          const souradnice* S, const std::uint32_t* endPixel,
                          const std::uint8_t* endOnStart, const std::uint8_t* blendTable,
                          Edges edges, Sampling sampling, std::uint8_t* frame,
                          std::size_t channelStride = 0);

}  // namespace zeltra
