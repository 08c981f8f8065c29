#pragma once
// The orientation a camera records in a JPEG file's Exif block: how the
// stored pixels must be turned or mirrored to stand upright. Pictures are
// shown upright, as Qt's readers showed them.

#include <cstdint>
#include <span>

#include "model/memorystream.h"

namespace zeltra {

// The Exif orientation (1 to 8) in the body of an APP1 marker, 1 when it
// holds none or is not Exif.
int ExifOrientation(std::span<const std::uint8_t> app1);

// The own layout of a picture stored as w x h top-down rows of BGR pixels
// (`stride` bytes apart), turned upright by `orientation`: 5 to 8 swap the
// sides.
MemoryStream OrientedBmp(const std::uint8_t* rows, std::size_t stride, std::int32_t w,
                         std::int32_t h, int orientation);

}  // namespace zeltra
