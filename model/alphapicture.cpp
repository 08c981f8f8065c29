/*
 * Makes a fully opaque alpha picture by overwriting the pixels of a copied buffer, and tests
 * whether an alpha picture is opaque throughout.
 */
#include "model/alphapicture.h"

#include <algorithm>
#include <vector>

#include "model/bmpimage.h"

namespace zeltra {

MemoryStream OpaqueAlphaOf(const MemoryStream& like, std::int32_t width, std::int32_t height) {
    MemoryStream alpha(std::vector<std::uint8_t>(like.Bytes().begin(), like.Bytes().end()));
    const std::size_t bytes =
        3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The inner min keeps the subtraction from wrapping round when the buffer is shorter than a
    // header.
    const std::size_t n = std::min(bytes, alpha.Size() - std::min(alpha.Size(), kBmpHeaderSize));
    std::fill_n(alpha.Data() + kBmpHeaderSize, n, std::uint8_t{255});
    return alpha;
}

bool AllOpaque(const MemoryStream& alpha, std::int32_t width, std::int32_t height,
               std::size_t stride) {
    // Fill bytes are not tested: at width 5 and stride 16, 15 bytes a row must be 255 and the last
    // may hold anything.
    const std::size_t row = 3 * static_cast<std::size_t>(width);
    if (alpha.Size() < kBmpHeaderSize + stride * static_cast<std::size_t>(height)) return false;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* p =
            alpha.Data() + kBmpHeaderSize + stride * static_cast<std::size_t>(y);
        if (!std::all_of(p, p + row, [](std::uint8_t v) { return v == 255; })) return false;
    }
    return true;
}

}  // namespace zeltra
