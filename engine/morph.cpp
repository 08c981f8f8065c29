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
#include "engine/premultiply.h"
#include "engine/sampling.h"
#include "engine/weighttable.h"
#include "model/alphapicture.h"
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

FrameLayout FrameLayoutOf(const MorphInput& in) {
    const std::uint32_t pixelOffset = in.end->ReadUInt32At(10);
    if (pixelOffset > in.start->Size())
        throw Error("The end image's pixel data offset " + std::to_string(pixelOffset) +
                    " lies beyond the image");
    const std::size_t pixels =
        static_cast<std::size_t>(in.width) * static_cast<std::size_t>(in.height);
    return {std::max(in.start->Size(), pixelOffset + 3 * pixels), pixelOffset};
}

void PrepareFrameFile(const MorphInput& in, const FrameLayout& layout, MemoryStream& frame) {
    // The end image's header, written once, and the pixels where it puts
    // them (they win where the two overlap, as in a file built anew for each
    // frame).
    std::vector<std::uint8_t>& file = frame.Vector();
    file.clear();
    file.reserve(layout.fileSize);
    PrefaultForWrite(file.data(), layout.fileSize);
    file.assign(layout.fileSize, 0);
    std::memcpy(file.data(), in.end->Data(), kBmpHeaderSize);
    frame.SetPosition(0);
}

