#pragma once
// Reading a picture file into the buffer layout. A file in the program's own
// layout (24-bit uncompressed BMP, 40-byte info header, bottom-up rows, data
// at 54) is taken byte for byte; any other picture Qt can decode (other BMP
// variants, PNG, JPEG, ...) is converted into that layout. Uses Qt Gui only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/bmpimage.h"
#include "model/memorystream.h"

namespace zeltra {

// Throws Error with a message naming the file and the problem when the file
// cannot be read or is neither kind of picture. Nothing larger than the
// program's pixel limit is allocated. `warning`, when given, receives
// AlphaDroppedNote(path) for a picture with an alpha channel (the own layout
// has none), else is emptied: a loss the caller may show.
MemoryStream LoadPicture(const std::string& path, std::string* warning = nullptr);

// The same for bytes already in memory; `name` stands for the file in
// messages. A lower `maxPixels` than the program's limit lets the fuzzer
// reach the limit checks without allocating hundreds of megabytes.
MemoryStream LoadPictureBytes(const std::string& name, std::span<const std::uint8_t> bytes,
                              std::int64_t maxPixels = kMaxPixels, std::string* warning = nullptr);

// A picture with its transparency kept: the colours as LoadPicture gives
// them (the same bytes) and, for a picture with an alpha channel or a
// transparent colour (PNG, and what Qt reads with alpha: 32-bit BMPs with an
// alpha mask, WebP, TIFF, ...), its alpha picture of the same layout
// (model/alphapicture.h). An alpha of 255 everywhere counts as none. The
// warning is AlphaDroppedNote only for an alpha that is not kept (16-bit
// BMPs with an alpha mask).
struct LoadedPicture {
    MemoryStream picture;
    std::optional<MemoryStream> alpha;
};
LoadedPicture LoadPictureWithAlpha(const std::string& path, std::string* warning = nullptr);
LoadedPicture LoadPictureBytesWithAlpha(const std::string& name,
                                        std::span<const std::uint8_t> bytes,
                                        std::int64_t maxPixels = kMaxPixels,
                                        std::string* warning = nullptr);

// "The picture <path> has transparency (an alpha channel), which is dropped:
// ..."
std::string AlphaDroppedNote(const std::string& path);

}  // namespace zeltra
