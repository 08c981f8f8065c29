/*
 * Averages pictures by averaging their lines first and their pixels second. MeanLines gives the
 * lines all pictures are to share; AveragePictures sets them as the end lines of each picture's
 * pairs, warps the picture onto them and adds the weighted bytes to one sum per byte. The weights
 * need not add up to 1, because both means are divided by their sum. Unfit input is thrown as an
 * Error before the first warp.
 */
#include "engine/average.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/pairlist.h"
#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

namespace {

// A single weight may be 0, which leaves that picture out of the mean, but not negative, NaN or
// infinite.
double weightSum(const std::vector<AveragedPicture>& pictures) {
    double sum = 0.0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const double w = pictures[i].weight;
        if (!std::isfinite(w) || w < 0.0)
            throw Error("The weight of picture " + std::to_string(i + 1) +
                        " is not a number of at least 0");
        sum += w;
    }
    // Written as a negation so that NaN would fail too. The second test catches finite weights
    // whose sum overflows.
    if (!(sum > 0.0) || !std::isfinite(sum))
        throw Error("The pictures' weights add up to " + std::to_string(sum) +
                    ": at least one must be above 0");
    return sum;
}

float meanOf(double sum, double weights) { return static_cast<float>(sum / weights); }

}  // namespace

// Lines are matched by their index, and only each picture's start lines are read. An x of 10 with
// weight 1 and an x of 20 with weight 3 give (10 + 60) / 4 = 17.5.
std::vector<vektor> MeanLines(const std::vector<AveragedPicture>& pictures) {
    if (pictures.empty()) throw Error("An average needs at least one picture");
    const std::size_t count = pictures.front().lines.size();
    for (std::size_t i = 1; i < pictures.size(); ++i)
        if (pictures[i].lines.size() != count)
            throw Error("Picture " + std::to_string(i + 1) + " has " +
                        std::to_string(pictures[i].lines.size()) + " lines, picture 1 has " +
                        std::to_string(count) + ": every picture needs the same lines");
    const double weights = weightSum(pictures);
    std::vector<vektor> mean;
    mean.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        double px = 0, py = 0, qx = 0, qy = 0;
        for (const AveragedPicture& a : pictures) {
            const vektor& v = a.lines[j].start;
            px += a.weight * double{v.P.x};
            py += a.weight * double{v.P.y};
            qx += a.weight * double{v.Q.x};
            qy += a.weight * double{v.Q.y};
        }
        mean.emplace_back(souradnice(meanOf(px, weights), meanOf(py, weights)),
                          souradnice(meanOf(qx, weights), meanOf(qy, weights)));
    }
    return mean;
}

MemoryStream AveragePictures(const std::vector<AveragedPicture>& pictures, std::int32_t width,
                             std::int32_t height, const EngineOptions& options,
                             const AverageProgressFn& progress) {
    // Also refuses an empty list, which the use of pictures.front() below relies on.
    const std::vector<vektor> mean = MeanLines(pictures);
    const double weights = weightSum(pictures);
    // Three bytes per pixel. A negative size is raised to 0 first, since the cast would turn it
    // into a huge count; the loop below then rejects it.
    const std::size_t bytes = 3 * static_cast<std::size_t>(std::max(0, width)) *
                              static_cast<std::size_t>(std::max(0, height));
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (width <= 0 || height <= 0 || pictures[i].picture == nullptr ||
            pictures[i].picture->Size() < kBmpHeaderSize + bytes)
            throw Error("Picture " + std::to_string(i + 1) + " does not hold " +
                        std::to_string(width) + " x " + std::to_string(height) + " pixels");

    // Sums of the weighted bytes in double: exact enough that copies of one
    // byte average to that byte, whatever the weights.
    std::vector<double> sums(bytes, 0.0);
    std::vector<std::uint8_t> warped(bytes);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const AveragedPicture& a = pictures[i];
        // Such a picture adds nothing to the sums, so its warp is spared, and no progress is
        // reported for it.
        if (a.weight == 0.0) continue;
        // A copy, so the caller's end lines stay as they were.
        std::vector<PairValues> values = a.lines;
        for (std::size_t j = 0; j < values.size(); ++j) values[j].end = mean[j];
        PairList pairs(values);
        const std::uint8_t* pixels = a.picture->Data() + kBmpHeaderSize;
        if (pairs.Head() == nullptr)
            std::copy_n(pixels, bytes, warped.data());
        else
            WarpPixels(pixels, warped.data(), width, height, pairs.Head(), options,
                       [&](int percent) {
                           if (progress) progress(i, percent);
                       });
        for (std::size_t b = 0; b < bytes; ++b)
            sums[b] += a.weight * static_cast<double>(warped[b]);
    }

    // Starts as a copy of the first picture to take over its header; the pixel bytes after it are
    // then overwritten.
    MemoryStream average(std::vector<std::uint8_t>(pictures.front().picture->Bytes().begin(),
                                                   pictures.front().picture->Bytes().end()));
    std::uint8_t* out = average.Data() + kBmpHeaderSize;
    for (std::size_t b = 0; b < bytes; ++b) {
        // Rounds halves up: bytes 10 and 13 with equal weights average to 11.5 and become 12. The
        // limits are applied before the cast, which is undefined for a value outside the byte's
        // range.
        const double v = std::floor(sums[b] / weights + 0.5);
        out[b] = static_cast<std::uint8_t>(v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v));
    }
    return average;
}

}  // namespace zeltra