void ComputeMorph(const MorphInput& in, std::int32_t N, std::int64_t first, std::int64_t last,
                  const EngineOptions& options, FrameTarget& target,
                  const PassProgressFn& progress) {
    if (in.start == nullptr || in.end == nullptr || in.pairs == nullptr) return;
    const std::int32_t W = in.width;
    const std::int32_t H = in.height;
    const std::size_t pixels = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    const std::uint8_t* start = in.start->Data();
    const std::uint8_t* end = in.end->Data();
    RadaVektoru* const pairs = in.pairs;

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
    const souradnice lastPixel(static_cast<float>(W - 1), static_cast<float>(H - 1));
    // The scratch state as the last pixel of a pass leaves it.
    const auto leaveScratch = [&](Pass pass, Vektory* frameVectors) {
        if (in.curPoint == nullptr || in.sumPoint == nullptr) return;
        *in.curPoint = lastPixel;
        *in.sumPoint = WarpPoint(pairs, pass, *in.curPoint, frameVectors);
    };
    // Each pass reports its rows in order, once each.
    const auto passProgress = [&progress](std::int64_t frame) -> ProgressFn {
        if (!progress) return {};
        return [&progress, frame, row = std::int32_t{0}](int percent) mutable {
            progress(PassPosition{frame, row++, percent});
        };
    };

    // The alpha rides on the same mapped points as a grey picture; a picture
    // without alpha counts as 255 everywhere.
    const bool alpha = in.HasAlpha();
    MemoryStream opaque;
    if (alpha && (in.startAlpha == nullptr || in.endAlpha == nullptr))
        opaque = OpaqueAlphaOf(in.startAlpha != nullptr ? *in.startAlpha : *in.endAlpha, W, H);
    const std::uint8_t* startAlpha =
        !alpha ? nullptr : (in.startAlpha != nullptr ? *in.startAlpha : opaque).Data();
    const std::uint8_t* endAlpha =
        !alpha ? nullptr : (in.endAlpha != nullptr ? *in.endAlpha : opaque).Data();
    PageBuffer<std::uint8_t> endAlphaOnStart(points && alpha ? 3 * pixels : 0);
    // With alpha the colours are mixed weighed by it (engine/premultiply.h):
    // the passes read weighed copies, and each frame is divided by its alpha.
    std::vector<std::uint8_t> startWeighed, endWeighed;
    if (alpha) {
        startWeighed.assign(kBmpHeaderSize + 3 * pixels, 0);
        endWeighed.assign(kBmpHeaderSize + 3 * pixels, 0);
        PremultiplyInto(start + kBmpHeaderSize, startAlpha + kBmpHeaderSize, 3 * pixels,
                        startWeighed.data() + kBmpHeaderSize);
        PremultiplyInto(end + kBmpHeaderSize, endAlpha + kBmpHeaderSize, 3 * pixels,
                        endWeighed.data() + kBmpHeaderSize);
        start = startWeighed.data();
        end = endWeighed.data();
    }

    PrepareLengthP(pairs, Pass::MorphMap);
    {
        const WeightTable weights(pairs, W, H);
        const PassPlan plan(pairs, Pass::MorphMap, nullptr, weights, W, H, options.isa);
        RunPlannedPass(
            plan, H, options.threads,
            [&](std::int32_t y, const souradnice* S) {
                if (points) {
                    StoreMappedEndRow({end + kBmpHeaderSize, W, H}, y, S, options.edges,
                                      options.sampling, endOnStart.data());
                    if (alpha)
                        StoreMappedEndRow({endAlpha + kBmpHeaderSize, W, H}, y, S, options.edges,
                                          options.sampling, endAlphaOnStart.data());
                } else if (options.edges == Edges::Extend)
                    StoreExtendedMapRow(W, H, y, S, endPixel.data());
                else
                    StoreMapRow(W, H, y, S, endPixel.data());
            },
            passProgress(0));
        leaveScratch(Pass::MorphMap, nullptr);
    }

    const FrameLayout layout = FrameLayoutOf(in);
    PrepareLengthP(pairs, Pass::MorphFrame);
    // Every frame pass weighs with the same LengthP, so one table serves all.
    const WeightTable weights(pairs, W, H);
    const bool plain = options.sampling == Sampling::Nearest && options.edges == Edges::Black;
    const std::int64_t from = std::max<std::int64_t>(1, first);
    const std::int64_t to = std::min<std::int64_t>(N, last);
    for (std::int64_t k = from; k <= to; ++k) {
        const FramePlace place = FramePlaceOf(k, N, options);
        FrameVectorList frameVectors;
        BuildFrameVectors(pairs, place.shape, frameVectors);
        const FrameBlendTables blended =
            BlendTablesFor(place.colour, options.colourMatch ? &*options.colourMatch : nullptr);
        MemoryStream& frame = target.Acquire(k);
        if (frame.Size() < layout.pixelOffset + 3 * pixels)
            throw Error("A morph frame's buffer is too small for its pixels");
        std::uint8_t* const framePixels = frame.Data() + layout.pixelOffset;
        MemoryStream* const alphaFrame = target.AlphaOf(frame);
        if (alphaFrame != nullptr && alphaFrame->Size() < layout.pixelOffset + 3 * pixels)
            throw Error("A morph frame's alpha buffer is too small for its pixels");
        std::uint8_t* const alphaPixels =
            alphaFrame != nullptr && alpha ? alphaFrame->Data() + layout.pixelOffset : nullptr;
        // A target that keeps alpha gets an opaque frame from opaque pictures.
        if (alphaFrame != nullptr && !alpha)
            std::fill_n(alphaFrame->Data() + layout.pixelOffset, 3 * pixels, std::uint8_t{255});

        const PassPlan plan(pairs, Pass::MorphFrame, frameVectors.head, weights, W, H, options.isa);
        // The alpha is no colour to match: it blends by its own rounded
        // table of the frame's t, shared by its three channels.
        std::vector<std::uint8_t> alphaTable;
        if (alphaPixels != nullptr) alphaTable = AlphaBlendTable(place.colour);
        const std::uint8_t* const alphaBlend = alphaTable.data();
        const auto blendRow = [W, H, plain, &options, endIndex = endPixel.data()](
                                  std::int32_t y, const souradnice* S, const std::uint8_t* a,
                                  const std::uint8_t* b, const std::uint8_t* bOnStart,
                                  const std::uint8_t* table, std::size_t stride,
                                  std::uint8_t* out) {
            if (plain)
                BlendFrameRow(W, H, y, S, a, b, endIndex, table, out, stride);
            else
                BlendSampledFrameRow({a, W, H}, {b, W, H}, y, S, endIndex, bOnStart, table,
                                     options.edges, options.sampling, out, stride);
        };
        RunPlannedPass(
            plan, H, options.threads,
            [&blendRow, startPixels = start + kBmpHeaderSize, endPixels = end + kBmpHeaderSize,
             endOnStartPixels = endOnStart.data(), table = blended.bytes.data(),
             stride = blended.stride, out = framePixels, startAlpha, endAlpha,
             endAlphaOnStartPixels = endAlphaOnStart.data(), alphaBlend, alphaOut = alphaPixels, W,
             H](std::int32_t y, const souradnice* S) {
                blendRow(y, S, startPixels, endPixels, endOnStartPixels, table, stride, out);
                if (alphaOut != nullptr) {
                    blendRow(y, S, startAlpha + kBmpHeaderSize, endAlpha + kBmpHeaderSize,
                             endAlphaOnStartPixels, alphaBlend, 0, alphaOut);
                    // The row's weighed colours divided by its alpha while
                    // they are at hand, on the row's own thread.
                    const std::size_t row = 3 * static_cast<std::size_t>(W);
                    const std::size_t at = static_cast<std::size_t>(H - 1 - y) * row;
                    Unpremultiply(out + at, alphaOut + at, row);
                }
            },
            passProgress(k));
        leaveScratch(Pass::MorphFrame, frameVectors.head);
        target.Deliver(k, frame);
    }
}

