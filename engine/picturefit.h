#pragma once
// Bringing a picture to another size, for a start and an end picture that
// differ: scaled to cover the size and cropped about the centre, scaled to
// fit inside it and padded with black, or stretched. Free of any toolkit, so
// that the batch tool and the windows fit pictures alike.
//
// The resampling is separable, with the bicubic kernel (a = -1/2) widened by
// the shrink factor when shrinking, so that every source pixel counts (no
// aliasing) and enlarging stays sharp. Fixed-point weights (22 bits), each
// pass rounded to bytes: the same bytes on every machine.

#include <cstdint>
#include <vector>

#include "model/memorystream.h"
#include "model/outputsettings.h"

namespace zeltra {

// The part of a picture that is taken, in source pixels (may be fractional).
struct SourceRect {
    double x = 0, y = 0, width = 0, height = 0;
};

// The pixels of `rect` of a picture (rows of `stride` bytes, 3 bytes a pixel,
// top row first) resampled to width x height pixels, rows of 3 * width bytes,
// top row first.
std::vector<std::uint8_t> ResamplePixels(const std::uint8_t* pixels, std::int32_t sourceWidth,
                                         std::int32_t sourceHeight, std::size_t stride,
                                         const SourceRect& rect, std::int32_t width,
                                         std::int32_t height);

// A loaded picture (a canonical BMP buffer: the 54-byte header, bottom-up
// rows padded to 4 bytes, as LoadPicture returns it) brought to width x
// height pixels by `fit`, as a canonical BMP buffer of that size. A picture
// of that size already comes back as it is. Throws Error for a buffer too
// small for its header's size, and for Fit::Faces (which needs the faces
// found: the face layer's FitByFaces and PlacePicture).
MemoryStream FitPicture(const MemoryStream& picture, std::int32_t width, std::int32_t height,
                        Fit fit);

}  // namespace zeltra
