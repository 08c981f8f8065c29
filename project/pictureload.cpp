/*
 * Turns a picture file into a BMP held in memory. The whole file is read under a size limit and
 * inspected. A file already in the wanted layout is handed on unchanged, a refused one raises an
 * error with the inspection's reason, and the rest is decoded by Qt and rewritten bottom row
 * first.
 */
#include "project/pictureload.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>

#include "project/atomicfile.h"
#include "project/bmpimage.h"
#include "project/error.h"

namespace zeltra {

namespace {

// Largest file worth reading: the biggest picture allowed, uncompressed,
// with generous room for headers and metadata.
constexpr std::uint64_t kMaxFileBytes = 3ULL * kMaxPixels + (64ULL << 20);

MemoryStream convert(const std::string& path, const std::vector<std::uint8_t>& bytes,
                     const std::string& why) {
    // fromRawData does not copy, so bytes must outlive data, device and reader; it belongs to the
    // caller and does.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Tested on the size the reader reports before decoding. The auto transform may later swap the
    // sides, which does not matter because both have the same limit.
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide ||
                           static_cast<std::int64_t>(size.width()) * size.height() > kMaxPixels))
        throw Error("Cannot load picture " + path + ": the picture is too large (" +
                    std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                    " pixels; at most 256 megapixels and " + std::to_string(kMaxSide) +
                    " pixels a side)");
    // Megabytes at 4 bytes a pixel: 256 * 2^20 pixels would give 1024. The setting is static and
    // holds for every QImageReader in the process.
    QImageReader::setAllocationLimit(static_cast<int>(4 * kMaxPixels >> 20));
    QImage image = reader.read();
    if (image.isNull())
        throw Error("Cannot load picture " + path + ": " + why +
                    " and no reader could decode it (" + reader.errorString().toStdString() + ")");
    image = image.convertToFormat(QImage::Format_RGB888);
    const std::int32_t w = image.width();
    const std::int32_t h = image.height();
    MemoryStream bmp = MakeBmp(w, h);
    const std::size_t row = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    for (std::int32_t y = 0; y < h; ++y) {
        const uchar* src = image.constScanLine(y);
        std::uint8_t* dst = bmp.Data() + kBmpHeaderSize + row * static_cast<std::size_t>(h - 1 - y);
        for (std::int32_t x = 0; x < w; ++x) {
            // RGB888 has red first, the BMP blue first: 10, 20, 30 becomes 30, 20, 10.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return bmp;
}

}  // namespace

MemoryStream LoadPicture(const std::string& path) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(path, kMaxFileBytes);
    const BmpInspection look = InspectBmp(bytes);
    switch (look.kind) {
        case BmpInspection::Canonical:
            return MemoryStream(std::move(bytes));
        case BmpInspection::Refused:
            throw Error("Cannot load picture " + path + ": " + look.problem);
        case BmpInspection::Foreign:
            break;
    }
    return convert(path, bytes, look.problem);
}

}  // namespace zeltra
