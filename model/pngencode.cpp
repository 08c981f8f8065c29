#include "model/pngencode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/error.h"

namespace zeltra {

namespace {

// Everything the library's callbacks touch: they must not throw through it,
// so the output has room for the worst case before writing starts and an
// overflow is reported like any other failure.
struct Sink {
    std::vector<std::uint8_t>* out;
    char message[200];
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* s = static_cast<Sink*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void writeBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* s = static_cast<Sink*>(png_get_io_ptr(png));
    if (s->out->capacity() - s->out->size() < n)
        png_error(png, "the encoded picture outgrew its room");
    s->out->insert(s->out->end(), data, data + n);
}

void flushNothing(png_structp) {}

// Runs the whole encoding; false when the library failed. Holds nothing that
// needs destroying: the jump back skips its frame.
bool encode(png_structp png, png_infop info, Sink& sink, png_bytepp rows, std::int32_t width,
            std::int32_t height, int colourType) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, &sink, writeBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Frames are many: a quick deflate level costs a little size, not a
    // second per frame.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

namespace {

// Rows of `channels` bytes a pixel (blue, green, red and perhaps alpha),
// bottom row first, `row` bytes each.
std::vector<std::uint8_t> encodeRows(const std::uint8_t* pixels, std::size_t row,
                                     std::int32_t width, std::int32_t height, int colourType) {
    // Stored deflate blocks: 5 bytes per 16 KiB at most, a filter byte per
    // row, the chunks' own bytes and the IDAT splits.
    const std::size_t raw = (row + 1) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> out;
    out.reserve(raw + raw / 1000 + 5 * (raw / 16384 + 1) + 12 * (raw / 8192 + 1) + 1024);
    // Top row first, as PNG has them.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(pixels + row * static_cast<std::size_t>(height - 1 - y));
    Sink sink{&out, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    if (png == nullptr) throw Error("out of memory for the PNG encoder");
    png_infop info = png_create_info_struct(png);
    const bool ok =
        info != nullptr && encode(png, info, sink, rows.data(), width, height, colourType);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (!ok) throw Error(std::string("the PNG encoder failed (") + sink.message + ")");
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const std::uint8_t* pixels, std::int32_t width,
                                    std::int32_t height) {
    return encodeRows(pixels, 3 * static_cast<std::size_t>(width), width, height,
                      PNG_COLOR_TYPE_RGB);
}

std::vector<std::uint8_t> EncodePngWithAlpha(const std::uint8_t* pixels,
                                             const std::uint8_t* alphaPixels, std::int32_t width,
                                             std::int32_t height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> bgra(4 * count);
    for (std::size_t i = 0; i < count; ++i) {
        bgra[4 * i] = pixels[3 * i];
        bgra[4 * i + 1] = pixels[3 * i + 1];
        bgra[4 * i + 2] = pixels[3 * i + 2];
        bgra[4 * i + 3] = alphaPixels[3 * i];
    }
    return encodeRows(bgra.data(), 4 * static_cast<std::size_t>(width), width, height,
                      PNG_COLOR_TYPE_RGB_ALPHA);
}

}  // namespace zeltra
