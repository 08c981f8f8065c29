#include "imageio/gifcheck.h"

#include <array>
#include <cstring>

namespace zeltra {

namespace {

// Thrown when a block runs past the end of the file.
struct Cut {};
// Thrown for picture data no encoder writes.
struct Damaged {};

// An LZW code stands for at most 4096 pixels and takes at least 12 bits
// once codes can be that long: no GIF packs more pixels into a byte.
constexpr std::uint64_t kMaxPixelsPerByte = 4096 * 8 / 12;
// Room for a picture of a few pixels in a file of a few bytes.
constexpr std::uint64_t kPixelSlack = 4096;

class Walker {
public:
    explicit Walker(std::span<const std::uint8_t> b) : b_(b) {}
    std::uint8_t Byte() {
        if (pos_ >= b_.size()) throw Cut{};
        return b_[pos_++];
    }
    std::uint32_t U16() {
        const std::uint32_t low = Byte();
        return low | std::uint32_t{Byte()} << 8;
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

    // The next byte of the data sub-blocks; false after their end (the
    // block of length 0, which is then read).
    bool DataByte(std::uint8_t& byte) {
        if (blockLeft_ == 0) {
            if (dataEnded_) return false;
            blockLeft_ = Byte();
            if (blockLeft_ == 0) {
                dataEnded_ = true;
                return false;
            }
        }
        --blockLeft_;
        byte = Byte();
        return true;
    }
    // The rest of the data sub-blocks, after the codes that were needed.
    void SkipRestOfData() {
        Skip(blockLeft_);
        blockLeft_ = 0;
        if (!dataEnded_) SkipSubBlocks();
        dataEnded_ = true;
    }

private:
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
    std::size_t blockLeft_ = 0;
    bool dataEnded_ = false;
};

// Runs the LZW codes of a picture of `pixels` pixels and tells whether they
// give that many: only the length of each table entry is kept, so nothing
// the size of the picture is made. Throws Damaged for a code beyond the
// table or a code size no decoder takes.
bool CodesCoverPicture(Walker& w, unsigned minCodeSize, std::uint64_t pixels) {
    if (minCodeSize < 1 || minCodeSize > 11) throw Damaged{};
    const std::uint32_t clear = 1u << minCodeSize;
    const std::uint32_t end = clear + 1;
    std::array<std::uint16_t, 4096> length{};
    std::uint32_t next = clear + 2;
    unsigned bits = minCodeSize + 1;
    std::uint32_t previous = 0;
    bool havePrevious = false;
    std::uint64_t produced = 0;
    std::uint32_t acc = 0;
    unsigned held = 0;
    while (produced < pixels) {
        while (held < bits) {
            std::uint8_t byte = 0;
            if (!w.DataByte(byte)) return false;
            acc |= std::uint32_t{byte} << held;
            held += 8;
        }
        const std::uint32_t code = acc & ((1u << bits) - 1);
        acc >>= bits;
        held -= bits;
        if (code == clear) {
            next = clear + 2;
            bits = minCodeSize + 1;
            havePrevious = false;
            continue;
        }
        if (code == end) break;
        const auto lengthOf = [&](std::uint32_t c) -> std::uint32_t {
            return c < clear ? 1 : length[c];
        };
        std::uint32_t n = 0;
        if (!havePrevious) {
            if (code >= clear) throw Damaged{};
            n = 1;
        } else {
            if (code < next)
                n = lengthOf(code);
            else if (code == next)
                n = lengthOf(previous) + 1;
            else
                throw Damaged{};
            if (next < 4096) {
                length[next] = static_cast<std::uint16_t>(lengthOf(previous) + 1);
                ++next;
                if (next == (1u << bits) && bits < 12) ++bits;
            }
        }
        produced += n;
        previous = code;
        havePrevious = true;
    }
    w.SkipRestOfData();
    return produced >= pixels;
}

}  // namespace

bool IsGif(std::span<const std::uint8_t> b) {
    return b.size() >= 6 &&
           (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0);
}

std::string GifProblem(std::span<const std::uint8_t> bytes) {
    if (!IsGif(bytes)) return {};
    Walker w(bytes);
    try {
        w.Skip(6);  // signature
        const std::uint64_t screenWidth = w.U16(), screenHeight = w.U16();
        // The reader makes a picture of the logical screen whatever the
        // frames cover: a few bytes claiming a huge screen would be
        // decoded into hundreds of megabytes of background.
        if (screenWidth * screenHeight > kMaxPixelsPerByte * bytes.size() + kPixelSlack)
            return "the file is truncated or damaged (" + std::to_string(bytes.size()) +
                   " bytes cannot hold " + std::to_string(screenWidth) + " x " +
                   std::to_string(screenHeight) + " pixels)";
        const std::uint8_t flags = w.Byte();
        w.Skip(2);  // background colour, aspect ratio
        w.SkipColourTable(flags);
        for (;;) {
            const std::uint8_t block = w.Byte();
            if (block == 0x21) {  // extension: its label, then data
                w.Byte();
                w.SkipSubBlocks();
            } else if (block == 0x2C) {  // the first picture
                w.Skip(4);               // position
                const std::uint64_t width = w.U16(), height = w.U16();
                w.SkipColourTable(w.Byte());
                const unsigned minCodeSize = w.Byte();
                // Data that ends properly before the picture is whole is
                // painted black by the reader.
                if (!CodesCoverPicture(w, minCodeSize, width * height)) throw Cut{};
                return {};
            } else {
                // The trailer, or a block no GIF has: the reader judges.
                return {};
            }
        }
    } catch (const Cut&) {
        return "the file is truncated or damaged (the GIF's picture data ends early)";
    } catch (const Damaged&) {
        return "the file is damaged (the GIF's picture data holds a code it has not defined)";
    }
}

}  // namespace zeltra