namespace {

// RunMorph's outputs: one frame buffer, shown, then written while the next
// frame is computed into it; only the written file's sync overlaps that
// pass. What the caller sees still comes in the order of the straightforward
// run: the next pass's progress is held back until the commit has ended, so
// a failed save throws before any of it.
class SavingTarget : public FrameTarget {
public:
    SavingTarget(const MorphInput& in, const std::string& prefix, const MorphCallbacks& cb,
                 const MorphFrames& frames)
        : in_(in), prefix_(prefix), cb_(cb), frames_(frames) {}

    MemoryStream& Acquire(std::int64_t) override {
        if (frame_.Size() == 0) PrepareFrameFile(in_, FrameLayoutOf(in_), frame_);
        return frame_;
    }
    void Deliver(std::int64_t k, MemoryStream& frame) override {
        // The previous frame's save ends before this frame is shown.
        endSave();
        if (cb_.showFrame) cb_.showFrame(frame, static_cast<int>(k));
        if (frames_.saveFiles)
            saving_.Start(std::make_unique<FrameFile>(in_.width, in_.height, frame, prefix_, k,
                                                      frames_.format));
    }
    void Progress(int percent) {
        if (saving_.Running()) {
            if (!saving_.Done()) {
                held_.push_back(percent);
                return;
            }
            endSave();
        }
        if (cb_.progress) cb_.progress(percent);
    }
    void endSave() {
        saving_.Finish();
        for (const int held : held_)
            if (cb_.progress) cb_.progress(held);
        held_.clear();
    }

private:
    const MorphInput& in_;
    const std::string& prefix_;
    const MorphCallbacks& cb_;
    const MorphFrames& frames_;
    MemoryStream frame_;
    BackgroundCommit saving_;
    std::vector<int> held_;
};

}  // namespace

void RunMorph(Project& p, std::int32_t N, const std::string& prefix, const MorphCallbacks& cb,
              int threads) {
    RunMorph(p, N, prefix, cb, EngineOptions{threads, Isa::Best});
}

void RunMorph(Project& p, std::int32_t N, const std::string& prefix, const MorphCallbacks& cb,
              const EngineOptions& options, const MorphFrames& frames) {
    if (!p.HasImages() || p.Pairs == nullptr) return;
    p.CheckBuffers();
    const MorphInput in{p.StartBmp.get(), p.EndBmp.get(), p.ImgWidth, p.ImgHeight,
                        p.Pairs,          &p.CurPoint,    &p.SumPoint};
    SavingTarget target(in, prefix, cb, frames);
    ComputeMorph(in, N, frames.first, frames.last, options, target,
                 [&target](const PassPosition& at) { target.Progress(at.percent); });
    target.endSave();
}

}  // namespace zeltra
