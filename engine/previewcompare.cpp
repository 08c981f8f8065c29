/*
 * Makes the byte pictures of the preview's modes that show no morph, each as a plain function
 * without state between calls. Two of them combine two pictures byte by byte, and both compare
 * sizes first because their loops index both pictures by one length. The third warps the start
 * picture, and its output is meant to be the first operand of the difference. Mismatched sizes
 * leave as Error, while a warp stopped by its caller is reported by returning false.
 */
#include "engine/previewcompare.h"

#include <string>

#include "engine/morphframe.h"
#include "engine/warprun.h"
#include "model/error.h"

namespace zeltra {

namespace {

void checkSameSize(std::size_t a, std::size_t b) {
    if (a != b)
        throw Error("The pictures to compare differ in size: " + std::to_string(a) + " and " +
                    std::to_string(b) + " bytes");
}

// Thrown from the row report to leave a warp that is no longer wanted.
struct Abandoned {};

}  // namespace

std::vector<std::uint8_t> BlendPictures(const PreviewPicture& start, const PreviewPicture& end,
                                        float t, Ease ease) {
    if (start.width != end.width || start.height != end.height)
        throw Error("The end image has " + std::to_string(end.width) + " x " +
                    std::to_string(end.height) + " pixels, the start image " +
                    std::to_string(start.width) + " x " + std::to_string(start.height));
    checkSameSize(start.pixels.size(), end.pixels.size());
    const std::vector<std::uint8_t> table = BlendTable(FrameWeightsAt(t, ease));
    std::vector<std::uint8_t> out(start.pixels.size());
    // The start byte picks a row of 256 entries and the end byte the column: start 2 and end 5
    // read entry 517.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = table[std::size_t{start.pixels[i]} * 256 + end.pixels[i]];
    return out;
}

std::vector<std::uint8_t> DifferenceOfPictures(const std::vector<std::uint8_t>& a,
                                               const PreviewPicture& b) {
    checkSameSize(a.size(), b.pixels.size());
    std::vector<std::uint8_t> out(a.size());
    // Subtracting the smaller from the larger keeps the result within 0..255: 10 and 250 give 240,
    // with no wrap.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] =
            static_cast<std::uint8_t>(a[i] > b.pixels[i] ? a[i] - b.pixels[i] : b.pixels[i] - a[i]);
    return out;
}

bool WarpPicture(const PreviewPicture& start, const PairList& pairs, const EngineOptions& options,
                 std::vector<std::uint8_t>& out, const std::function<bool()>& stop) {
    if (pairs.Size() == 0) {
        out = start.pixels;
        return true;
    }
    // WarpPixels gets bare pointers with a width and height, so the buffer must hold exactly three
    // bytes per pixel: 4 x 2 pixels need 24.
    checkSameSize(start.pixels.size(), 3 * static_cast<std::size_t>(start.width) *
                                           static_cast<std::size_t>(start.height));
    out.assign(start.pixels.size(), 0);
    if (out.empty()) return true;
    // The warp writes its scratch into the pairs; the caller's stay as they are.
    PairList own(pairs);
    ProgressFn progress;
    if (stop)
        progress = [&stop](int) {
            // Throwing is how the warp is left midway. Only Abandoned is caught below, so any
            // other exception still reaches the caller, and after false the contents of out are
            // not a finished picture.
            if (stop()) throw Abandoned{};
        };
    try {
        WarpPixels(start.pixels.data(), out.data(), start.width, start.height, own.Head(), options,
                   progress);
    } catch (const Abandoned&) {
        return false;
    }
    return true;
}

}  // namespace zeltra
