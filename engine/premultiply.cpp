#include "engine/premultiply.h"

#include <algorithm>
#include <array>

namespace zeltra {

void PremultiplyInto(const std::uint8_t* colours, const std::uint8_t* alpha, std::size_t bytes,
                     std::uint8_t* out) {
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>((unsigned{colours[i]} * alpha[i] + 127) / 255);
}

namespace {

// round(c * 255 / a) for every alpha a and weighed colour c, at most 255;
// 0 for a = 0: a division a byte would cost more than the frame's blend.
struct DivisionTable {
    std::array<std::uint8_t, 256 * 256> byAlphaAndColour{};
    DivisionTable() {
        for (unsigned a = 1; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c)
                byAlphaAndColour[a * 256 + c] =
                    static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
    }
};

}  // namespace

void Unpremultiply(std::uint8_t* colours, const std::uint8_t* alpha, std::size_t bytes) {
    static const DivisionTable table;
    for (std::size_t i = 0; i < bytes; ++i)
        colours[i] = table.byAlphaAndColour[std::size_t{alpha[i]} * 256 + colours[i]];
}

}  // namespace zeltra
