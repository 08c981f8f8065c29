#pragma once
// The grey pictures face detection works on, made from the model's image
// buffers (bottom-up BGR rows, see model/bmpimage.h). For the files of this
// folder only: it brings in dlib's image type.

#include <dlib/array2d.h>

#include <cstdint>

#include "model/memorystream.h"

namespace zeltra::faces {

using GrayPicture = dlib::array2d<unsigned char>;

// The picture of width x height pixels in `bmp` as grey values (the mean of
// blue, green and red, as dlib makes them), top row first. Throws Error when
// the buffer is shorter than its pixels.
void ToGray(const MemoryStream& bmp, std::int32_t width, std::int32_t height, GrayPicture& out);

// `in` made `factor` times smaller on each side, each pixel the mean of its
// factor x factor block (blocks at the right and bottom edges may be cut).
void ShrinkBy(const GrayPicture& in, int factor, GrayPicture& out);

}  // namespace zeltra::faces
