#pragma once
// The warp: every pixel of the end image takes the colour of the start pixel
// that the line pairs map it to, or black where that lies off the image.

#include <cstdint>

#include "engine/engineoptions.h"
#include "engine/progress.h"
#include "model/project.h"

namespace zeltra {

// Warps the start image into the end image buffer of the project (pixels only;
// the end buffer's header and trailing bytes stay). Prepares each pair's
// LengthP for the pass and overwrites the vektors' PerpX/PerpY (and the
// project's CurPoint/SumPoint) as the last pixel left them. Reports each row
// through `progress` (may be empty), in row order, on the calling thread.
// Does nothing for a project without images or without pairs. Throws Error
// if a buffer is too small for ImgWidth x ImgHeight pixels (the loader never
// makes one). The caller reloads the end view and draws the lines.
// Spreads the rows over `threads` threads (0: all cores); the result does not
// depend on it. The options' sampling and edges decide how the start image
// is read (defaults: the nearest pixel, black off the image).
void RunWarp(Project& p, const ProgressFn& progress, int threads = 0);
void RunWarp(Project& p, const ProgressFn& progress, const EngineOptions& options);

// The warp's pass over bare pixels (W x H, rows of blue, green, red, bottom
// row first): RunWarp's bytes from `start` into `end`, which must not
// overlap. Prepares the pairs' LengthP and writes their perpendiculars.
void WarpPixels(const std::uint8_t* start, std::uint8_t* end, std::int32_t W, std::int32_t H,
                RadaVektoru* pairs, const EngineOptions& options, const ProgressFn& progress);
// The same, the alpha picture's pixels `startAlpha` (laid out like the
// colours, each channel the alpha) warped into `endAlpha` on the same mapped
// points with the same sampling and edges; both null: colours only.
void WarpPixels(const std::uint8_t* start, std::uint8_t* end, const std::uint8_t* startAlpha,
                std::uint8_t* endAlpha, std::int32_t W, std::int32_t H, RadaVektoru* pairs,
                const EngineOptions& options, const ProgressFn& progress);

// The straightforward warp, one WarpPoint per pixel on the calling thread:
// the arithmetic the fast one must reproduce byte for byte.
void RunWarpReference(Project& p, const ProgressFn& progress);

}  // namespace zeltra
