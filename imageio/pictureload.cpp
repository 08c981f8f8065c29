#include "imageio/pictureload.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>

#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

namespace {

// Largest file worth reading: the biggest picture allowed, uncompressed,
// with generous room for headers and metadata.
constexpr std::uint64_t kMaxFileBytes = 3ULL * kMaxPixels + (64ULL << 20);

std::string tooLarge(const std::string& path, std::int64_t w, std::int64_t h,
                     std::int64_t maxPixels) {
    return "Cannot load picture " + path + ": " + PictureTooLarge(w, h, maxPixels);
}

bool withinLimits(std::int64_t w, std::int64_t h, std::int64_t maxPixels) {
    return w <= kMaxSide && h <= kMaxSide && w * h <= maxPixels;
}

MemoryStream convert(const std::string& path, std::span<const std::uint8_t> bytes,
                     const std::string& why, std::int64_t maxPixels) {
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    // The header's size, where the format tells it, refuses a picture before
    // its pixels are allocated; the reader's own limit (the largest picture
    // at 4 bytes a pixel) covers formats that tell no size in advance.
    const QSize size = reader.size();
    if (size.isValid() && !withinLimits(size.width(), size.height(), maxPixels))
        throw Error(tooLarge(path, size.width(), size.height(), maxPixels));
    QImageReader::setAllocationLimit(
        static_cast<int>(std::max<std::int64_t>(1, 4 * maxPixels >> 20)));
    QImage image = reader.read();
    if (image.isNull())
        throw Error("Cannot load picture " + path + ": " + why +
                    " and no reader could decode it (" + reader.errorString().toStdString() + ")");
    if (!withinLimits(image.width(), image.height(), maxPixels))
        throw Error(tooLarge(path, image.width(), image.height(), maxPixels));
    image = image.convertToFormat(QImage::Format_RGB888);
    // A conversion that found no memory gives a null image, not a 0 x 0 one
    // to take.
    if (image.isNull())
        throw Error("Cannot load picture " + path + ": not enough memory to convert it");
    const std::int32_t w = image.width();
    const std::int32_t h = image.height();
    MemoryStream bmp = MakeBmp(w, h);
    const std::size_t row = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    for (std::int32_t y = 0; y < h; ++y) {
        const uchar* src = image.constScanLine(y);
        std::uint8_t* dst = bmp.Data() + kBmpHeaderSize + row * static_cast<std::size_t>(h - 1 - y);
        for (std::int32_t x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return bmp;
}

// `owned`, when given, holds `bytes` and is taken over by a canonical file
// instead of copying it.
MemoryStream fromBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                       std::vector<std::uint8_t>* owned, std::int64_t maxPixels) {
    const BmpInspection look = InspectBmp(bytes);
    switch (look.kind) {
        case BmpInspection::Canonical:
            if (!withinLimits(look.width, look.height, maxPixels))
                throw Error(tooLarge(path, look.width, look.height, maxPixels));
            if (owned != nullptr) return MemoryStream(std::move(*owned));
            return MemoryStream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        case BmpInspection::Refused:
            throw Error("Cannot load picture " + path + ": " + look.problem);
        case BmpInspection::Foreign:
            break;
    }
    return convert(path, bytes, look.problem, maxPixels);
}

}  // namespace

MemoryStream LoadPicture(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path, kMaxFileBytes);
    } catch (const Error& e) {
        // "Cannot open file <path>" names the file already; a failed or
        // oversized read does not.
        if (std::string(e.what()).find(path) != std::string::npos) throw;
        throw Error("Cannot load picture " + path + ": the file cannot be read or is larger than " +
                    std::to_string(kMaxFileBytes >> 20) + " MB");
    }
    return fromBytes(path, bytes, &bytes, kMaxPixels);
}

MemoryStream LoadPictureBytes(const std::string& name, std::span<const std::uint8_t> bytes,
                              std::int64_t maxPixels) {
    return fromBytes(name, bytes, nullptr, maxPixels);
}

}  // namespace zeltra
