/*
 * Copies landmark points into one 27-point ring.
 */
#include "model/faceoutline.h"

namespace zeltra {

std::vector<souradnice> FaceOutlineOf(const std::vector<souradnice>& landmarks) {
    std::vector<souradnice> outline;
    // Index 26 is the highest read below.
    if (landmarks.size() < 27) return outline;
    for (std::size_t i = 0; i <= 16; ++i) outline.push_back(landmarks[i]);
    // Descending, so 26 follows 16 and 17 ends beside 0.
    for (std::size_t i = 26; i >= 17; --i) outline.push_back(landmarks[i]);
    return outline;
}

}  // namespace zeltra
