#pragma once
// The batch tool's input pictures: a file in the program's own BMP layout is
// read here, as LoadPicture would read it; any other picture goes through the
// picture module (LoadPicture itself), loaded only then.

#include <string>

#include "model/memorystream.h"

namespace zeltra::cli {

// What LoadPicture(path) returns or throws; a picture that lost something
// in the conversion (its transparency) is noted on standard error.
MemoryStream LoadInputPicture(const std::string& path);

}  // namespace zeltra::cli
