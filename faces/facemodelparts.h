#pragma once
// What a FaceModel holds, for the files of this folder only: it brings in
// dlib's headers, which no caller of the folder needs.

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "faces/facemodel.h"
#include "faces/landmarkmodelcheck.h"
#include "faces/tiledetector.h"

namespace zeltra::faces {

struct FaceModel::Parts {
    // The detector keeps scratch state while it runs, so one search at a
    // time uses it; the landmark model is only read. The detector is made
    // (about a second) once the landmark file has been read.
    std::mutex detectorLock;
    dlib::frontal_face_detector detector;
    // The detector scanning only the first n layers of its own pyramid (0:
    // all), by n and whether it may run in the vector module: made on first
    // use (under detectorLock) from the detector's weights.
    std::map<std::pair<unsigned long, bool>, std::unique_ptr<TileDetector>> detectorByLayers;
    dlib::shape_predictor landmarks;
};

}  // namespace zeltra::faces
