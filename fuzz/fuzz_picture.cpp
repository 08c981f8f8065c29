// Any bytes as a picture file: either the own layout, a picture Qt's readers
// convert into it (with its alpha, when kept, beside it), or a refusal naming
// the file. Nothing above the pixel
// limit may come out.

#include <vector>

#include "fuzz/fuzzsupport.h"
#include "imageio/pictureload.h"
#include "model/bmpimage.h"
#include "model/error.h"

using namespace zeltra;

namespace {
// 1 megapixel: the same checks as the program's limit, without the fuzzer
// spending its time allocating and filling hundreds of megabytes.
constexpr std::int64_t kFuzzMaxPixels = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    MemoryStream m;
    try {
        m = LoadPictureBytes("in.bmp", bytes, kFuzzMaxPixels);
    } catch (const Error& e) {
        ZELTRA_FUZZ_CHECK(std::string(e.what()).rfind("Cannot load picture in.bmp: ", 0) == 0);
        return 0;
    }
    const BmpInspection look = InspectBmp(m.Bytes());
    ZELTRA_FUZZ_CHECK(look.kind == BmpInspection::Canonical);
    ZELTRA_FUZZ_CHECK(std::int64_t{look.width} * look.height <= kFuzzMaxPixels);
    // A file in the own layout comes through untouched.
    if (InspectBmp(bytes).kind == BmpInspection::Canonical)
        ZELTRA_FUZZ_CHECK(m.Vector() == std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // Kept with its alpha: the same colours, and an alpha picture of their
    // layout.
    LoadedPicture kept = LoadPictureBytesWithAlpha("in.bmp", bytes, kFuzzMaxPixels);
    ZELTRA_FUZZ_CHECK(kept.picture.Vector() == m.Vector());
    ZELTRA_FUZZ_CHECK(!kept.alpha || kept.alpha->Size() == m.Size());
    return 0;
}
