#include "engine/premultiply.h"

#include <algorithm>

namespace zeltra {

void PremultiplyInto(const std::uint8_t* colours, const std::uint8_t* alpha, std::size_t bytes,
                     std::uint8_t* out) {
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>((unsigned{colours[i]} * alpha[i] + 127) / 255);
}

void Unpremultiply(std::uint8_t* colours, const std::uint8_t* alpha, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned a = alpha[i];
        colours[i] = a == 0 ? std::uint8_t{0}
                            : static_cast<std::uint8_t>(
                                  std::min(255u, (unsigned{colours[i]} * 255 + a / 2) / a));
    }
}

}  // namespace zeltra
