#pragma once
// A picture scaled, turned and moved as a whole onto a canvas of another
// size: the end picture laid by its face onto the start picture's face, so
// that the line pairs between them carry only what differs between the faces.
// Where the canvas reaches past the picture, the picture's edge is carried
// on, blurred more the farther it goes (the mean of the edge's pixels within
// the point's distance from the edge): no black wedge comes in from the
// corners of a turned picture, no mirrored copy of the face stands beside
// it, and the edge's detail does not run on in streaks.
//
// Sampled with the bicubic kernel (a = -1/2); a picture shrunk is first
// brought down to about its new scale by the separable resampling of
// FitPicture, so that every source pixel counts.

#include <cstdint>

#include "model/memorystream.h"
#include "model/similarity.h"

namespace zeltra {

// `picture` (a canonical BMP buffer) placed on a canvas of width x height
// pixels: canvas pixel (x, y) shows the picture at canvasToPicture(x, y),
// both counted from the top-left pixel. A canonical BMP buffer of that size.
// Throws Error for a buffer too small for its header's size, a canvas of no
// pixels and a map that is not finite or shrinks the plane to a point.
MemoryStream PlacePicture(const MemoryStream& picture, std::int32_t width, std::int32_t height,
                          const Similarity& canvasToPicture);

}  // namespace zeltra
