#pragma once
// The largest face of a picture and its 68 landmarks (the usual 68-point
// layout: jaw 0-16, brows 17-26, nose 27-35, eyes 36-47, lips 48-67; "left"
// and "right" as the person sees them, so a mirror image swaps the sides).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "faces/facemodel.h"
#include "model/memorystream.h"
#include "model/souradnice.h"

namespace zeltra::faces {

// A picture as the project holds it: a 24-bit BMP of width x height pixels
// in memory (model/bmpimage.h). `name` (a file name, or "start picture") is
// only used in messages.
struct FacePicture {
    const MemoryStream& bmp;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string name;
};

// In image pixels: x to the right, y downward from the top-left pixel.
struct FaceBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(souradnice p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
};

struct FaceLandmarks {
    static constexpr int kCount = 68;
    FaceBox box;
    std::array<souradnice, kCount> points;
};

// The largest face found, or none. Faces are found on a copy of the picture
// at most kDetectionSide pixels on its longer side (a larger picture is
// shrunk by a whole factor, one under half of it is enlarged twice over
// until it is not), so a picture of any size takes about the same time; a
// face must be about 80 pixels wide in that copy (a tenth of the side of a
// large picture). The landmarks are placed on the full picture. Among the
// faces, those scored far below the best one are passed over (a round badge
// on a jacket can look like a small face). A picture under 24 pixels on a
// side has none. Throws Error when the buffer is too short for its size;
// `progress` goes from 0 to 100. `detectionSide` (at least 100) sets that
// size in place of kDetectionSide: larger finds smaller faces, slower.
inline constexpr std::int32_t kDetectionSide = 800;
std::optional<FaceLandmarks> FindLargestFace(const FaceModel& model, const FacePicture& picture,
                                             const FaceProgressFn& progress = {},
                                             std::int32_t detectionSide = kDetectionSide);

}  // namespace zeltra::faces
