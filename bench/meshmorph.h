#pragma once
// The common face-morph technique, written for the quality bench to compare
// against: the 68 landmarks plus 8 points on the picture's border (its
// corners and the middles of its sides), one Delaunay triangulation of the
// mean shape used for every frame, and one affine map per triangle.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/sourcemap.h"
#include "model/souradnice.h"

namespace zeltra::bench {

using Triangle = std::array<int, 3>;

// The Delaunay triangles of `points` (Bowyer-Watson; indices into points).
std::vector<Triangle> Delaunay(const std::vector<souradnice>& points);

// `landmarks` and the 8 border points of a width x height picture, in the
// pixel-centre coordinates of SourceMap (the corners at 0 and width - 1).
std::vector<souradnice> MeshPoints(const std::vector<souradnice>& landmarks, std::int32_t width,
                                   std::int32_t height);

// Each pixel of a picture whose points stand at `to` read from where the
// same triangle's affine map puts it among `from`. Pixels in no triangle
// (none where the border points are in both) keep their own position.
SourceMap MeshSourceMap(const std::vector<souradnice>& to, const std::vector<souradnice>& from,
                        const std::vector<Triangle>& triangles, std::int32_t width,
                        std::int32_t height);

}  // namespace zeltra::bench
