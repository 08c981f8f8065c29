/*
 * Turns a frame's place in the sequence into weights, interpolated line pairs and byte blend
 * tables, and holds the row loops that use them. The shape weights go to BuildFrameVectors, the
 * colour weights to the table builders, so geometry and colour can run at different speeds.
 * StoreMapRow fills an index array that BlendFrameRow later reads at whatever start pixel a frame
 * pixel lands on, so the whole map must be finished before the first frame row is blended. Nothing
 * is kept between calls, and each row function writes just its own row, so different rows can run
 * at the same time.
 */
#include "engine/morphframe.h"

#include <algorithm>
#include <cmath>

#include "engine/fieldmapping.h"
#include "model/vektor.h"

namespace zeltra {

namespace {

// Takes weight, value, weight, value. A product of two floats is exact in double, so precision is
// lost only in the sum and the final conversion.
float lerp(float s, float a, float t, float b) {
    return static_cast<float>(double{s} * double{a} + double{t} * double{b});
}

// trunc(v) for a v that IsInside has placed on the image: in range, so the
// plain conversion is truncToInt's.
std::int32_t onImage(float v) { return static_cast<std::int32_t>(v); }

}  // namespace

// N is widened before 1 is added, so the largest N cannot overflow. Frame 1 of 3 gives t = 1 / 4 =
// 0.25, which Smooth turns into 0.0625 * 2.5 = 0.15625.
FrameWeights FrameWeightsOf(std::int64_t k, std::int32_t N, Ease ease) {
    return FrameWeightsAt(
        static_cast<float>(static_cast<double>(k) / (static_cast<double>(N) + 1.0)), ease);
}

FrameWeights FrameWeightsAt(float t, Ease ease) {
    if (ease == Ease::Smooth) {
        const double d = t;
        t = static_cast<float>(d * d * (3.0 - 2.0 * d));
    }
    // s is taken from the eased t, so the two weights still complement each other after easing.
    return {t, static_cast<float>(1.0 - double{t})};
}

FramePlace FramePlaceOf(std::int64_t k, std::int32_t N, const EngineOptions& options) {
    const float t = static_cast<float>(static_cast<double>(k) / (static_cast<double>(N) + 1.0));
    FramePlace place = FramePlaceAt(t, options);
    // A fixed t replaces the one computed from k and, with the default linear ease, is not eased
    // again.
    if (options.shapeT) place.shape = FrameWeightsAt(*options.shapeT);
    if (options.colourT) place.colour = FrameWeightsAt(std::clamp(*options.colourT, 0.0f, 1.0f));
    return place;
}

FramePlace FramePlaceAt(float t, const EngineOptions& options) {
    return {FrameWeightsAt(t, options.shapeEase.value_or(options.ease)),
            FrameWeightsAt(t, options.colourEase.value_or(options.ease))};
}

void BuildFrameVectors(RadaVektoru* pairs, FrameWeights w, FrameVectorList& list) {
    // Walking the links rather than the nodes makes an empty list and an append the same case;
    // vektors already in the list stay in front. Each new node is linked at once, so the list owns
    // it even if a later allocation throws.
    Vektory** tail = &list.head;
    while (*tail != nullptr) tail = &(*tail)->Next;
    for (RadaVektoru* r = pairs; r != nullptr; r = r->Next) {
        const vektor& a = r->StartVec;
        const vektor& b = r->EndVec;
        const souradnice P(lerp(w.s, a.P.x, w.t, b.P.x), lerp(w.s, a.P.y, w.t, b.P.y));
        const souradnice Q(lerp(w.s, a.Q.x, w.t, b.Q.x), lerp(w.s, a.Q.y, w.t, b.Q.y));
        *tail = new Vektory(vektor(P, Q));
        tail = &(*tail)->Next;
    }
}

// Weights in [0, 1] keep the sum within a byte; the clamp only guards the
// conversion.
std::uint8_t BlendByte(std::uint8_t a, float s, std::uint8_t b, float t) {
    // Only the end byte's product is rounded to single before the sum. Since the sum is then
    // truncated, changing this order or precision can shift a result by one.
    const float bt = static_cast<float>(double{static_cast<float>(b)} * double{t});
    const std::int32_t v = truncToInt(static_cast<double>(a) * double{s} + double{bt});
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

std::vector<std::uint8_t> BlendTable(FrameWeights w) {
    std::vector<std::uint8_t> table(256 * 256);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            table[static_cast<std::size_t>(a * 256 + b)] =
                BlendByte(static_cast<std::uint8_t>(a), w.s, static_cast<std::uint8_t>(b), w.t);
    return table;
}

std::vector<std::uint8_t> AlphaBlendTable(FrameWeights w) {
    std::vector<std::uint8_t> table(256 * 256);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            // Both products stay in double here, unlike in BlendByte. Bytes 100 and 201 at equal
            // weights sum to 150.5, which gives 151 here and 150 there.
            const double v =
                static_cast<double>(a) * double{w.s} + static_cast<double>(b) * double{w.t};
            table[static_cast<std::size_t>(a * 256 + b)] =
                static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
    return table;
}

FrameBlendTables BlendTablesFor(FrameWeights w, const ColourMatch* match) {
    if (!match) return {BlendTable(w), 0};
    FrameBlendTables tables{std::vector<std::uint8_t>(3 * FrameBlendTables::kStride),
                            FrameBlendTables::kStride};
    const ColourStats frame = FrameStats(*match, w.t);
    for (int c = 0; c < 3; ++c) {
        std::uint8_t* table = tables.bytes.data() + static_cast<std::size_t>(c) * tables.stride;
        // Matching depends on one byte at a time, so each channel needs 512 MatchedValue calls
        // instead of two for each of its 65536 table entries.
        std::array<std::uint8_t, 256> start{}, end{};
        for (int v = 0; v < 256; ++v) {
            start[static_cast<std::size_t>(v)] =
                MatchedValue(static_cast<std::uint8_t>(v), c, match->start, frame);
            end[static_cast<std::size_t>(v)] =
                MatchedValue(static_cast<std::uint8_t>(v), c, match->end, frame);
        }
        for (std::size_t a = 0; a < 256; ++a)
            for (std::size_t b = 0; b < 256; ++b)
                table[a * 256 + b] = BlendByte(start[a], w.s, end[b], w.t);
    }
    return tables;
}

void StoreMapRow(std::int32_t width, std::int32_t height, std::int32_t y, const souradnice* S,
                 std::uint32_t* endPixel) {
    // On a 4 x 3 image, S = (2.7, 0.4) truncates to pixel (2, 0) and stores (3 - 1 - 0) * 4 + 2 =
    // 10.
    for (std::int32_t x = 0; x < width; ++x)
        if (IsInside(S[x], width, height))
            endPixel[PixelIndex(x, y, width, height)] = static_cast<std::uint32_t>(
                PixelIndex(onImage(S[x].x), onImage(S[x].y), width, height));
}

void BlendFrameRow(std::int32_t width, std::int32_t height, std::int32_t y, const souradnice* S,
                   const std::uint8_t* startPixels, const std::uint8_t* endPixels,
                   const std::uint32_t* endPixel, const std::uint8_t* blendTable,
                   std::uint8_t* frame, std::size_t channelStride) {
    // Rows are stored bottom first, so y = height - 1 starts at the buffer's first byte.
    std::uint8_t* dst = frame + 3 * PixelIndex(0, y, width, height);
    for (std::int32_t x = 0; x < width; ++x, dst += 3) {
        if (!IsInside(S[x], width, height)) {
            dst[0] = dst[1] = dst[2] = 0;
            continue;
        }
        // The same index picks the start pixel and its map entry: the end colour follows the start
        // pixel found, not the frame position.
        const std::size_t i = PixelIndex(onImage(S[x].x), onImage(S[x].y), width, height);
        const std::uint8_t* a = startPixels + 3 * i;
        const std::uint8_t* b = endPixels + 3 * std::size_t{endPixel[i]};
        // Loaded before any store: a store to the frame could otherwise be
        // taken to change the table or the pictures.
        const std::uint8_t c0 = blendTable[a[0] * 256u + b[0]];
        const std::uint8_t c1 = blendTable[channelStride + a[1] * 256u + b[1]];
        const std::uint8_t c2 = blendTable[2 * channelStride + a[2] * 256u + b[2]];
        dst[0] = c0;
        dst[1] = c1;
        dst[2] = c2;
    }
}

}  // namespace zeltra
