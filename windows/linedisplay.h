#pragma once
// Drawing line pairs over the image views. Lines go on the views' pictures
// only, never into the image buffers; a view is cleared by reloading it from
// its buffer.

#include "model/vektor.h"
#include "windows/imageview.h"

namespace zeltra {

// The figure of one vektor with the canvas's current pen and brush: a line
// from trunc(P) to trunc(Q), then a circle in the box trunc(P.x - 3),
// trunc(P.y - 3), trunc(P.x + 3), trunc(P.y + 3) (truncation toward zero).
// Changes no colour. Coordinates that are NaN or far outside the picture
// (possible from a vector file) are clipped or skipped, never converted
// blindly.
void DrawVektor(ImageView* canvas, const vektor& v);

}  // namespace zeltra
