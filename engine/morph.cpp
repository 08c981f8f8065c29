#include "engine/morph.h"

#include <sys/mman.h>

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

#include "engine/fieldmapping.h"
#include "engine/morphframe.h"
#include "engine/passplan.h"
#include "engine/plannedpass.h"
#include "engine/threadstart.h"
#include "engine/weighttable.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/prefault.h"

namespace zeltra {

namespace {

// The frame pixels' place in a frame file, from the end image's header.
std::uint32_t framePixelOffset(const Project& p) {
    const std::uint32_t pixelOffset = p.EndBmp->ReadUInt32At(10);
    if (pixelOffset > p.StartBmp->Size())
        throw Error("The end image's pixel data offset " + std::to_string(pixelOffset) +
                    " lies beyond the image");
    return pixelOffset;
}

// Builds frame k as a file in frameStream from its pixels.
void buildFrameFile(const Project& p, const std::uint8_t* header, std::uint32_t pixelOffset,
                    const std::uint8_t* pixels, std::size_t size, MemoryStream& frameStream) {
    std::vector<std::uint8_t>& bytes = frameStream.Vector();
    bytes.assign(p.StartBmp->Size(), 0);
    frameStream.SetPosition(0);
    frameStream.Write(header, kBmpHeaderSize);
    frameStream.SetPosition(pixelOffset);
    frameStream.Write(pixels, size);
    frameStream.SetPosition(0);
}

// Saves frame k, naming the frame in the error.
void saveFrame(const Project& p, const MemoryStream& frameStream, const std::string& prefix,
               std::int64_t k) {
    const std::string name = FrameFileName(prefix, k);
    try {
        SaveBmpBuffer(name, frameStream, p.ImgWidth, p.ImgHeight);
    } catch (const Error& e) {
        // Make sure the message says which frame failed.
        if (std::string(e.what()).find(name) != std::string::npos) throw;
        throw Error("Cannot write frame " + name + ": " + e.what());
    }
}

// Builds frame k as a file in frameStream, shows it and saves it.
void emitFrame(const Project& p, const std::uint8_t* header, std::uint32_t pixelOffset,
               const std::vector<std::uint8_t>& frameBuf, MemoryStream& frameStream,
               const std::string& prefix, std::int64_t k, const MorphCallbacks& cb, bool save) {
    buildFrameFile(p, header, pixelOffset, frameBuf.data(), frameBuf.size(), frameStream);
    if (cb.showFrame) cb.showFrame(frameStream, static_cast<int>(k));
    if (save) saveFrame(p, frameStream, prefix, k);
}

// The frame numbers a run renders: those of the slice that lie in 1..N.
struct FrameRange {
    std::int64_t first, last;
};
FrameRange renderedFrames(std::int32_t N, const MorphFrames& frames) {
    return {std::max<std::int64_t>(1, frames.first), std::min<std::int64_t>(N, frames.last)};
}

// Gives frame k's file to the system under a hidden name; Commit puts it
// under its own name once it is on the disk. Errors name the frame.
class FrameFile {
public:
    FrameFile(const Project& p, const MemoryStream& frameStream, const std::string& prefix,
              std::int64_t k)
        : name_(FrameFileName(prefix, k)) {
        naming([&] {
            file_.emplace(name_);
            // Aligned rows are the file as it is; others get their padding.
            if (3 * static_cast<std::size_t>(p.ImgWidth) % 4 == 0)
                file_->Write(frameStream.Bytes());
            else
                file_->Write(BmpFileBytes(frameStream, p.ImgWidth, p.ImgHeight));
        });
    }
    void Commit() {
        naming([&] { file_->Commit(); });
    }

private:
    template <class Step>
    void naming(const Step& step) {
        try {
            step();
        } catch (const Error& e) {
            // Make sure the message says which frame failed.
            if (std::string(e.what()).find(name_) != std::string::npos) throw;
            throw Error("Cannot write frame " + name_ + ": " + e.what());
        }
    }

    std::string name_;
    std::optional<AtomicFile> file_;
};

// A written frame file being synced and named on its own thread while the
// next frame's pass runs: the sync waits for the disk, computing does not.
// When no thread can be started, the frame is committed on the calling
// thread. Whatever the caller sees still happens in the order of the
// straightforward run: the progress of the next pass is held back until the
// commit has ended, and a failed commit throws before any of it is reported.
class BackgroundCommit {
public:
    BackgroundCommit() = default;
    BackgroundCommit(const BackgroundCommit&) = delete;
    BackgroundCommit& operator=(const BackgroundCommit&) = delete;
    ~BackgroundCommit() {
        if (worker_.joinable()) worker_.join();
    }

