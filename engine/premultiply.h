#pragma once
// Colours weighed by their alpha while pixels are mixed. A transparent
// pixel's colour is arbitrary (often black): mixed as it stands, it would
// darken whatever blends with it, so that a red disc fading out turns brown
// and a bilinear edge gets a dark rim. Mixed weighed by alpha and divided by
// the mixed alpha afterwards, a fading colour keeps its hue. An opaque pixel
// (alpha 255) is its own weighed colour, so what is opaque comes out byte for
// byte as without alpha.

#include <cstddef>
#include <cstdint>

namespace zeltra {

// `bytes` bytes of pixels each weighed by the same byte of their alpha
// picture, round(c * a / 255), into `out`.
void PremultiplyInto(const std::uint8_t* colours, const std::uint8_t* alpha, std::size_t bytes,
                     std::uint8_t* out);

// The inverse in place: round(c * 255 / a), at most 255; 0 where a is 0.
void Unpremultiply(std::uint8_t* colours, const std::uint8_t* alpha, std::size_t bytes);

}  // namespace zeltra
