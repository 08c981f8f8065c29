#pragma once
// The batch tool's input pictures: a file in the program's own BMP layout is
// read here, as LoadPicture would read it; any other picture goes through the
// picture module (LoadPicture itself), loaded only then.

#include <functional>
#include <optional>
#include <string>

#include "model/memorystream.h"
#include "model/outputsettings.h"

namespace zeltra::cli {

// What LoadPicture(path) returns or throws; a picture that lost something
// in the conversion (its transparency) is noted on standard error.
MemoryStream LoadInputPicture(const std::string& path);
// The same keeping its transparency: the picture's alpha picture in `alpha`
// (nullopt for an opaque picture, and for one whose alpha is 255 everywhere).
MemoryStream LoadInputPicture(const std::string& path, std::optional<MemoryStream>& alpha);

// What --fit faces needs beyond the pictures: the start picture's name, the
// faces chosen (--face), the face search's threads, progress and notes, as
// in FaceFitRequest.
struct FaceFitContext {
    std::string startName;
    int startFace = 0;
    int endFace = 0;
    unsigned threads = 0;
    std::function<bool(int)> loadProgress;
    std::function<bool(int)> findProgress;
    std::function<void(const std::string&)> note;
};

// `picture` (read from `name`) at the size of `start`: as it is when it has
// that size (once widened to a multiple of 4), fitted when `fit` says how,
// refused with Error naming both sizes and the --fit choices otherwise. By
// the faces (Fit::Faces, which needs `byFaces`), it is laid by its face onto
// the start picture's face whatever its size (engine/pictureplacement.h).
MemoryStream FitToStartSize(MemoryStream picture, const MemoryStream& start,
                            const std::string& name, std::optional<Fit> fit,
                            const FaceFitContext* byFaces = nullptr);
// The same for a picture and its alpha picture, fitted alike (the room a
// contained picture leaves is transparent).
MemoryStream FitToStartSize(MemoryStream picture, std::optional<MemoryStream>& alpha,
                            const MemoryStream& start, const std::string& name,
                            std::optional<Fit> fit, const FaceFitContext* byFaces = nullptr);

}  // namespace zeltra::cli
