#include "imageio/pictureload.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <optional>

#include "imageio/bmp16decode.h"
#include "imageio/gifcheck.h"
#include "imageio/jpegdecode.h"
#include "imageio/palettecheck.h"
#include "imageio/pngdecode.h"
#include "model/alphapicture.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/bytereader.h"
#include "model/error.h"
#include "model/picturelimits.h"

namespace zeltra {

namespace {

// Qt's largest image formats take 16 bytes a pixel (four float channels):
// its allocation limit must let every picture within the pixel limit
// through, so that the pixel limit is the one that speaks.
constexpr std::int64_t kQtBytesPerPixel = 16;

std::string tooLarge(const std::string& path, std::int64_t w, std::int64_t h,
                     std::int64_t maxPixels) {
    return "Cannot load picture " + path + ": " + PictureTooLarge(w, h, maxPixels);
}

std::string notAPicture(const std::string& path, const std::string& why, const QString& reason) {
    return "Cannot load picture " + path + ": " + why + " and no reader could decode it (" +
           reason.toStdString() + ")";
}

// The first bytes tell what the file is before the rest is read: a BMP, a
// PNG, a JPEG or a format one of Qt's readers recognises, and for BMP and
// PNG whether its size is within the limits. Anything else is refused.
void checkHead(const std::string& path, std::span<const std::uint8_t> head,
               std::int64_t maxPixels) {
    if (IsPng(head)) {
        // IHDR comes first: width and height at 16 and 20.
        if (head.size() >= 24) {
            const std::int64_t w = BigU32(head, 16), h = BigU32(head, 20);
            if (!WithinPictureLimits(w, h, maxPixels)) throw Error(tooLarge(path, w, h, maxPixels));
        }
        return;
    }
    if (IsJpeg(head)) return;
    if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') {
        if (head.size() < 26) return;  // InspectBmp tells the truncation
        std::int64_t w = 0, h = 0;
        const std::uint32_t info = LittleU32(head, 14);
        if (info == 12) {
            w = LittleU16(head, 18);
            h = LittleU16(head, 20);
        } else if (info >= 40) {
            w = LittleI32(head, kOffWidth);
            h = std::abs(std::int64_t{LittleI32(head, kOffHeight)});
        }
        if (!WithinPictureLimits(w, h, maxPixels)) throw Error(tooLarge(path, w, h, maxPixels));
        return;
    }
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(head.data()),
                                              static_cast<qsizetype>(head.size()));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    if (QImageReader::imageFormat(&device).isEmpty())
        throw Error(notAPicture(path, "it is not a BMP file", "unknown picture format"));
}

MemoryStream convertWithQt(const std::string& path, std::span<const std::uint8_t> bytes,
                           const std::string& why, std::int64_t maxPixels, bool& alpha,
                           MemoryStream* alphaPicture) {
    if (const std::string problem = GifProblem(bytes); !problem.empty())
        throw PictureError(path, problem);
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    // The header's size, where the format tells it, refuses a picture before
    // its pixels are allocated; the allocation limit covers formats that
    // tell no size in advance.
    const QSize size = reader.size();
    if (size.isValid() && !WithinPictureLimits(size.width(), size.height(), maxPixels))
        throw Error(tooLarge(path, size.width(), size.height(), maxPixels));
    QImageReader::setAllocationLimit(
        static_cast<int>(std::max<std::int64_t>(1, kQtBytesPerPixel * maxPixels >> 20)));
    QImage image = reader.read();
    if (image.isNull()) throw Error(notAPicture(path, why, reader.errorString()));
    if (!WithinPictureLimits(image.width(), image.height(), maxPixels))
        throw Error(tooLarge(path, image.width(), image.height(), maxPixels));
    if (const std::string problem = IndexBeyondPalette(image); !problem.empty())
        throw PictureError(path, problem);
    alpha = image.hasAlphaChannel();
    QImage alphaImage;
    if (alpha && alphaPicture != nullptr) {
        alphaImage = image.convertToFormat(QImage::Format_Alpha8);
        if (alphaImage.isNull()) throw std::bad_alloc();
    }
    // BGR888 rows are the own layout's rows, fill included.
    image = image.convertToFormat(QImage::Format_BGR888);
    // A conversion that found no memory gives a null image, not a 0 x 0 one
    // to take.
    if (image.isNull()) throw std::bad_alloc();
    const std::int32_t w = image.width();
    const std::int32_t h = image.height();
    MemoryStream bmp = MakeBmp(w, h);
    const std::size_t row = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(bmp.Data() + kBmpHeaderSize + row * static_cast<std::size_t>(h - 1 - y),
                    image.constScanLine(y), 3 * static_cast<std::size_t>(w));
    if (!alphaImage.isNull()) {
        *alphaPicture = MakeBmp(w, h);
        for (std::int32_t y = 0; y < h; ++y) {
            const uchar* src = alphaImage.constScanLine(y);
            std::uint8_t* dst =
                alphaPicture->Data() + kBmpHeaderSize + row * static_cast<std::size_t>(h - 1 - y);
            for (std::int32_t x = 0; x < w; ++x, dst += 3) dst[0] = dst[1] = dst[2] = src[x];
        }
    }
    return bmp;
}

