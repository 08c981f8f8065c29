// The program's own BMP layout: InspectBmp decides, and an accepted file goes
// through the start-image path (NormalizeWidth) and back out as file bytes.

#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "model/bmpimage.h"
#include "model/project.h"

using namespace zeltra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const BmpInspection look = InspectBmp(bytes);
    ZELTRA_FUZZ_CHECK(look.kind == BmpInspection::Canonical || !look.problem.empty());
    if (look.kind != BmpInspection::Canonical) return 0;
    ZELTRA_FUZZ_CHECK(look.width > 0 && look.height > 0 &&
                      std::int64_t{look.width} * look.height <= kMaxPixels);

    Project p;
    p.SetStartImage(MemoryStream(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    const std::int32_t W = p.ImgWidth;
    const std::int32_t H = p.ImgHeight;
    ZELTRA_FUZZ_CHECK(W % 4 == 0 && W >= look.width && W - look.width < 4);
    ZELTRA_FUZZ_CHECK(H == look.height);
    const MemoryStream& s = *p.StartBmp;
    ZELTRA_FUZZ_CHECK(s.Size() >= kBmpHeaderSize + 3 * std::size_t(W) * std::size_t(H));
    ZELTRA_FUZZ_CHECK(s.Bytes().subspan(0, kBmpHeaderSize).size() == kBmpHeaderSize);
    // The header is the file's, but for the width and, when the picture was
    // widened, the file and image sizes, which then describe the new rows.
    const bool widened = W != look.width;
    const auto sameBytes = [&](std::size_t from, std::size_t to) {
        return std::memcmp(s.Data() + from, data + from, to - from) == 0;
    };
    ZELTRA_FUZZ_CHECK(sameBytes(0, 2));
    ZELTRA_FUZZ_CHECK(widened || sameBytes(2, 6));
    ZELTRA_FUZZ_CHECK(sameBytes(6, kOffWidth));
    ZELTRA_FUZZ_CHECK(sameBytes(kOffHeight, 34));
    ZELTRA_FUZZ_CHECK(widened || sameBytes(34, 38));
    ZELTRA_FUZZ_CHECK(sameBytes(38, kBmpHeaderSize));
    if (widened) {
        ZELTRA_FUZZ_CHECK(s.ReadUInt32At(2) == s.Size());
        ZELTRA_FUZZ_CHECK(s.ReadUInt32At(34) == 3 * std::size_t(W) * std::size_t(H));
    }
    // Every original pixel is where the file had it.
    const std::size_t fileRow = (3 * std::size_t(look.width) + 3) & ~std::size_t{3};
    for (std::int32_t i = 0; i < H; ++i)
        ZELTRA_FUZZ_CHECK(std::memcmp(s.Data() + kBmpHeaderSize + 3 * std::size_t(W) * i,
                                      data + kBmpHeaderSize + fileRow * i,
                                      3 * std::size_t(look.width)) == 0);
    ZELTRA_FUZZ_CHECK(p.StartBmp->Vector() == p.EndBmp->Vector());

    // Saved again, the file is in the own layout with the widened size.
    const std::vector<std::uint8_t> file = BmpFileBytes(s, W, H);
    const BmpInspection again = InspectBmp(file);
    ZELTRA_FUZZ_CHECK(again.kind == BmpInspection::Canonical);
    ZELTRA_FUZZ_CHECK(again.width == W && again.height == H);
    return 0;
}
