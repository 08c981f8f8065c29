#pragma once
// A picture's transparency, held as a second picture beside its colours: a
// BMP buffer of the same size and layout whose three channels all hold the
// pixel's alpha (0 transparent .. 255 opaque). Whatever takes a BMP (fitting,
// turning, flipping, the engine's rows) takes it unchanged, so the alpha goes
// exactly where the colours go. No alpha picture (null) means opaque.

#include <cstdint>

#include "model/memorystream.h"

namespace zeltra {

// An alpha picture of `like`'s layout (header and size), every pixel of the
// width x height at the canonical offset 255 (opaque).
MemoryStream OpaqueAlphaOf(const MemoryStream& like, std::int32_t width, std::int32_t height);

// Whether every pixel of an alpha picture with rows of `stride` bytes
// (3 * width, or padded to 4) is 255.
bool AllOpaque(const MemoryStream& alpha, std::int32_t width, std::int32_t height,
               std::size_t stride);

// Pixel (i)'s alpha in pixels laid out like the buffers' (3 bytes a pixel).
inline std::uint8_t AlphaAt(const std::uint8_t* alphaPixels, std::size_t i) {
    return alphaPixels[3 * i];
}

}  // namespace zeltra
