// The engine fed with whatever pairs a vector file can hold, as a
// differential oracle. The first bytes pick the image size (8..24 x 6..16)
// and the frame count (1 or 2); the rest are vector-file records (any floats,
// any A, B, P). The reference warp must copy start pixels or black and the
// reference morph must write frames in the own layout, each the frame it
// showed; then every kernel this machine has, on 1 and 3 threads, must give
// the reference's bytes, progress and frames exactly. The seeds hold the
// pairs at the edges of the kernels' shortcuts (divisors of one pixel and the
// longest, sub-pixel, subnormal, NaN and infinite end points, end points far
// outside the picture).

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/cpuisa.h"
#include "engine/morph.h"
#include "engine/warprun.h"
#include "fuzz/fuzzsupport.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/project.h"
#include "model/vectorfile.h"

using namespace zeltra;

namespace {

std::string frameDir;

// Pixel (x, y) of the start image says where it is: B = x, G = y,
// R = 7x + y; the end image is a different pattern.
MemoryStream pattern(std::int32_t w, std::int32_t h, bool end) {
    MemoryStream bmp = MakeBmp(w, h);
    const std::size_t row = (3 * std::size_t(w) + 3) & ~std::size_t{3};
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint8_t* p = bmp.Data() + kBmpHeaderSize + row * std::size_t(h - 1 - y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(end ? 200 - x : x);
            p[1] = static_cast<std::uint8_t>(end ? 150 + y : y);
            p[2] = static_cast<std::uint8_t>(end ? 3 * x + 5 * y : 7 * x + y);
        }
    return bmp;
}

void checkProgress(int percent, int& last, bool& restart) {
    ZELTRA_FUZZ_CHECK(percent >= 0 && percent <= 100);
    ZELTRA_FUZZ_CHECK(restart || percent >= last);
    restart = percent == 100;
    last = percent;
}

// A project with the two patterns and the input's pairs; false when the
// records hold no pair.
bool makeProject(Project& p, std::int32_t w, std::int32_t h,
                 std::span<const std::uint8_t> records) {
    p.SetStartImage(pattern(w, h, false));
    p.SetEndImage(pattern(w, h, true), "end.bmp");
    return AddPairsFromRecords(records, p.Pairs) > 0;
}

// What a morph gave: the progress, the frames shown and the files written.
struct MorphOutput {
    std::vector<int> progress;
    std::vector<std::vector<std::uint8_t>> shown;
    std::vector<std::vector<std::uint8_t>> files;
    bool operator==(const MorphOutput&) const = default;
};

MorphOutput morph(Project& p, std::int32_t frames, const EngineOptions* options) {
    const std::int32_t W = p.ImgWidth;
    const std::int32_t H = p.ImgHeight;
    MorphOutput out;
    MorphCallbacks cb;
    cb.progress = [&](int percent) { out.progress.push_back(percent); };
    cb.showFrame = [&](const MemoryStream& frame, int k) {
        ZELTRA_FUZZ_CHECK(k == static_cast<int>(out.shown.size()) + 1);
        out.shown.push_back(BmpFileBytes(frame, W, H));
    };
    const std::string prefix = frameDir + (options == nullptr ? "/r" : "/f");
    if (options == nullptr)
        RunMorphReference(p, frames, prefix, cb);
    else
        RunMorph(p, frames, prefix, cb, *options);
    for (std::int32_t k = 1; k <= frames; ++k) {
        const std::string name = FrameFileName(prefix, k);
        out.files.push_back(ReadWholeFile(name, 1 << 20));
        ::unlink(name.c_str());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string tmpl = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    tmpl += "/zeltra-fuzz-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    frameDir = tmpl;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(std::span<const std::uint8_t>(data, size));
    const std::int32_t w = 8 + in.Byte() % 17;
    const std::int32_t h = 6 + in.Byte() % 11;
    const std::int32_t frames = 1 + in.Byte() % 2;
    const std::span<const std::uint8_t> records = in.Rest();

    Project p;
    if (!makeProject(p, w, h, records)) return 0;
    const std::int32_t W = p.ImgWidth;
    const std::int32_t H = p.ImgHeight;
    const std::vector<std::uint8_t> startBefore = p.StartBmp->Vector();
    const std::vector<std::uint8_t> endBefore = p.EndBmp->Vector();

    // The reference warp: start pixels (which know their place) or black.
    std::vector<int> refProgress;
    int last = 0;
    bool restart = true;
    RunWarpReference(p, [&](int percent) {
        checkProgress(percent, last, restart);
        refProgress.push_back(percent);
    });
    ZELTRA_FUZZ_CHECK(p.StartBmp->Vector() == startBefore);
    const std::vector<std::uint8_t> refWarp = p.EndBmp->Vector();
    ZELTRA_FUZZ_CHECK(refWarp.size() == endBefore.size());
    ZELTRA_FUZZ_CHECK(std::memcmp(refWarp.data(), endBefore.data(), kBmpHeaderSize) == 0);
    for (std::int32_t y = 0; y < H; ++y)
        for (std::int32_t x = 0; x < W; ++x) {
            const std::uint8_t* px = refWarp.data() + PixelOffset(x, y, W, H);
            ZELTRA_FUZZ_CHECK(px[0] < W && px[1] < H &&
                              px[2] == static_cast<std::uint8_t>(7 * px[0] + px[1]));
        }

    // The reference morph between the start and the (untouched) end image.
    Project m;
    makeProject(m, w, h, records);
    const MorphOutput refMorph = morph(m, frames, nullptr);
    ZELTRA_FUZZ_CHECK(m.StartBmp->Vector() == startBefore);
    ZELTRA_FUZZ_CHECK(m.EndBmp->Vector() == endBefore);
    ZELTRA_FUZZ_CHECK(static_cast<std::int32_t>(refMorph.shown.size()) == frames);
    restart = true;
    for (const int percent : refMorph.progress) checkProgress(percent, last, restart);
    for (std::int32_t k = 1; k <= frames; ++k) {
        const std::vector<std::uint8_t>& file = refMorph.files[static_cast<std::size_t>(k - 1)];
        ZELTRA_FUZZ_CHECK(file == refMorph.shown[static_cast<std::size_t>(k - 1)]);
        const BmpInspection look = InspectBmp(file);
        ZELTRA_FUZZ_CHECK(look.kind == BmpInspection::Canonical && look.width == W &&
                          look.height == H);
    }

    // Every kernel on this machine, on one and on several threads.
    for (const Isa isa : {Isa::Portable, Isa::Avx2, Isa::Avx512}) {
        if (!IsaAvailable(isa)) continue;
        for (const int threads : {1, 3}) {
            const EngineOptions options{threads, isa};
            Project fw;
            makeProject(fw, w, h, records);
            std::vector<int> progress;
            RunWarp(
                fw, [&](int percent) { progress.push_back(percent); }, options);
            ZELTRA_FUZZ_CHECK(fw.EndBmp->Vector() == refWarp);
            ZELTRA_FUZZ_CHECK(progress == refProgress);

            Project fm;
            makeProject(fm, w, h, records);
            ZELTRA_FUZZ_CHECK(morph(fm, frames, &options) == refMorph);
            ZELTRA_FUZZ_CHECK(fm.EndBmp->Vector() == endBefore);
        }
    }
    return 0;
}
