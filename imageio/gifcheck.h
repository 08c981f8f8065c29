#pragma once
// A GIF's first picture checked before a converter sees it: Qt's reader
// paints the rows a cut-off file lacks black and calls it a picture, and
// makes a picture of the logical screen whatever the file holds. So the
// file's blocks are walked here up to the end of the first picture's data,
// and its codes are counted (not decoded) to see that they fill the picture.

#include <cstdint>
#include <span>
#include <string>

namespace zeltra {

bool IsGif(std::span<const std::uint8_t> bytes);

// "" when the blocks up to the end of the first picture's data are all in
// the file and that data gives all of the picture's pixels (or the file
// holds no picture, which the reader refuses itself), else the problem: also
// a logical screen of more pixels than the file's bytes could describe.
std::string GifProblem(std::span<const std::uint8_t> bytes);

}  // namespace zeltra
