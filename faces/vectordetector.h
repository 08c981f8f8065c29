#pragma once
// The face detector run by its copy compiled for AVX2 and FMA (the module
// zeltra-faces-avx2.so, vectordetectormodule.cpp), about a quarter faster,
// on a processor that runs them; for the files of this folder only. The
// finds are the detector's own, up to the rounding of its sums (the same
// boxes, the scores within a millionth).

#include <dlib/image_processing/frontal_face_detector.h>

#include <memory>
#include <vector>

#include "faces/graypicture.h"

namespace zeltra::faces {

class VectorDetector {
public:
    // A detector with the configuration and weights of `like`; null where
    // the processor lacks AVX2 or FMA, the module is not installed or cannot
    // be loaded, or AllowVectorDetector(false) was called (detectorchoice.h):
    // then `like` (a copy of it) does the same work.
    static std::unique_ptr<VectorDetector> Make(const dlib::frontal_face_detector& like);
    ~VectorDetector();
    VectorDetector(const VectorDetector&) = delete;
    VectorDetector& operator=(const VectorDetector&) = delete;

    // As like(picture, out). Throws Error when the module fails, bad_alloc
    // when it runs out of memory.
    void Detect(const GrayPicture& picture, std::vector<dlib::rect_detection>& out);

private:
    explicit VectorDetector(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace zeltra::faces
