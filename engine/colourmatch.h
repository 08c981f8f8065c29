#pragma once
// Colour matching in a morph: the two pictures' colours brought toward each
// other in the frames in between, so that pictures of different colour (a
// painting and a photo) do not dissolve through grey. Each picture is
// measured over a region (a face, or the whole picture): per channel the
// mean and the spread (standard deviation) of its values. In a frame at
// colour weight t both pictures are mapped, per channel, affinely onto the
// statistics (1 - t) * start + t * end, then blended as usual: at t = 0 the
// start is itself, at t = 1 the end is itself, and no frame jumps.

#include <array>
#include <cstdint>
#include <vector>

#include "model/souradnice.h"

namespace zeltra {

// Per channel (blue, green, red: the buffers' order) the mean and the
// spread of a picture's values over a region.
struct ColourStats {
    std::array<double, 3> mean{};
    std::array<double, 3> spread{};
};

struct ColourMatch {
    ColourStats start;
    ColourStats end;
};

// The statistics of the pixels of a buffer of width x height pixels (3
// bytes each, bottom row first, from the first pixel) whose centres lie
// inside the polygon `region` (in image pixels, y downward from the top
// row); the whole picture when `region` is empty or holds no pixel centre.
ColourStats ColourStatsOf(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                          const std::vector<souradnice>& region = {});

// Where value v of a picture with statistics `from` goes in a frame whose
// statistics are `to`, channel c: to's mean plus v's distance from from's
// mean scaled by the spreads' ratio, rounded to the nearest byte and held
// within 0..255. A flat channel (no spread) only moves its mean.
std::uint8_t MatchedValue(std::uint8_t v, int c, const ColourStats& from, const ColourStats& to);

// The statistics a frame at colour weight t is brought to.
ColourStats FrameStats(const ColourMatch& match, float t);

}  // namespace zeltra
