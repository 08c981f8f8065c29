#include "imageio/jpegdecode.h"

// jpeglib.h needs the size types and FILE declared before it.
// clang-format off
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <cstring>
#include <string>
#include <vector>

#include "imageio/orientation.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

namespace {

constexpr std::uint64_t kMaxPixelsPerByte = 64 * 8;
// Room for a picture of a few blocks in a file of its headers.
constexpr std::uint64_t kPixelSlack = 4096;

// libjpeg reports errors by calling back; the callbacks jump back to the
// guard below with the message kept here.
struct ErrorState {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool outOfMemory;
};

[[noreturn]] void onError(j_common_ptr c) {
    auto* e = reinterpret_cast<ErrorState*>(c->err);
    (*c->err->format_message)(c, e->message);
    e->outOfMemory = c->err->msg_code == JERR_OUT_OF_MEMORY;
    std::longjmp(e->jump, 1);
}

// Warnings are mostly about missing or corrupt data, and end the decoding
// like errors; the few about metadata alone are passed over, and so are
// stray bytes between markers, which lose no pixel.
void onMessage(j_common_ptr c, int level) {
    if (level >= 0) return;  // trace messages
    switch (c->err->msg_code) {
        case JWRN_ADOBE_XFORM:
        case JWRN_JFIF_MAJOR:
        case JWRN_BOGUS_ICC:
        case JWRN_EXTRANEOUS_DATA:
            return;
        default:
            onError(c);
    }
}

// Runs a step of libjpeg; false when it failed. The step may hold nothing
// that needs destroying: the jump back skips its frame.
template <class Step>
bool guarded(ErrorState& e, Step&& step) {
    if (setjmp(e.jump) != 0) return false;
    step();
    return true;
}

}  // namespace

bool IsJpeg(std::span<const std::uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

MemoryStream DecodeJpeg(const std::string& name, std::span<const std::uint8_t> bytes,
                        std::int64_t maxPixels) {
    jpeg_decompress_struct info{};
    ErrorState errors{};
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = onError;
    errors.mgr.emit_message = onMessage;
    jpeg_create_decompress(&info);
    struct Destroy {
        jpeg_decompress_struct* info;
        ~Destroy() { jpeg_destroy_decompress(info); }
    } destroy{&info};

    const auto fail = [&]() -> Error {
        if (errors.outOfMemory) return PictureError(name, "out of memory");
        return Error("Cannot load picture " + name + ": the file is truncated or damaged (" +
                     errors.message + ")");
    };
    if (!guarded(errors, [&] {
            jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
            jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
            jpeg_read_header(&info, TRUE);
        }))
        throw fail();
    const std::int64_t w = info.image_width;
    const std::int64_t h = info.image_height;
    if (!WithinPictureLimits(w, h, maxPixels))
        throw PictureError(name, PictureTooLarge(w, h, maxPixels));
    // Each 8 x 8 block of the full-resolution component is coded in at
    // least one bit (the code of its DC difference, in the sequential scan
    // or the progressive DC scan), so no file holds more than 512 pixels a
    // byte. A few hundred bytes claiming 16000 x 16000 pixels are refused
    // here, before the picture (or a progressive file's coefficients, in
    // libjpeg) is allocated.
    if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) >
        kMaxPixelsPerByte * std::uint64_t{bytes.size()} + kPixelSlack)
        throw Error("Cannot load picture " + name + ": the file is truncated or damaged (" +
                    std::to_string(bytes.size()) + " bytes cannot hold " + std::to_string(w) +
                    " x " + std::to_string(h) + " pixels)");
    int orientation = 1;
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && orientation == 1)
            orientation = ExifOrientation({m->data, m->data_length});
    // CMYK (Adobe's files store it inverted) is converted here, as libjpeg
    // turns only YCbCr and grey into BGR.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    if (!guarded(errors, [&] { jpeg_start_decompress(&info); })) throw fail();
    if (info.output_width != w || info.output_height != h) throw fail();

    // Upright files are decoded straight into the own layout, bottom row
    // first; turned ones into top-down rows that are turned afterwards.
    const auto W = static_cast<std::int32_t>(w);
    const auto H = static_cast<std::int32_t>(h);
    const std::size_t stride = (3 * static_cast<std::size_t>(W) + 3) & ~std::size_t{3};
    MemoryStream bmp;
    std::vector<std::uint8_t> turned;
    std::uint8_t* base = nullptr;
    std::ptrdiff_t step = 0;
    if (orientation == 1) {
        bmp = MakeBmp(W, H);
        base = bmp.Data() + kBmpHeaderSize + stride * static_cast<std::size_t>(H - 1);
        step = -static_cast<std::ptrdiff_t>(stride);
    } else {
        turned.resize(stride * static_cast<std::size_t>(H));
        base = turned.data();
        step = static_cast<std::ptrdiff_t>(stride);
    }
    std::vector<std::uint8_t> cmykRow(cmyk ? 4 * static_cast<std::size_t>(W) : 0);
    if (!guarded(errors, [&] {
            while (info.output_scanline < info.output_height) {
                std::uint8_t* dst = base + step * static_cast<std::ptrdiff_t>(info.output_scanline);
                JSAMPROW row = cmyk ? cmykRow.data() : dst;
                jpeg_read_scanlines(&info, &row, 1);
                if (!cmyk) continue;
                for (std::int32_t x = 0; x < W; ++x) {
                    const std::uint8_t* c = cmykRow.data() + 4 * x;
                    dst[3 * x] = static_cast<std::uint8_t>(c[2] * c[3] / 255);
                    dst[3 * x + 1] = static_cast<std::uint8_t>(c[1] * c[3] / 255);
                    dst[3 * x + 2] = static_cast<std::uint8_t>(c[0] * c[3] / 255);
                }
            }
            // Reads on to the end marker, so a file cut after its last
            // row is noticed too.
            jpeg_finish_decompress(&info);
        }))
        throw fail();
    if (orientation == 1) return bmp;
    return OrientedBmp(turned.data(), stride, W, H, orientation);
}

}  // namespace zeltra
