#include "engine/morph.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/backgroundcommit.h"
#include "engine/fieldmapping.h"
#include "engine/framefile.h"
#include "engine/morphframe.h"
#include "engine/pagebuffer.h"
#include "engine/passplan.h"
#include "engine/plannedpass.h"
#include "engine/sampling.h"
#include "engine/weighttable.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/prefault.h"

namespace zeltra {

namespace {

// The frame numbers a run renders: those of the slice that lie in 1..N.
struct FrameRange {
    std::int64_t first, last;
};
FrameRange renderedFrames(std::int32_t N, const MorphFrames& frames) {
    return {std::max<std::int64_t>(1, frames.first), std::min<std::int64_t>(N, frames.last)};
}

}  // namespace

void RunMorphReference(Project& p, std::int32_t N, const std::string& prefix,
                       const MorphCallbacks& cb, const MorphFrames& frames) {
    if (!p.HasImages() || p.Pairs == nullptr) return;
    p.CheckBuffers();
    const std::int32_t W = p.ImgWidth;
    const std::int32_t H = p.ImgHeight;
    const std::size_t pixels = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    const std::uint8_t* start = p.StartBmp->Data();
    const std::uint8_t* end = p.EndBmp->Data();

    // Entry of pixel (x, y) at (H - 1 - y) * W + x, like the buffers' pixels.
    std::vector<souradnice> morphMap(pixels);
    std::vector<std::uint8_t> frameBuf(3 * pixels);
    MemoryStream frameStream;
    auto index = [W, H](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(H - 1 - y) * static_cast<std::size_t>(W) +
               static_cast<std::size_t>(x);
    };

    // Map pass: where each start pixel lies in the end image. Positions off
    // the end image keep (0, 0), its top-left pixel.
    PrepareLengthP(p.Pairs, Pass::MorphMap);
    for (std::int32_t y = 0; y < H; ++y) {
        for (std::int32_t x = 0; x < W; ++x) {
            p.CurPoint = souradnice(static_cast<float>(x), static_cast<float>(y));
            p.SumPoint = WarpPoint(p.Pairs, Pass::MorphMap, p.CurPoint);
            if (IsInside(p.SumPoint, W, H)) morphMap[index(x, y)] = p.SumPoint;
        }
        if (cb.progress) cb.progress(RowPercent(y, H));
    }

    // Every frame file starts with the end image's header and puts its pixels
    // where that header says they are.
    const std::uint8_t* header = end;
    const std::uint32_t pixelOffset = FramePixelOffset(p);

    PrepareLengthP(p.Pairs, Pass::MorphFrame);
    const FrameRange range = renderedFrames(N, frames);
    for (std::int64_t k = range.first; k <= range.last; ++k) {
        const FrameWeights w = FrameWeightsOf(k, N);
        const float t = w.t;
        const float s = w.s;
        FrameVectorList frameVectors;
        BuildFrameVectors(p.Pairs, w, frameVectors);

        for (std::int32_t y = 0; y < H; ++y) {
            for (std::int32_t x = 0; x < W; ++x) {
                p.CurPoint = souradnice(static_cast<float>(x), static_cast<float>(y));
                p.SumPoint = WarpPoint(p.Pairs, Pass::MorphFrame, p.CurPoint, frameVectors.head);
                std::uint8_t* dst = frameBuf.data() + 3 * index(x, y);
                if (!IsInside(p.SumPoint, W, H)) {
                    dst[0] = dst[1] = dst[2] = 0;
                    continue;
                }
                const std::int32_t sx = truncToInt(p.SumPoint.x);
                const std::int32_t sy = truncToInt(p.SumPoint.y);
                const souradnice M = morphMap[index(sx, sy)];
                const std::uint8_t* a = start + PixelOffset(sx, sy, W, H);
                const std::uint8_t* b = end + PixelOffset(truncToInt(M.x), truncToInt(M.y), W, H);
                for (int c = 2; c >= 0; --c) dst[c] = BlendByte(a[c], s, b[c], t);
            }
            if (cb.progress) cb.progress(RowPercent(y, H));
        }

        BuildFrameFile(p, header, pixelOffset, frameBuf.data(), frameBuf.size(), frameStream);
        if (cb.showFrame) cb.showFrame(frameStream, static_cast<int>(k));
        if (frames.saveFiles) SaveFrame(p, frameStream, prefix, k, frames.format);
    }
}

void RunMorph(Project& p, std::int32_t N, const std::string& prefix, const MorphCallbacks& cb,
              int threads) {
    RunMorph(p, N, prefix, cb, EngineOptions{threads, Isa::Best});
}

void RunMorph(Project& p, std::int32_t N, const std::string& prefix, const MorphCallbacks& cb,
              const EngineOptions& options, const MorphFrames& frames) {
    if (!p.HasImages() || p.Pairs == nullptr) return;
    p.CheckBuffers();
    const std::int32_t W = p.ImgWidth;
    const std::int32_t H = p.ImgHeight;
    const std::size_t pixels = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    const std::uint8_t* start = p.StartBmp->Data();
    const std::uint8_t* end = p.EndBmp->Data();

    auto index = [W, H](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(H - 1 - y) * static_cast<std::size_t>(W) +
               static_cast<std::size_t>(x);
    };
    // The map pass's result as the index of the end pixel each start pixel
    // takes its colour from (index(trunc(S)), or pixel (0, 0) when S is off
    // the image): half the memory of the points, and no conversions per
    // frame. Sides of at most 2^16 keep every index within 32 bits.
    static_assert(static_cast<std::uint64_t>(kMaxSide) * kMaxSide - 1 <=
                  std::numeric_limits<std::uint32_t>::max());
    // Bilinear sampling reads the end picture once, where the map takes
    // each start pixel; the frames then read that like the start picture.
    const bool points = options.sampling != Sampling::Nearest;
    PageBuffer<std::uint32_t> endPixel(points ? 0 : pixels);
    PageBuffer<std::uint8_t> endOnStart(points ? 3 * pixels : 0);
    if (!points)
        std::fill(endPixel.data(), endPixel.data() + pixels,
                  static_cast<std::uint32_t>(index(0, 0)));
    const souradnice last(static_cast<float>(W - 1), static_cast<float>(H - 1));

    PrepareLengthP(p.Pairs, Pass::MorphMap);
    {
        const WeightTable weights(p.Pairs, W, H);
        const PassPlan plan(p.Pairs, Pass::MorphMap, nullptr, weights, W, H, options.isa);
        RunPlannedPass(
            plan, H, options.threads,
            [&](std::int32_t y, const souradnice* S) {
                if (points)
                    StoreMappedEndRow({end + kBmpHeaderSize, W, H}, y, S, options.edges,
                                      options.sampling, endOnStart.data());
                else if (options.edges == Edges::Extend)
                    StoreExtendedMapRow(W, H, y, S, endPixel.data());
                else
                    StoreMapRow(W, H, y, S, endPixel.data());
            },
            cb.progress);
        // The scratch state as the last pixel of the pass leaves it.
        p.CurPoint = last;
        p.SumPoint = WarpPoint(p.Pairs, Pass::MorphMap, p.CurPoint);
    }

    // The frames are computed straight into one frame file: the end image's
    // header, written once, and the pixels where it puts them (they win where
    // the two overlap, as in a file built anew for each frame), with the
    // start buffer's size, or more when the pixels reach beyond it.
    const std::uint32_t pixelOffset = FramePixelOffset(p);
    MemoryStream frameStream;
    {
        std::vector<std::uint8_t>& file = frameStream.Vector();
        const std::size_t fileSize = std::max(p.StartBmp->Size(), pixelOffset + 3 * pixels);
        file.reserve(fileSize);
        PrefaultForWrite(file.data(), fileSize);
        file.assign(fileSize, 0);
        std::memcpy(file.data(), end, kBmpHeaderSize);
    }
    std::uint8_t* const framePixels = frameStream.Data() + pixelOffset;

    PrepareLengthP(p.Pairs, Pass::MorphFrame);
    // Every frame pass weighs with the same LengthP, so one table serves all.
    const WeightTable weights(p.Pairs, W, H);
    // Frame k's file is written before frame k + 1 is computed into the
    // same buffer; only its sync overlaps that pass.
    BackgroundCommit saving;
    std::vector<int> heldProgress;
    const ProgressFn progress = [&](int percent) {
        if (saving.Running()) {
            if (!saving.Done()) {
                heldProgress.push_back(percent);
                return;
            }
            saving.Finish();
            for (const int held : heldProgress)
                if (cb.progress) cb.progress(held);
            heldProgress.clear();
        }
        if (cb.progress) cb.progress(percent);
    };
    const FrameRange range = renderedFrames(N, frames);
    for (std::int64_t k = range.first; k <= range.last; ++k) {
        const FrameWeights w = FrameWeightsOf(k, N, options.ease);
        FrameVectorList frameVectors;
        BuildFrameVectors(p.Pairs, w, frameVectors);
        const std::vector<std::uint8_t> blended = BlendTable(w);

        const PassPlan plan(p.Pairs, Pass::MorphFrame, frameVectors.head, weights, W, H,
                            options.isa);
        const bool plain = options.sampling == Sampling::Nearest && options.edges == Edges::Black;
        RunPlannedPass(
            plan, H, options.threads,
            [W, H, plain, &options, startPixels = start + kBmpHeaderSize,
             endPixels = end + kBmpHeaderSize, endIndex = endPixel.data(),
             endOnStartPixels = endOnStart.data(), table = blended.data(),
             out = framePixels](std::int32_t y, const souradnice* S) {
                if (plain)
                    BlendFrameRow(W, H, y, S, startPixels, endPixels, endIndex, table, out);
                else
                    BlendSampledFrameRow({startPixels, W, H}, {endPixels, W, H}, y, S, endIndex,
                                         endOnStartPixels, table, options.edges, options.sampling,
                                         out);
            },
            progress);
        p.CurPoint = last;
        p.SumPoint = WarpPoint(p.Pairs, Pass::MorphFrame, p.CurPoint, frameVectors.head);

        // The previous frame's save ends before this frame is shown.
        saving.Finish();
        for (const int held : heldProgress)
            if (cb.progress) cb.progress(held);
        heldProgress.clear();
        if (cb.showFrame) cb.showFrame(frameStream, static_cast<int>(k));
        if (frames.saveFiles)
            saving.Start(std::make_unique<FrameFile>(p, frameStream, prefix, k, frames.format));
    }
    saving.Finish();
}

}  // namespace zeltra
