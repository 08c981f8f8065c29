/*
 * Fills the end picture by finding, for each of its pixels, the point of the start picture it
 * comes from. A plain loop does this one WarpPoint at a time; the planned run gets whole rows of
 * mapped points from a PassPlan and spreads them over threads. The project entry checks the
 * buffers, passes on the bare pixels behind their headers, and afterwards sets the scratch fields
 * to what the plain loop would leave.
 */
#include "engine/warprun.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/fieldmapping.h"
#include "engine/passplan.h"
#include "engine/plannedpass.h"
#include "engine/premultiply.h"
#include "engine/sampling.h"
#include "engine/weighttable.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

void RunWarpReference(Project& p, const ProgressFn& progress) {
    if (!p.HasImages() || p.Pairs == nullptr) return;
    p.CheckBuffers();
    const std::int32_t W = p.ImgWidth;
    const std::int32_t H = p.ImgHeight;
    const std::uint8_t* start = p.StartBmp->Data();
    std::uint8_t* end = p.EndBmp->Data();

    PrepareLengthP(p.Pairs, Pass::Warp);
    for (std::int32_t y = 0; y < H; ++y) {
        for (std::int32_t x = 0; x < W; ++x) {
            p.CurPoint = souradnice(static_cast<float>(x), static_cast<float>(y));
            p.SumPoint = WarpPoint(p.Pairs, Pass::Warp, p.CurPoint);
            std::uint8_t* dst = end + PixelOffset(x, y, W, H);
            // The test comes before the conversion, so only points on the picture become pixel
            // indices: (2.7, 0.4) copies pixel (2, 0).
            if (IsInside(p.SumPoint, W, H)) {
                const std::int32_t sx = truncToInt(p.SumPoint.x);
                const std::int32_t sy = truncToInt(p.SumPoint.y);
                std::memcpy(dst, start + PixelOffset(sx, sy, W, H), 3);
            } else {
                std::memset(dst, 0, 3);
            }
        }
        if (progress) progress(RowPercent(y, H));
    }
}

void RunWarp(Project& p, const ProgressFn& progress, int threads) {
    RunWarp(p, progress, EngineOptions{threads, Isa::Best});
}

void WarpPixels(const std::uint8_t* start, std::uint8_t* end, std::int32_t W, std::int32_t H,
                RadaVektoru* pairs, const EngineOptions& options, const ProgressFn& progress) {
    WarpPixels(start, end, nullptr, nullptr, W, H, pairs, options, progress);
}

void WarpPixels(const std::uint8_t* start, std::uint8_t* end, const std::uint8_t* startAlpha,
                std::uint8_t* endAlpha, std::int32_t W, std::int32_t H, RadaVektoru* pairs,
                const EngineOptions& options, const ProgressFn& progress) {
    PrepareLengthP(pairs, Pass::Warp);
    // The table is computed from LengthP, so it has to follow PrepareLengthP.
    const WeightTable weights(pairs, W, H);
    const PassPlan plan(pairs, Pass::Warp, nullptr, weights, W, H, options.isa);
    const auto warpRow = [&](std::int32_t y, const souradnice* S, const std::uint8_t* from,
                             std::uint8_t* to) {
        // Any choice but nearest with black edges goes through the general row reader; that one
        // pair is served by the plain copy loop below.
        if (options.sampling != Sampling::Nearest || options.edges != Edges::Black) {
            WarpRow({from, W, H}, y, S, options.edges, options.sampling, to);
            return;
        }
        for (std::int32_t x = 0; x < W; ++x) {
            // PixelOffset counts the BMP header, but `to` already points past it, hence the
            // subtraction.
            std::uint8_t* dst = to + PixelOffset(x, y, W, H) - kBmpHeaderSize;
            if (IsInside(S[x], W, H)) {
                // On the image: the plain conversion is truncToInt's.
                const auto sx = static_cast<std::int32_t>(S[x].x);
                const auto sy = static_cast<std::int32_t>(S[x].y);
                std::memcpy(dst, from + PixelOffset(sx, sy, W, H) - kBmpHeaderSize, 3);
            } else {
                std::memset(dst, 0, 3);
            }
        }
    };
    // A sampling that mixes pixels mixes the colours weighed by their alpha
    // (engine/premultiply.h); the nearest pixel is copied as it is.
    const bool weigh =
        startAlpha != nullptr && endAlpha != nullptr && options.sampling != Sampling::Nearest;
    const std::size_t bytes = 3 * static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    // Stays empty when nothing is weighed; otherwise it must outlive the pass, because start then
    // points into it.
    std::vector<std::uint8_t> weighed(weigh ? bytes : 0);
    if (weigh) {
        PremultiplyInto(start, startAlpha, bytes, weighed.data());
        // Only the local pointer moves, so the caller's picture is left as it was; the row lambda
        // captures start by reference and therefore reads the weighed copy.
        start = weighed.data();
    }
    RunPlannedPass(
        plan, H, options.threads,
        [&](std::int32_t y, const souradnice* S) {
            // Each call writes row y alone, so different rows can run on different threads.
            warpRow(y, S, start, end);
            // The alpha on the same mapped points, the row's cheap part only.
            if (startAlpha != nullptr && endAlpha != nullptr) warpRow(y, S, startAlpha, endAlpha);
        },
        progress);
    // Undoing the weighting needs the warped alpha, so it waits until the pass has filled
    // endAlpha.
    if (weigh) Unpremultiply(end, endAlpha, bytes);
}

void RunWarp(Project& p, const ProgressFn& progress, const EngineOptions& options) {
    if (!p.HasImages() || p.Pairs == nullptr) return;
    p.CheckBuffers();
    const std::int32_t W = p.ImgWidth;
    const std::int32_t H = p.ImgHeight;
    WarpPixels(p.StartBmp->Data() + kBmpHeaderSize, p.EndBmp->Data() + kBmpHeaderSize, W, H,
               p.Pairs, options, progress);
    // The scratch state (PerpX/PerpY, CurPoint, SumPoint) as the last pixel
    // of the straightforward run leaves it.
    p.CurPoint = souradnice(static_cast<float>(W - 1), static_cast<float>(H - 1));
    // Relies on the LengthP that WarpPixels prepared, and comes after the pass so that the
    // perpendiculars written last are this pixel's.
    p.SumPoint = WarpPoint(p.Pairs, Pass::Warp, p.CurPoint);
}

}  // namespace zeltra
