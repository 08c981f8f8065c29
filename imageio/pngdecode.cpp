/*
 * Decodes a PNG held in memory into a bottom-up 24-bit BMP buffer through libpng, with the alpha
 * as a second buffer on request. libpng pulls its input through a read callback and reports errors
 * by jumping back into a guard, after which the decoder throws with the message kept in the shared
 * state. The header is read and the size checked before picture buffers are allocated; then the
 * conversions are set, the rows read and any kept alpha split off.
 */
#include "imageio/pngdecode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

namespace {

// Both the error and the read callback get this object from libpng, so it must outlive the png
// struct. `pos` stays at or below the size of `bytes`.
struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t pos;
    char message[200];
};

// libpng requires that this does not return. The text is copied because it may lie in a frame the
// jump discards; a long one is cut to 199 characters.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* s = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are about metadata (a known-bad colour profile, a damaged
// ancillary chunk) that the pixels do not need.
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to `pos`, so a huge `n` cannot overflow: with
    // 10 bytes and `pos` 8, a request for 4 fails as 2 < 4.
    if (s->bytes.size() - s->pos < n) png_error(png, "the file ends early");
    std::memcpy(out, s->bytes.data() + s->pos, n);
    s->pos += n;
}

// Runs a step of libpng; false when it failed. The step may hold nothing
// that needs destroying: the jump back skips its frame.
template <class Step>
bool guarded(png_structp png, Step&& step) {
    // Each step sets the jump target anew, since the frame of an earlier step is gone.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    step();
    return true;
}

}  // namespace

bool IsPng(std::span<const std::uint8_t> b) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), signature, 8) == 0;
}

// `*alphaPicture` is assigned only after a transparent file has been read to its end; callers take
// an empty one to mean that no alpha was kept.
MemoryStream DecodePng(const std::string& name, std::span<const std::uint8_t> bytes,
                       std::int64_t maxPixels, bool* alpha, MemoryStream* alphaPicture) {
    Source source{bytes, 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    if (png == nullptr) throw PictureError(name, "out of memory");
    png_infop info = png_create_info_struct(png);
    // Set up before `info` is checked, so the png struct is freed on that throw too.
    struct Destroy {
        png_structp* png;
        png_infop* info;
        ~Destroy() { png_destroy_read_struct(png, info, nullptr); }
    } destroy{&png, &info};
    if (info == nullptr) throw PictureError(name, "out of memory");

    const auto fail = [&] {
        // Lack of memory is told from damage only by the word "memory" in the message.
        const bool memory = std::strstr(source.message, "memory") != nullptr;
        return Error(
            "Cannot load picture " + name + ": " +
            (memory ? std::string("out of memory")
                    : "the file is truncated or damaged (" + std::string(source.message) + ")"));
    };
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0;
    if (!guarded(png, [&] {
            png_set_read_fn(png, &source, readBytes);
            // Lifts libpng's own default limits on the sides, so that the check against
            // `maxPixels` decides.
            png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
            png_read_info(png, info);
            png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
        }))
        throw fail();
    if (!WithinPictureLimits(w, h, maxPixels))
        throw PictureError(name, PictureTooLarge(w, h, maxPixels));
    // Deflate packs at most 1032 bytes into one; the rows (each with its
    // filter byte) cannot come from fewer bytes than that.
    const std::uint64_t rowBytes =
        (std::uint64_t{w} * png_get_channels(png, info) * static_cast<std::uint64_t>(depth) + 7) /
        8;
    // For 1000 x 1000 pixels of 8-bit RGB the rows take 1000 * 3001 bytes, so a file under 2904
    // bytes is refused.
    if (std::uint64_t{h} * (rowBytes + 1) > 1032 * std::uint64_t{bytes.size()} + 4096) {
        std::snprintf(source.message, sizeof source.message, "%zu bytes cannot hold %u x %u pixels",
                      bytes.size(), w, h);
        throw fail();
    }
    // Transparency may also come from a tRNS chunk, without an alpha channel.
    const bool transparent =
        (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (alpha != nullptr) *alpha = transparent;
    const bool keepAlpha = transparent && alphaPicture != nullptr;
    const auto W = static_cast<std::int32_t>(w);
    const auto H = static_cast<std::int32_t>(h);
    if (!guarded(png, [&] {
            // The conversions bring every colour type and depth to 8-bit BGR, or BGRA when the
            // alpha is kept.
            if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
            if ((colour & PNG_COLOR_MASK_COLOR) == 0 && depth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
            if (depth == 16) png_set_scale_16(png);
            if (keepAlpha)
                png_set_tRNS_to_alpha(png);
            else
                png_set_strip_alpha(png);
            if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
            png_set_bgr(png);
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
        }))
        throw fail();
    const std::size_t channels = keepAlpha ? 4 : 3;
    // libpng writes this many bytes through each row pointer, so a longer row would run past the
    // buffers sized below.
    if (png_get_rowbytes(png, info) != channels * static_cast<std::size_t>(W)) {
        std::snprintf(source.message, sizeof source.message, "unexpected row layout");
        throw fail();
    }
    // Rows straight into the own layout, the top row last.
    MemoryStream bmp = MakeBmp(W, H);
    // Rounds a row up to a multiple of 4: 5 pixels take 15 bytes, stored in 16.
    const std::size_t stride = (3 * static_cast<std::size_t>(W) + 3) & ~std::size_t{3};
    // Both vectors live outside the guarded step, as a jump would skip their destructors.
    std::vector<png_bytep> rows(static_cast<std::size_t>(H));
    std::vector<std::uint8_t> bgra(
        keepAlpha ? 4 * static_cast<std::size_t>(W) * static_cast<std::size_t>(H) : 0);
    for (std::int32_t y = 0; y < H; ++y)
        rows[static_cast<std::size_t>(y)] =
            keepAlpha ? bgra.data() + 4 * static_cast<std::size_t>(W) * static_cast<std::size_t>(y)
                      : bmp.Data() + kBmpHeaderSize + stride * static_cast<std::size_t>(H - 1 - y);
    // Reads on to the end chunk, so a file cut after its pixels is noticed.
    if (!guarded(png, [&] {
            png_read_image(png, rows.data());
            png_read_end(png, nullptr);
        }))
        throw fail();
    if (keepAlpha) {
        // The colours where they would have been, the alpha beside them.
        *alphaPicture = MakeBmp(W, H);
        for (std::int32_t y = 0; y < H; ++y) {
            const std::uint8_t* src = rows[static_cast<std::size_t>(y)];
            const std::size_t at = kBmpHeaderSize + stride * static_cast<std::size_t>(H - 1 - y);
            std::uint8_t* colours = bmp.Data() + at;
            // Both pictures have the same stride and header size, so one offset serves both.
            std::uint8_t* alphas = alphaPicture->Data() + at;
            for (std::int32_t x = 0; x < W; ++x, src += 4, colours += 3, alphas += 3) {
                colours[0] = src[0];
                colours[1] = src[1];
                colours[2] = src[2];
                alphas[0] = alphas[1] = alphas[2] = src[3];
            }
        }
    }
    return bmp;
}

}  // namespace zeltra
