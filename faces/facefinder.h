#pragma once
// The faces of a picture and the 68 landmarks of one (the usual 68-point
// layout: jaw 0-16, brows 17-26, nose 27-35, eyes 36-47, lips 48-67; "left"
// and "right" as the person sees them, so a mirror image swaps the sides).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    float Width() const { return right - left; }
};

struct FaceLandmarks {
    static constexpr int kCount = 68;
    FaceBox box;
    std::array<souradnice, kCount> points;
};

// The faces of a picture, found on a pyramid of copies: first a copy of at
// most kDetectionSide pixels on its longer side (a larger picture shrunk by
// a whole factor, a smaller one enlarged twice over until it is at least
// half that), then, only while none is found, finer copies (the factor
// halved, down to the picture itself, then the picture enlarged twice), so
// that a face of kSmallestFaceWidth pixels is found in a picture of any
// size; once a face is found, finer copies (at most the picture itself)
// are searched only as far as a face a third as wide as the largest needs.
// The detector needs a face about 80 pixels wide in the copy it
// scans; on a finer copy it looks only for the faces too small for the
// coarser one. Finer copies larger than a tile are searched tile by tile,
// tiles overlapping by more than a face found there, and only where the
// picture holds detail at the scale of the copy's faces' features (not a
// canvas around a picture, the sky, a photo enlarged). A large face is found on
// the first copy, so it costs about the same whatever the picture's size.
// Among the finds, those scored far below the best one are passed over (a
// round badge on a jacket can look like a small face). A picture under 24
// pixels on a side has none.
inline constexpr std::int32_t kDetectionSide = 800;
inline constexpr std::int32_t kSmallestFaceWidth = 40;

// The boxes of the faces found, counted left to right (by their left
// edges). Throws Error when the buffer is too short for its size;
// `progress` goes from 0 to 100, always called on the calling thread. The
// tiles of a finer copy are searched on up to `threads` threads at once (0:
// as many as the processor runs); the faces found are the same for any
// number.
std::vector<FaceBox> FindFaces(const FaceModel& model, const FacePicture& picture,
                               const FaceProgressFn& progress = {}, unsigned threads = 0);

// The index in `faces` of the largest (the widest; the first of equals).
// -1 for none.
int LargestFace(const std::vector<FaceBox>& faces);

// The 68 landmarks of the face in `box`, placed on the full picture.
FaceLandmarks PlaceLandmarks(const FaceModel& model, const FacePicture& picture,
                             const FaceBox& box);

// The largest face found and its landmarks, or none (FindFaces, then
// PlaceLandmarks).
std::optional<FaceLandmarks> FindLargestFace(const FaceModel& model, const FacePicture& picture,
                                             const FaceProgressFn& progress = {},
                                             unsigned threads = 0);

}  // namespace zeltra::faces
