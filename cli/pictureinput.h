#pragma once
// The batch tool's input pictures: a file in the program's own BMP layout is
// read here, as LoadPicture would read it; any other picture goes through the
// picture module (LoadPicture itself), loaded only then.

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

// `picture` (read from `name`) at the size of `start`: as it is when it has
// that size (once widened to a multiple of 4), fitted when `fit` says how,
// refused with Error naming both sizes and the --fit choices otherwise.
MemoryStream FitToStartSize(MemoryStream picture, const MemoryStream& start,
                            const std::string& name, std::optional<Fit> fit);
// The same for a picture and its alpha picture, fitted alike (the room a
// contained picture leaves is transparent).
MemoryStream FitToStartSize(MemoryStream picture, std::optional<MemoryStream>& alpha,
                            const MemoryStream& start, const std::string& name,
                            std::optional<Fit> fit);

}  // namespace zeltra::cli
