/*
 * Settles at construction which of two detectors does the work, so each call takes the same
 * branch; own_ is filled only without vector_.
 */
#include "faces/tiledetector.h"

namespace zeltra::faces {

TileDetector::TileDetector(const dlib::frontal_face_detector& like)
    : vector_(VectorDetector::Make(like)) {
    if (!vector_) own_.emplace(like);
}

void TileDetector::operator()(const GrayPicture& picture, std::vector<dlib::rect_detection>& out) {
    if (vector_)
        vector_->Detect(picture, out);
    else
        (*own_)(picture, out);
}

}  // namespace zeltra::faces
