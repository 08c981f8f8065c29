#pragma once
// A GIF's first picture checked before a converter sees it: Qt's reader
// paints the rows a cut-off file lacks black and calls it a picture, so the
// file's blocks are walked here up to the end of the first picture's data.

#include <cstdint>
#include <span>
#include <string>

namespace zeltra {

bool IsGif(std::span<const std::uint8_t> bytes);

// "" when the blocks up to the end of the first picture's data are all in
// the file (or the file holds no picture, which the reader refuses itself),
// else the problem.
std::string GifProblem(std::span<const std::uint8_t> bytes);

}  // namespace zeltra
