#pragma once
// The pieces of a morph frame shared by everything that renders one (the
// morph run and the live preview), so that a frame at the same t is the same
// bytes whoever computes it: the weights of t, the pairs interpolated to t,
// the blend of a start and an end byte, and the rows of the two passes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/colourmatch.h"
#include "engine/engineoptions.h"
#include "model/outputsettings.h"
#include "model/radavektoru.h"
#include "model/souradnice.h"

namespace zeltra {

// t and s = 1 - t, each rounded to single precision.
struct FrameWeights {
    float t = 0.0f;
    float s = 1.0f;
};
// Frame k of N stands at t = k / (N + 1), rounded to single precision, then
// eased: Smooth takes t' = t * t * (3 - 2 t) (in double, rounded to single),
// which keeps 0, 1/2 and 1 where they are.
FrameWeights FrameWeightsOf(std::int64_t k, std::int32_t N, Ease ease = Ease::Linear);
FrameWeights FrameWeightsAt(float t, Ease ease = Ease::Linear);

// Where a frame stands in shape (the weights its lines are interpolated
// with) and in colour (the weights of its blend). Without the options' own
// eases and t's both are FrameWeightsOf(k, N, ease), the frames as they have
// always been. A shape t of the options is taken as it is, also beyond 0..1
// (its s = 1 - t then lies beyond them too); a colour t is clamped to 0..1.
struct FramePlace {
    FrameWeights shape;
    FrameWeights colour;
};
FramePlace FramePlaceOf(std::int64_t k, std::int32_t N, const EngineOptions& options);
// The same at t (the live preview's slider), where the options fix none.
FramePlace FramePlaceAt(float t, const EngineOptions& options);

// The interpolated vektors of one frame, freed however the frame ends.
struct FrameVectorList {
    Vektory* head = nullptr;
    FrameVectorList() = default;
    FrameVectorList(const FrameVectorList&) = delete;
    FrameVectorList& operator=(const FrameVectorList&) = delete;
    ~FrameVectorList() { FreeVektoryList(head); }
};
// Every pair's start and end vektor interpolated to t, in pair order.
void BuildFrameVectors(RadaVektoru* pairs, FrameWeights w, FrameVectorList& list);

// trunc(a * s + single(b * t)), the sum in double.
std::uint8_t BlendByte(std::uint8_t a, float s, std::uint8_t b, float t);
// BlendByte for every pair of bytes, index a * 256 + b.
std::vector<std::uint8_t> BlendTable(FrameWeights w);
// The alpha's table: round(a * s + b * t). The colours' truncation is what
// the morph has always given them; the alpha, new, is rounded so that two
// opaque pixels blend to an opaque one (255, not 254) and two transparent
// ones to 0.
std::vector<std::uint8_t> AlphaBlendTable(FrameWeights w);
// The tables a frame blends with: without `match` BlendTable(w), shared by
// the three channels (a stride of 0); with it one table per channel, kStride
// apart, of the start and end bytes first matched to the frame's colours
// (MatchedValue toward FrameStats at w.t).
struct FrameBlendTables {
    static constexpr std::size_t kStride = 256 * 256;
    std::vector<std::uint8_t> bytes;
    std::size_t stride = 0;
};
FrameBlendTables BlendTablesFor(FrameWeights w, const ColourMatch* match);

// The place of pixel (x, y) among the pixels of a buffer (bottom row first).
inline std::size_t PixelIndex(std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height) {
    return static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

// The map pass's row y: for every start pixel whose S lies on the image, the
// index of the end pixel it takes its colour from (other entries are left as
// they are: the caller fills them with pixel (0, 0) beforehand).
void StoreMapRow(std::int32_t width, std::int32_t height, std::int32_t y, const souradnice* S,
                 std::uint32_t* endPixel);

// The frame pass's row y: every frame pixel whose S lies on the image blends
// its start pixel with the end pixel the map gives that start pixel; the
// others are black. Pixels are those of a buffer (3 bytes each, bottom row
// first, from the first pixel). Channel c blends by the table at blendTable
// + c * channelStride (0: one table for all).
void BlendFrameRow(std::int32_t width, std::int32_t height, std::int32_t y, const souradnice* S,
                   const std::uint8_t* startPixels, const std::uint8_t* endPixels,
                   const std::uint32_t* endPixel, const std::uint8_t* blendTable,
                   std::uint8_t* frame, std::size_t channelStride = 0);

}  // namespace zeltra
