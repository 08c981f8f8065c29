#pragma once
// The face detector of one search on one thread: the vector module's
// (vectordetector.h) where it can be had, else the program's own. For the
// files of this folder only.

#include <dlib/image_processing/frontal_face_detector.h>

#include <memory>
#include <optional>
#include <vector>

#include "faces/graypicture.h"
#include "faces/vectordetector.h"

namespace zeltra::faces {

class TileDetector {
public:
    // Runs as `like` does. `like` must never have run: a detector keeps the
    // last picture's features, which a copy would carry along.
    explicit TileDetector(const dlib::frontal_face_detector& like);

    void operator()(const GrayPicture& picture, std::vector<dlib::rect_detection>& out);

private:
    std::unique_ptr<VectorDetector> vector_;
    std::optional<dlib::frontal_face_detector> own_;
};

}  // namespace zeltra::faces
