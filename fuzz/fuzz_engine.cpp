// The engine fed with whatever pairs a vector file can hold. The first bytes
// pick the image size (8..24 x 6..16) and the frame count (1 or 2); the rest
// are vector-file records (any floats, any A, B, P). A warp must copy start
// pixels or black; a morph must write frames in the own layout, each the
// frame it showed.

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/project.h"
#include "model/vectorfile.h"
#include "warp/morph.h"
#include "warp/warprun.h"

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

    Project p;
    p.SetStartImage(pattern(w, h, false));
    p.SetEndImage(pattern(w, h, true), "end.bmp");
    const std::int32_t W = p.ImgWidth;
    const std::int32_t H = p.ImgHeight;
    if (AddPairsFromRecords(in.Rest(), p.Pairs) == 0) return 0;
    const std::vector<std::uint8_t> startBefore = p.StartBmp->Vector();
    const std::vector<std::uint8_t> endBefore = p.EndBmp->Vector();

    int last = 0;
    bool restart = true;
    RunWarp(p, [&](int percent) { checkProgress(percent, last, restart); });
    ZELTRA_FUZZ_CHECK(p.StartBmp->Vector() == startBefore);
    const MemoryStream& e = *p.EndBmp;
    ZELTRA_FUZZ_CHECK(e.Size() == endBefore.size());
    ZELTRA_FUZZ_CHECK(std::memcmp(e.Data(), endBefore.data(), kBmpHeaderSize) == 0);
    for (std::int32_t y = 0; y < H; ++y)
        for (std::int32_t x = 0; x < W; ++x) {
            const std::uint8_t* px = e.Data() + PixelOffset(x, y, W, H);
            // A start pixel (which knows its place) or black.
            ZELTRA_FUZZ_CHECK(px[0] < W && px[1] < H &&
                              px[2] == static_cast<std::uint8_t>(7 * px[0] + px[1]));
        }

    // The morph between the start and the (untouched) end image.
    *p.EndBmp = MemoryStream(endBefore);
    std::vector<std::vector<std::uint8_t>> shown;
    MorphCallbacks cb;
    cb.progress = [&](int percent) { checkProgress(percent, last, restart); };
    cb.showFrame = [&](const MemoryStream& frame, int k) {
        ZELTRA_FUZZ_CHECK(k == static_cast<int>(shown.size()) + 1);
        shown.push_back(BmpFileBytes(frame, W, H));
    };
    RunMorph(p, frames, frameDir + "/f", cb);
    ZELTRA_FUZZ_CHECK(p.StartBmp->Vector() == startBefore);
    ZELTRA_FUZZ_CHECK(p.EndBmp->Vector() == endBefore);
    ZELTRA_FUZZ_CHECK(static_cast<std::int32_t>(shown.size()) == frames);
    for (std::int32_t k = 1; k <= frames; ++k) {
        const std::string name = FrameFileName(frameDir + "/f", k);
        const std::vector<std::uint8_t> file = ReadWholeFile(name, 1 << 20);
        ZELTRA_FUZZ_CHECK(file == shown[static_cast<std::size_t>(k - 1)]);
        const BmpInspection look = InspectBmp(file);
        ZELTRA_FUZZ_CHECK(look.kind == BmpInspection::Canonical && look.width == W &&
                          look.height == H);
        ::unlink(name.c_str());
    }
    return 0;
}