// `owned`, when given, holds `bytes` and is taken over by a canonical file
// instead of copying it.
MemoryStream fromBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                       std::vector<std::uint8_t>* owned, std::int64_t maxPixels, bool& alpha,
                       MemoryStream* alphaPicture = nullptr) {
    if (IsPng(bytes)) return DecodePng(path, bytes, maxPixels, &alpha, alphaPicture);
    if (IsJpeg(bytes)) return DecodeJpeg(path, bytes, maxPixels);
    const BmpInspection look = InspectBmp(bytes);
    switch (look.kind) {
        case BmpInspection::Canonical:
            if (!WithinPictureLimits(look.width, look.height, maxPixels))
                throw Error(tooLarge(path, look.width, look.height, maxPixels));
            if (owned != nullptr) return MemoryStream(std::move(*owned));
            return MemoryStream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        case BmpInspection::Refused:
            throw PictureError(path, look.problem);
        case BmpInspection::Foreign:
            break;
    }
    if (std::optional<MemoryStream> bmp = DecodeBmp16(bytes, alpha)) {
        if (!WithinPictureLimits(bmp->ReadInt32At(kOffWidth), bmp->ReadInt32At(kOffHeight),
                                 maxPixels))
            throw Error(tooLarge(path, bmp->ReadInt32At(kOffWidth), bmp->ReadInt32At(kOffHeight),
                                 maxPixels));
        return std::move(*bmp);
    }
    return convertWithQt(path, bytes, look.problem, maxPixels, alpha, alphaPicture);
}

// Memory that runs out anywhere in a load ends it with the file's name.
template <class Load>
MemoryStream namingMemory(const std::string& path, Load&& load) {
    try {
        return load();
    } catch (const std::bad_alloc&) {
        throw PictureError(path, "out of memory");
    }
}

// The note for a picture whose transparency the own layout cannot keep.
void noteAlpha(const std::string& path, bool alpha, std::string* warning) {
    if (warning == nullptr) return;
    warning->clear();
    if (alpha) *warning = AlphaDroppedNote(path);
}

// A picture file's bytes, its head checked before the rest is read.
std::vector<std::uint8_t> readPictureFile(const std::string& path) {
    try {
        return ReadWholeFile(path, kMaxPictureFileBytes,
                             [&](std::span<const std::uint8_t> head, std::uint64_t) {
                                 checkHead(path, head, kMaxPixels);
                             });
    } catch (const FileTooLarge&) {
        throw PictureError(path, PictureFileTooLarge());
    }
}

}  // namespace

std::string AlphaDroppedNote(const std::string& path) {
    return "The picture " + path +
           " has transparency (an alpha channel), which is dropped: its pixels keep the "
           "colours stored under it";
}

MemoryStream LoadPicture(const std::string& path, std::string* warning) {
    bool alpha = false;
    MemoryStream bmp = namingMemory(path, [&] {
        std::vector<std::uint8_t> bytes = readPictureFile(path);
        return fromBytes(path, bytes, &bytes, kMaxPixels, alpha);
    });
    noteAlpha(path, alpha, warning);
    return bmp;
}

MemoryStream LoadPictureBytes(const std::string& name, std::span<const std::uint8_t> bytes,
                              std::int64_t maxPixels, std::string* warning) {
    bool alpha = false;
    MemoryStream bmp = namingMemory(name, [&] {
        checkHead(name, bytes.first(std::min(bytes.size(), kHeadBytes)), maxPixels);
        return fromBytes(name, bytes, nullptr, maxPixels, alpha);
    });
    noteAlpha(name, alpha, warning);
    return bmp;
}

namespace {

// The picture with its alpha; an alpha of 255 everywhere is no alpha, so
// such a file gives what an opaque one gives. The note is told only for an
// alpha that could not be kept.
LoadedPicture keepingAlpha(const std::string& path, std::string* warning,
                           const std::function<MemoryStream(bool&, MemoryStream*)>& load) {
    bool alpha = false;
    MemoryStream alphaPicture;
    LoadedPicture loaded;
    loaded.picture = namingMemory(path, [&] { return load(alpha, &alphaPicture); });
    const bool kept = alphaPicture.Size() > 0;
    if (kept) {
        const std::int32_t w = loaded.picture.ReadInt32At(kOffWidth);
        const std::int32_t h = loaded.picture.ReadInt32At(kOffHeight);
        const std::size_t stride = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
        if (!AllOpaque(alphaPicture, w, h, stride)) loaded.alpha = std::move(alphaPicture);
    }
    noteAlpha(path, alpha && !kept, warning);
    return loaded;
}

}  // namespace

LoadedPicture LoadPictureWithAlpha(const std::string& path, std::string* warning) {
    return keepingAlpha(path, warning, [&](bool& alpha, MemoryStream* alphaPicture) {
        std::vector<std::uint8_t> bytes = readPictureFile(path);
        return fromBytes(path, bytes, &bytes, kMaxPixels, alpha, alphaPicture);
    });
}

LoadedPicture LoadPictureBytesWithAlpha(const std::string& name,
                                        std::span<const std::uint8_t> bytes, std::int64_t maxPixels,
                                        std::string* warning) {
    return keepingAlpha(name, warning, [&](bool& alpha, MemoryStream* alphaPicture) {
        checkHead(name, bytes.first(std::min(bytes.size(), kHeadBytes)), maxPixels);
        return fromBytes(name, bytes, nullptr, maxPixels, alpha, alphaPicture);
    });
}

}  // namespace zeltra
