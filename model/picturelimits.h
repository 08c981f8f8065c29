#pragma once
// The largest picture file worth reading, for every reader of pictures: the
// biggest picture allowed, uncompressed, with generous room for headers and
// metadata.

#include <cstdint>
#include <string>

#include "model/bmpimage.h"

namespace zeltra {

inline constexpr std::uint64_t kMaxPictureFileBytes = 3ULL * kMaxPixels + (64ULL << 20);

// Why a longer file is refused: "the file is larger than <n> MB".
inline std::string PictureFileTooLarge() {
    return "the file is larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MB";
}

}  // namespace zeltra
