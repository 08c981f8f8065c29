#pragma once
// Turning and mirroring a whole project: both images and every line pair, so
// that the pairs stay on the same features of the pictures.
//
// W and H are ImgWidth and ImgHeight before the call; (x, y) are continuous
// coordinates from the picture's top-left corner, y downward.
//
//   command                  new size   new pixel (X, Y) is old   point (x, y) becomes
//   RotateClockwise          H x W      (Y, H-1-X)                (H - y, trunc(x))
//   RotateCounterClockwise   H x W      (W-1-Y, X)                (y, W - trunc(x))
//   FlipHorizontally         W x H      (W-1-X, Y)                (W - x, y)
//   FlipVertically           W x H      (X, H-1-Y)                (x, H - y)
//
// Pixels move as whole 3-byte pixels. Points are measured from the corner
// (W - x, not W - 1 - x). The rotations truncate the old x (toward zero) and
// keep the fraction of the old y; W - trunc(x) is an integer difference, the
// other differences are float arithmetic.
//
// Each call rewrites the pixel data of StartBmp and EndBmp in place (both as
// ImgWidth x ImgHeight pixels, rows of exactly 3 * width bytes, nothing
// between rows; buffers keep their length and every header field except, for
// a rotation, the width and height at offsets 18 and 22), swaps ImgWidth and
// ImgHeight for a rotation, and moves the four points of every pair along
// Pairs, recomputing both vektors' geometry and LengthP. After a rotation the
// new width need not be a multiple of 4; the rows stay unpadded and
// BmpFileBytes pads them when a file is written.
//
// A rotation followed by the opposite one, and a flip done twice, give the
// images back exactly (points too when their coordinates are whole).
// Mode, NewStartVec and NewEndVec are not touched; the views, the layout and
// the drawing are the caller's. A project without images is left as it is.
// Buffers shorter than their pixel data throw Error before anything changes.

#include "model/project.h"

namespace zeltra {

void RotateClockwise(Project& p);
void RotateCounterClockwise(Project& p);
void FlipHorizontally(Project& p);
void FlipVertically(Project& p);

}  // namespace zeltra
