#include "model/bmprle.h"

namespace zeltra {

std::string RleProblem(std::span<const std::uint8_t> file, std::uint64_t offset, std::int64_t h,
                       int bits) {
    const std::string damaged = "the file is truncated or damaged";
    if (offset > file.size()) return damaged + " (its pixels start after its end)";
    const std::uint8_t* p = file.data() + offset;
    const std::uint8_t* end = file.data() + file.size();
    // The row the runs are in, from the bottom; where in the row does not
    // matter for what is missing.
    std::int64_t y = 0;
    const auto reachedLastRow = [&] { return y >= h - 1; };
    while (end - p >= 2) {
        const std::uint8_t count = p[0];
        const std::uint8_t value = p[1];
        p += 2;
        if (count > 0) continue;  // a run of `count` pixels
        if (value == 0) {         // end of line
            ++y;
        } else if (value == 1) {  // end of bitmap
            if (reachedLastRow()) return "";
            return damaged + " (its pixel runs end at row " + std::to_string(y + 1) + " of " +
                   std::to_string(h) + ")";
        } else if (value == 2) {  // move right and up
            if (end - p < 2) break;
            y += p[1];
            p += 2;
        } else {  // `value` literal pixels, padded to whole 16-bit words
            const std::int64_t bytes = bits == 8 ? value : (value + 1) / 2;
            const std::int64_t padded = (bytes + 1) & ~std::int64_t{1};
            if (end - p < padded) break;
            p += padded;
        }
    }
    // No end-of-bitmap: enough if every row has ended.
    if (y >= h) return "";
    return damaged + " (its pixel runs stop at row " + std::to_string(y + 1) + " of " +
           std::to_string(h) + ")";
}

}  // namespace zeltra
