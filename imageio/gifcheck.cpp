#include "imageio/gifcheck.h"

#include <cstring>

namespace zeltra {

namespace {

// Thrown when a block runs past the end of the file.
struct Cut {};

class Walker {
public:
    explicit Walker(std::span<const std::uint8_t> b) : b_(b) {}
    std::uint8_t Byte() {
        if (pos_ >= b_.size()) throw Cut{};
        return b_[pos_++];
    }
    void Skip(std::size_t n) {
        if (b_.size() - pos_ < n) throw Cut{};
        pos_ += n;
    }
    // Data sub-blocks: a length byte and that many bytes, until length 0.
    void SkipSubBlocks() {
        for (std::uint8_t n = Byte(); n != 0; n = Byte()) Skip(n);
    }
    void SkipColourTable(std::uint8_t flags) {
        if ((flags & 0x80) != 0) Skip(3 * (std::size_t{2} << (flags & 7)));
    }

private:
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
};

}  // namespace

bool IsGif(std::span<const std::uint8_t> b) {
    return b.size() >= 6 &&
           (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0);
}

std::string GifProblem(std::span<const std::uint8_t> bytes) {
    if (!IsGif(bytes)) return {};
    Walker w(bytes);
    try {
        w.Skip(6 + 4);  // signature, logical screen width and height
        const std::uint8_t flags = w.Byte();
        w.Skip(2);  // background colour, aspect ratio
        w.SkipColourTable(flags);
        for (;;) {
            const std::uint8_t block = w.Byte();
            if (block == 0x21) {  // extension: its label, then data
                w.Byte();
                w.SkipSubBlocks();
            } else if (block == 0x2C) {  // the first picture
                w.Skip(8);               // position and size
                w.SkipColourTable(w.Byte());
                w.Byte();  // LZW code size
                w.SkipSubBlocks();
                return {};
            } else {
                // The trailer, or a block no GIF has: the reader judges.
                return {};
            }
        }
    } catch (const Cut&) {
        return "the file is truncated or damaged (the GIF's picture data ends early)";
    }
}

}  // namespace zeltra
