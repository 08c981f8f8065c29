#pragma once
// Run-length encoded BMP pixels (RLE8, RLE4) checked before a converter sees
// them: a converter fills whatever the runs do not reach with black and calls
// it a picture, so a cut-off or damaged stream must be caught here.

#include <cstdint>
#include <span>
#include <string>

namespace zeltra {

// Walks the runs of a picture h rows high (bits 8 or 4) that start at `offset`.
// Returns "" when they reach the last row, else the problem: the runs end
// (the data or an end-of-bitmap) before the last row.
std::string RleProblem(std::span<const std::uint8_t> file, std::uint64_t offset, std::int64_t h,
                       int bits);

}  // namespace zeltra