    void Start(std::unique_ptr<FrameFile> file) {
        file_ = std::move(file);
        done_.store(false, std::memory_order_relaxed);
        error_ = nullptr;
        try {
            worker_ = StartThread([this] {
                try {
                    file_->Commit();
                } catch (...) {
                    error_ = std::current_exception();
                }
                done_.store(true, std::memory_order_release);
            });
        } catch (...) {
            // No thread to be had: the frame is committed here and now, as
            // the straightforward run saves it.
            file_->Commit();
            file_.reset();
        }
    }
    bool Running() const { return worker_.joinable(); }
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Waits for the commit; throws its error.
    void Finish() {
        if (!worker_.joinable()) return;
        worker_.join();
        file_.reset();
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    std::thread worker_;
    std::unique_ptr<FrameFile> file_;
    std::atomic<bool> done_{false};
    std::exception_ptr error_;
};

// n zero-filled T's in a mapping of their own, asking for huge pages: where
// every 4 KiB page faulted in is a trip to the hypervisor, the map and frame
// buffers of a morph otherwise cost more than a frame's blending.
template <class T>
class PageBuffer {
public:
    explicit PageBuffer(std::size_t n) : size_(n) {
        mapped_ = n * sizeof(T) + kHugePage;
        void* p =
            ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<std::uint8_t*>(p);
        // Huge pages come only for whole aligned 2 MiB ranges.
        const auto misalign = reinterpret_cast<std::uintptr_t>(base_) % kHugePage;
        data_ = reinterpret_cast<T*>(base_ + (misalign == 0 ? 0 : kHugePage - misalign));
#ifdef MADV_HUGEPAGE
        ::madvise(data_, n * sizeof(T), MADV_HUGEPAGE);  // a hint; refusal is fine
#endif
        PrefaultForWrite(data_, n * sizeof(T));
    }
    ~PageBuffer() { ::munmap(base_, mapped_); }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }

private:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    std::size_t size_;
    std::size_t mapped_;
    std::uint8_t* base_;
    T* data_;
};

}  // namespace

const std::uint8_t* FramePixels(const MemoryStream& frame, const Project& p) {
    const std::uint64_t offset = frame.ReadUInt32At(10);
    const std::uint64_t bytes = std::uint64_t{3} * static_cast<std::uint64_t>(p.ImgWidth) *
                                static_cast<std::uint64_t>(p.ImgHeight);
    if (offset + bytes > frame.Size())
        throw Error("The end image's pixel data offset " + std::to_string(offset) +
                    " leaves no room for the frame's pixels");
    return frame.Data() + offset;
}

std::string FrameFileName(const std::string& prefix, std::int64_t k) {
    return prefix + std::to_string(k) + ".bmp";
}

void RunMorphReference(Project& p, std::int32_t N, const std::string& prefix,
                       const MorphCallbacks& cb, const MorphFrames& frames) {
    if (!p.HasImages() || p.Pairs == nullptr) return;
    detail::CheckBuffers(p);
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
    const std::uint32_t pixelOffset = framePixelOffset(p);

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

        emitFrame(p, header, pixelOffset, frameBuf, frameStream, prefix, k, cb, frames.saveFiles);
    }
}

void RunMorph(Project& p, std::int32_t N, const std::string& prefix, const MorphCallbacks& cb,
              int threads) {
    RunMorph(p, N, prefix, cb, EngineOptions{threads, Isa::Best});
}

void RunMorph(Project& p, std::int32_t N, const std::string& prefix, const MorphCallbacks& cb,
              const EngineOptions& options, const MorphFrames& frames) {
    if (!p.HasImages() || p.Pairs == nullptr) return;
    detail::CheckBuffers(p);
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
    PageBuffer<std::uint32_t> endPixel(pixels);
    std::fill(endPixel.data(), endPixel.data() + pixels, static_cast<std::uint32_t>(index(0, 0)));
    const souradnice last(static_cast<float>(W - 1), static_cast<float>(H - 1));

    PrepareLengthP(p.Pairs, Pass::MorphMap);
    {
        const WeightTable weights(p.Pairs, W, H);
        const PassPlan plan(p.Pairs, Pass::MorphMap, nullptr, weights, W, H, options.isa);
        RunPlannedPass(
            plan, H, options.threads,
            [&](std::int32_t y, const souradnice* S) { StoreMapRow(W, H, y, S, endPixel.data()); },
            cb.progress);
        // The scratch state as the last pixel of the pass leaves it.
        p.CurPoint = last;
        p.SumPoint = WarpPoint(p.Pairs, Pass::MorphMap, p.CurPoint);
    }

    // The frames are computed straight into one frame file: the end image's
    // header, written once, and the pixels where it puts them (they win where
    // the two overlap, as in a file built anew for each frame), with the
    // start buffer's size, or more when the pixels reach beyond it.
    const std::uint32_t pixelOffset = framePixelOffset(p);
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
        const FrameWeights w = FrameWeightsOf(k, N);
        FrameVectorList frameVectors;
        BuildFrameVectors(p.Pairs, w, frameVectors);
        const std::vector<std::uint8_t> blended = BlendTable(w);

        const PassPlan plan(p.Pairs, Pass::MorphFrame, frameVectors.head, weights, W, H,
                            options.isa);
        RunPlannedPass(
            plan, H, options.threads,
            [W, H, startPixels = start + kBmpHeaderSize, endPixels = end + kBmpHeaderSize,
             endIndex = endPixel.data(), table = blended.data(),
             out = framePixels](std::int32_t y, const souradnice* S) {
                BlendFrameRow(W, H, y, S, startPixels, endPixels, endIndex, table, out);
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
        if (frames.saveFiles) saving.Start(std::make_unique<FrameFile>(p, frameStream, prefix, k));
    }
    saving.Finish();
}

}  // namespace zeltra
