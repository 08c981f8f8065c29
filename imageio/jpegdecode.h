#pragma once
// JPEG files read with libjpeg, which tells missing and corrupt data (Qt's
// reader fills it in grey and reports success).

#include <cstdint>
#include <span>
#include <string>

#include "model/memorystream.h"

namespace zeltra {

bool IsJpeg(std::span<const std::uint8_t> bytes);

// The picture in the own layout, upright by its Exif orientation. Throws
// Error("Cannot load picture <name>: <problem>") for a picture over the
// limits (before its pixels are allocated), a truncated or damaged file
// ("the file is truncated or damaged (<libjpeg's words>)") or too little
// memory.
MemoryStream DecodeJpeg(const std::string& name, std::span<const std::uint8_t> bytes,
                        std::int64_t maxPixels);

}  // namespace zeltra
