#pragma once
// PNG files read with libpng, which tells missing and corrupt data, and
// reduces 16-bit samples row by row (Qt's reader holds the whole picture at
// 8 bytes a pixel first).

#include <cstdint>
#include <span>
#include <string>

#include "model/memorystream.h"

namespace zeltra {

bool IsPng(std::span<const std::uint8_t> bytes);

// The picture in the own layout: palettes and grey expanded, 16-bit samples
// scaled to 8 bits, alpha dropped (the colours as stored, as Qt's conversion
// did). Throws Error("Cannot load picture <name>: <problem>") for a picture
// over the limits (before its pixels are allocated), a truncated or damaged
// file ("the file is truncated or damaged (<libpng's words>)") or too little
// memory.
// A file far too short for the pixels its header claims (more than deflate
// could pack into it) is refused as truncated before they are allocated.
// `alpha`, when given, is set when the file has an alpha channel or a
// transparent colour.
// `alphaPicture`, when given, receives the picture's alpha (an alpha picture
// of the same layout, model/alphapicture.h) when it has one; the colours are
// the same bytes either way.
MemoryStream DecodePng(const std::string& name, std::span<const std::uint8_t> bytes,
                       std::int64_t maxPixels, bool* alpha = nullptr,
                       MemoryStream* alphaPicture = nullptr);

}  // namespace zeltra
