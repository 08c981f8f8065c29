#include "cli/pictureinput.h"

#include <cstdint>
#include <span>
#include <vector>

#include "cli/modules.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra::cli {

namespace {

// LoadPicture's limit on the file: the biggest picture allowed,
// uncompressed, with room for headers and metadata.
constexpr std::uint64_t kMaxFileBytes = 3ULL * kMaxPixels + (64ULL << 20);

// Thrown from the head check of a file that is not in the own layout.
struct OtherKind {};

std::int32_t i32(std::span<const std::uint8_t> b, std::size_t off) {
    return static_cast<std::int32_t>(std::uint32_t{b[off]} | std::uint32_t{b[off + 1]} << 8 |
                                     std::uint32_t{b[off + 2]} << 16 |
                                     std::uint32_t{b[off + 3]} << 24);
}

// Whether the head announces the own layout: "BM", a 40-byte info header,
// 24 bits, no compression, pixels at 54, bottom-up rows.
bool ownLayout(std::span<const std::uint8_t> head) {
    return head.size() >= kBmpHeaderSize && head[0] == 'B' && head[1] == 'M' &&
           i32(head, 10) == static_cast<std::int32_t>(kBmpHeaderSize) && i32(head, 14) == 40 &&
           (head[28] | head[29] << 8) == 24 && i32(head, 30) == 0 && i32(head, kOffHeight) > 0;
}

}  // namespace

MemoryStream LoadInputPicture(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(
            path, kMaxFileBytes, [&](std::span<const std::uint8_t> head, std::uint64_t) {
                if (!ownLayout(head)) throw OtherKind{};
                const std::int64_t w = i32(head, kOffWidth);
                const std::int64_t h = i32(head, kOffHeight);
                if (!WithinPictureLimits(w, h, kMaxPixels))
                    throw Error("Cannot load picture " + path + ": " + PictureTooLarge(w, h));
            });
    } catch (const OtherKind&) {
        return LoadPictureThroughModule(path);
    } catch (const FileTooLarge&) {
        throw Error("Cannot load picture " + path + ": the file is larger than " +
                    std::to_string(kMaxFileBytes >> 20) + " MB");
    } catch (const std::bad_alloc&) {
        throw Error("Cannot load picture " + path + ": out of memory");
    }
    const BmpInspection look = InspectBmp(bytes);
    switch (look.kind) {
        case BmpInspection::Canonical:
            return MemoryStream(std::move(bytes));
        case BmpInspection::Refused:
            throw Error("Cannot load picture " + path + ": " + look.problem);
        case BmpInspection::Foreign:
            break;
    }
    // Changed since its head was read: the converter judges it.
    return LoadPictureThroughModule(path);
}

}  // namespace zeltra::cli
