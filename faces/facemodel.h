#pragma once
// The trained data face detection needs: dlib's frontal face detector (HOG
// filters) and the 68-point landmark model (a file of about 100 MB). Loading
// takes seconds, so a program loads it once, off its user-interface thread,
// and shares it: every finding function takes it as const and may be called
// from several threads at once.

#include <functional>
#include <memory>
#include <string>

namespace zeltra::faces {

// Called with the percentage done (0..100), on the calling thread. A caller
// cancels by throwing from it; the exception comes out unchanged and nothing
// is left half done.
using FaceProgressFn = std::function<void(int percent)>;

// The environment variable that names another landmark model file.
inline constexpr const char* kFaceModelEnv = "ZELTRA_FACE_MODEL";

// The model file: $ZELTRA_FACE_MODEL when set and not empty, otherwise
// shape_predictor_68_face_landmarks.dat in dlib's data folder.
std::string DefaultFaceModelPath();

class FaceModel {
public:
    // Reads the landmark model at `path` and makes the detector, reporting
    // the share done (the file's bytes read, then the detector). Throws
    // Error("Cannot load the face model <path>: <reason>") when the file is
    // missing, not a regular file or not a 68-point landmark model.
    explicit FaceModel(const std::string& path, const FaceProgressFn& progress = {});
    ~FaceModel();
    FaceModel(const FaceModel&) = delete;
    FaceModel& operator=(const FaceModel&) = delete;

    const std::string& Path() const { return path_; }

    // dlib's objects, for the finder (facefinder.cpp); opaque to callers.
    struct Parts;
    Parts& parts() const { return *parts_; }

private:
    std::string path_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace zeltra::faces
