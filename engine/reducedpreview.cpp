/*
 * Averages pixel blocks into a smaller picture and maps pair coordinates onto it by the same block
 * geometry. The picture and its pairs must be shrunk with the same factor, which ReductionFor
 * picks from a cost estimate; otherwise the pairs no longer lie on the features they mark. Both
 * shrinking functions treat a factor below 1 as 1 and return new objects.
 */
#include "engine/reducedpreview.h"

#include <algorithm>
#include <cmath>

namespace zeltra {

PreviewPicture ShrinkPicture(const PreviewPicture& picture, std::int32_t factor) {
    factor = std::max(factor, 1);
    const std::int32_t W = picture.width;
    const std::int32_t H = picture.height;
    PreviewPicture small;
    // Rounds up without forming W + factor - 1, which could overflow: width 10 with factor 4 gives
    // 3 columns, the last 2 pixels wide.
    small.width = W / factor + (W % factor != 0 ? 1 : 0);
    small.height = H / factor + (H % factor != 0 ? 1 : 0);
    small.pixels.resize(3 * static_cast<std::size_t>(small.width) *
                        static_cast<std::size_t>(small.height));
    // Rows are stored bottom first; blocks are counted from the top row, as
    // the pairs' coordinates are.
    for (std::int32_t j = 0; j < small.height; ++j) {
        const std::int32_t y0 = j * factor;
        const std::int32_t y1 = std::min(H, y0 + factor);
        for (std::int32_t i = 0; i < small.width; ++i) {
            const std::int32_t x0 = i * factor;
            const std::int32_t x1 = std::min(W, x0 + factor);
            std::uint32_t sum[3] = {0, 0, 0};
            for (std::int32_t y = y0; y < y1; ++y) {
                const std::uint8_t* row =
                    picture.pixels.data() +
                    3 * (static_cast<std::size_t>(H - 1 - y) * static_cast<std::size_t>(W));
                for (std::int32_t x = x0; x < x1; ++x)
                    for (int c = 0; c < 3; ++c) sum[c] += row[3 * x + c];
            }
            const auto count = static_cast<std::uint32_t>((y1 - y0) * (x1 - x0));
            std::uint8_t* out =
                small.pixels.data() + 3 * (static_cast<std::size_t>(small.height - 1 - j) *
                                               static_cast<std::size_t>(small.width) +
                                           static_cast<std::size_t>(i));
            // Adding half the count rounds to nearest, halves up: sum 5 over 2 pixels gives (5 +
            // 1) / 2 = 3. The count is at least 1, as each block starts inside the picture.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return small;
}

PairList ShrinkPairs(const PairList& pairs, std::int32_t factor) {
    const double f = std::max(factor, 1);
    const double centre = (f - 1.0) / 2.0;
    // With factor 4 the centre is 1.5, so large x = 5.5, the middle of pixels 4..7, becomes (5.5 -
    // 1.5) / 4 = 1.
    auto shrink = [&](float v) { return static_cast<float>((double{v} - centre) / f); };
    auto shrinkVektor = [&](vektor& v) {
        v = vektor(souradnice(shrink(v.P.x), shrink(v.P.y)),
                   souradnice(shrink(v.Q.x), shrink(v.Q.y)));
    };
    PairList small(pairs);
    for (std::size_t i = 0; i < small.Size(); ++i) {
        RadaVektoru& r = small[i];
        shrinkVektor(r.StartVec);
        shrinkVektor(r.EndVec);
        // A length, not a position, so it is scaled without the centre shift.
        r.ParamA = static_cast<float>(double{r.ParamA} / f);
        r.ResetLengthP();
    }
    return small;
}

std::int32_t ReductionFor(double work, double budget) {
    // Work falls with the square of the factor: work 100 and budget 10 give 25, 11.1, then 6.25,
    // so 4 is returned.
    std::int32_t factor = 2;
    while (factor < 16 && work / (static_cast<double>(factor) * factor) > budget) ++factor;
    return factor;
}

}  // namespace zeltra
