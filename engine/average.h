#pragma once
// The average of several pictures by their lines: the mean shape is the
// weighted mean of the corresponding lines (the same features, in the same
// order, on every picture), every picture is warped onto that shape, and
// each pixel's colour is the weighted mean of the warped pictures. N copies
// of one picture average to that picture; a portrait and its mirror image
// with mirrored lines to a mirror-symmetric face.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/engineoptions.h"
#include "model/memorystream.h"
#include "model/projectedits.h"

namespace zeltra {

struct AveragedPicture {
    // A canonical BMP buffer of the average's width x height pixels (the
    // 54-byte header, rows of 3 * width bytes: widened as a project holds
    // it).
    const MemoryStream* picture = nullptr;
    // The picture's lines: each pair's start line, with its A, B and P (its
    // end line is not read). Every picture has as many, in the same order.
    std::vector<PairValues> lines;
    // How much it counts: finite, not negative; the weights' sum above 0.
    double weight = 1.0;
};

// The weighted mean of the pictures' lines, line by line: each end point
// sum(w_i p_i) / sum(w_i), formed in double from the first picture on and
// rounded to float once. Throws Error when there is no picture, the
// pictures' line counts differ ("picture 3 has 36 lines, picture 1 has 37")
// or the weights are not as above.
std::vector<vektor> MeanLines(const std::vector<AveragedPicture>& pictures);

// After each row of each picture's warp: the picture (0-based) and the
// warp's percentage. Throwing Cancelled stops the average.
using AverageProgressFn = std::function<void(std::size_t picture, int percent)>;

// The average of width x height pixels: the first picture's buffer (its
// header and any bytes after the pixels) with every pixel the weighted mean
// of the pictures warped onto MeanLines (WarpPixels with the pairs from each
// picture's lines to the mean lines, by the options' sampling, edges and
// threads), rounded to the nearest byte. Throws Error as MeanLines does and
// when a buffer is too small for width x height pixels.
MemoryStream AveragePictures(const std::vector<AveragedPicture>& pictures, std::int32_t width,
                             std::int32_t height, const EngineOptions& options,
                             const AverageProgressFn& progress = {});

}  // namespace zeltra
