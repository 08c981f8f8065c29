/*
 * Renders the morph at a chosen t from two pictures of the same size, caching what does not depend
 * on t. The map pass works out, for the start picture's pixels, which end pixel or end colour
 * belongs there, and keeps it in endPixel_ or endOnStart_; the frame pass blends from that.
 * mapReady_ ties the two together: setters that make the map stale clear it, and Render runs the
 * map pass again when it is needed. A stop request leaves either pass as an Abandoned exception,
 * which is caught here and turned into false.
 */
#include "engine/morphpreview.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/fieldmapping.h"
#include "engine/morphframe.h"
#include "engine/passplan.h"
#include "engine/plannedpass.h"
#include "engine/sampling.h"
#include "engine/weighttable.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

namespace {

// Thrown from the row report to leave a pass that is no longer wanted.
struct Abandoned {};

// The returned callback holds a reference to `stop`, so the caller's function must outlive the
// pass. An empty `stop` gives an empty callback.
ProgressFn stopper(const MorphPreview::StopFn& stop) {
    if (!stop) return {};
    return [&stop](int) {
        if (stop()) throw Abandoned{};
    };
}

}  // namespace

PreviewPicture PreviewPicture::FromBuffer(const MemoryStream& buffer, std::int32_t width,
                                          std::int32_t height) {
    // Negative sizes count as 0, and the factors are widened before multiplying so that large
    // pictures do not overflow 32 bits. For 4 x 2 pixels this is 3 * 4 * 2 = 24 bytes.
    const std::size_t size = 3 * static_cast<std::size_t>(std::max(width, 0)) *
                             static_cast<std::size_t>(std::max(height, 0));
    // The header size is tested first: the sizes are unsigned, so subtracting from a shorter
    // buffer would wrap to a huge number and pass.
    if (buffer.Size() < kBmpHeaderSize || buffer.Size() - kBmpHeaderSize < size)
        throw Error("The image buffer holds fewer than " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels");
    PreviewPicture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(buffer.Data() + kBmpHeaderSize, buffer.Data() + kBmpHeaderSize + size);
    return p;
}

MorphPreview::MorphPreview(const EngineOptions& options) : options_(options) {}

void MorphPreview::SetPictures(std::shared_ptr<const PreviewPicture> start,
                               std::shared_ptr<const PreviewPicture> end) {
    if (!start || !end) throw Error("A morph preview needs a start and an end image");
    if (start->width != end->width || start->height != end->height)
        throw Error("The end image has " + std::to_string(end->width) + " x " +
                    std::to_string(end->height) + " pixels, the start image " +
                    std::to_string(start->width) + " x " + std::to_string(start->height));
    start_ = std::move(start);
    end_ = std::move(end);
    mapReady_ = false;
}

void MorphPreview::SetOptions(const EngineOptions& options) {
    // The stored map depends on these two: the sampling decides which of the two map buffers is
    // filled, and the edges how. Threads, easing or colour matching leave it valid.
    if (options.edges != options_.edges || options.sampling != options_.sampling) mapReady_ = false;
    options_ = options;
}

void MorphPreview::SetPairs(PairList pairs) {
    // On this return the old copy stays. Its LengthP may be left over from another pass, which
    // does no harm because each pass prepares it again.
    if (mapReady_ && pairs.SamePairs(pairs_)) return;
    pairs_ = std::move(pairs);
    mapReady_ = false;
}

// Needs both pictures, which Render checks first. mapReady_ becomes true only after the last row,
// so a stop or an error leaves the map marked as not ready.
bool MorphPreview::runMapPass(const StopFn& stop) {
    const std::int32_t W = start_->width;
    const std::int32_t H = start_->height;
    const std::size_t pixels = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    const bool points = options_.sampling != Sampling::Nearest;
    if (points) {
        endPixel_.clear();
        endOnStart_.assign(3 * pixels, 0);
    } else {
        endOnStart_.clear();
        endPixel_.assign(pixels, static_cast<std::uint32_t>(PixelIndex(0, 0, W, H)));
    }
    // Must come before the plan, which copies each pair's LengthP when it is built.
    PrepareLengthP(pairs_.Head(), Pass::MorphMap);
    const WeightTable weights(pairs_.Head(), W, H);
    const PassPlan plan(pairs_.Head(), Pass::MorphMap, nullptr, weights, W, H, options_.isa);
    try {
        RunPlannedPass(
            plan, H, options_.threads,
            [&](std::int32_t y, const souradnice* S) {
                if (points)
                    StoreMappedEndRow({end_->pixels.data(), W, H}, y, S, options_.edges,
                                      options_.sampling, endOnStart_.data());
                else if (options_.edges == Edges::Extend)
                    StoreExtendedMapRow(W, H, y, S, endPixel_.data());
                else
                    StoreMapRow(W, H, y, S, endPixel_.data());
            },
            stopper(stop));
    } catch (const Abandoned&) {
        // The buffers are partly filled now, but the next attempt assigns them afresh.
        return false;
    }
    mapReady_ = true;
    return true;
}

bool MorphPreview::Render(float t, std::vector<std::uint8_t>& frame, const StopFn& stop) {
    // Testing one picture is enough, since SetPictures stores both or neither.
    if (!start_) {
        frame.clear();
        return true;
    }
    const std::int32_t W = start_->width;
    const std::int32_t H = start_->height;
    frame.resize(start_->pixels.size());
    if (frame.empty()) return true;
    // The two ends are the pictures themselves, not a pass that maps every
    // pixel onto itself up to rounding.
    if (!(t > 0.0f)) {
        // The negated test also brings NaN here, because every comparison with NaN is false.
        std::copy(start_->pixels.begin(), start_->pixels.end(), frame.begin());
        return true;
    }
    // Both ends return before the map pass, so they cost only a copy even when the map is stale.
    if (t >= 1.0f) {
        std::copy(end_->pixels.begin(), end_->pixels.end(), frame.begin());
        return true;
    }
    if (!mapReady_ && !runMapPass(stop)) return false;

    // As RunMorph's frames: LengthP from the start vektors, the pairs
    // interpolated to t, the blend weights of t.
    PrepareLengthP(pairs_.Head(), Pass::MorphFrame);
    const WeightTable weights(pairs_.Head(), W, H);
    // Shape and colour have separate positions: the first moves the lines, the second picks the
    // blend tables.
    const FramePlace place = FramePlaceAt(t, options_);
    // Owns the nodes whose head the plan keeps, so it has to live until the pass is over.
    FrameVectorList frameVectors;
    BuildFrameVectors(pairs_.Head(), place.shape, frameVectors);
    const FrameBlendTables blended =
        BlendTablesFor(place.colour, options_.colourMatch ? &*options_.colourMatch : nullptr);
    const PassPlan plan(pairs_.Head(), Pass::MorphFrame, frameVectors.head, weights, W, H,
                        options_.isa);
    try {
        // The row function reads the pictures, map and tables through raw pointers, so no setter
        // may run on this object during the pass.
        RunPlannedPass(
            plan, H, options_.threads,
            [W, H, options = options_, startPixels = start_->pixels.data(),
             endPixels = end_->pixels.data(), endIndex = endPixel_.data(),
             endOnStartPixels = endOnStart_.data(), table = blended.bytes.data(),
             stride = blended.stride, out = frame.data()](std::int32_t y, const souradnice* S) {
                // Only one map buffer holds data here: endIndex for nearest sampling,
                // endOnStartPixels for the others. Nearest sampling with extended edges therefore
                // still passes a filled endIndex to the second function.
                if (options.sampling == Sampling::Nearest && options.edges == Edges::Black)
                    BlendFrameRow(W, H, y, S, startPixels, endPixels, endIndex, table, out, stride);
                else
                    BlendSampledFrameRow({startPixels, W, H}, {endPixels, W, H}, y, S, endIndex,
                                         endOnStartPixels, table, options.edges, options.sampling,
                                         out, stride);
            },
            stopper(stop));
    } catch (const Abandoned&) {
        // The map stays ready, so a stop here loses only this frame.
        return false;
    }
    return true;
}

}  // namespace zeltra
