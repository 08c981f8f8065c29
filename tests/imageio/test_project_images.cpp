#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "imageio/pictureload.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/pngencode.h"
#include "model/project.h"
#include "tests/support/bmpvariants.h"
#include "tests/support/testutil.h"

using namespace zeltra;
using test::BmpHeader;

namespace {

// The folder and whatever a test wrote into it are removed after each test, so tests can reuse
// file names.
class PictureFiles : public testing::Test {
protected:
    void SetUp() override { dir = test::TempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

// The width stays 5 here: LoadPicture does not widen to a multiple of 4. Each row is 15 bytes of
// pixels and one of fill, and the fill must come back unchanged too.
TEST_F(PictureFiles, OwnLayoutIsTakenByteForByte) {
    const auto file = test::CoordinateBmp(5, 4);
    test::WriteFile(dir + "/a.bmp", file);
    EXPECT_EQ(LoadPicture(dir + "/a.bmp").Vector(), file);
}

TEST_F(PictureFiles, OtherPicturesAreConvertedToTheOwnLayout) {
    // Each channel has its own pattern, so swapped channels or rows would show: red tells the
    // column, green the row, blue is constant. Pixel (2, 0) is red 20, green 100, blue 200.
    QImage img(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, qRgb(10 * x, 100 + y, 200));
    for (const char* fmt :
         {"PNG", "BMP"}) {  // Qt writes 24-bit BMP only from RGB888; RGB32 -> 32-bit
        const std::string path = dir + "/p." + fmt;
        QImage saved = std::string(fmt) == "BMP" ? img.convertToFormat(QImage::Format_ARGB32) : img;
        ASSERT_TRUE(saved.save(QString::fromStdString(path), fmt));
        MemoryStream m = LoadPicture(path);
        // Must hold before the fixed offsets below are used, since width, height and pixels lie
        // there only in the own layout.
        ASSERT_EQ(InspectBmp(m.Bytes()).kind, BmpInspection::Canonical) << fmt;
        EXPECT_EQ(m.ReadInt32At(kOffWidth), 3);
        EXPECT_EQ(m.ReadInt32At(kOffHeight), 2);
        // Pixel (2, 0): top row is stored last; rows are padded to 12 bytes.
        const std::uint8_t* p = m.Data() + 54 + 12 * 1 + 3 * 2;
        // BMP stores a pixel as blue, green, red, so the 200 of blue comes first and the 20 of red
        // last.
        EXPECT_EQ(p[0], 200) << fmt;
        EXPECT_EQ(p[1], 100) << fmt;
        EXPECT_EQ(p[2], 20) << fmt;
    }
}

// A PNG file of the image (Qt writes PNG from any image).
std::vector<std::uint8_t> pngFile(const test::RgbImage& img) {
    QImage q(img.w, img.h, QImage::Format_RGB888);
    for (std::int32_t y = 0; y < img.h; ++y)
        for (std::int32_t x = 0; x < img.w; ++x) {
            const auto c = img.at(x, y);
            q.setPixel(x, y, qRgb(c[0], c[1], c[2]));
        }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    q.save(&buf, "PNG");
    // The iterators cannot convert to bytes, so the braces pick the range constructor and copy the
    // whole array.
    return {out.begin(), out.end()};
}

// Encodes in memory, so no file is needed. Unlike pngFile it takes any QImage, so the caller's
// pixel format decides which kind of PNG comes out.
std::vector<std::uint8_t> qtFile(const QImage& q, const char* format) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    q.save(&buf, format);
    return {out.begin(), out.end()};
}

// JPEG is lossy: the decoded pixels differ from img. A test that needs exact pixels must compare
// with qtDecoded of the same bytes, not with img.
std::vector<std::uint8_t> jpegFile(const test::RgbImage& img) {
    QImage q(img.w, img.h, QImage::Format_RGB888);
    for (std::int32_t y = 0; y < img.h; ++y)
        for (std::int32_t x = 0; x < img.w; ++x) {
            const auto c = img.at(x, y);
            q.setPixel(x, y, qRgb(c[0], c[1], c[2]));
        }
    return qtFile(q, "JPG");
}

// What Qt's reader makes of the bytes, upright, as the program converted
// every picture before.
test::RgbImage qtDecoded(const std::vector<std::uint8_t>& bytes) {
    // QByteArray copies the bytes, and the buffer reads from that copy, so data has to outlive the
    // reader.
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    // QImageReader ignores the Exif orientation unless asked. Without this the 37 x 21 picture
    // would keep its width for orientations 5 to 8.
    reader.setAutoTransform(true);
    // Brings each source format to three 8-bit channels: alpha is dropped and 16-bit channels are
    // reduced. A failed read gives a null image and so a 0 x 0 result.
    const QImage q = reader.read().convertToFormat(QImage::Format_RGB888);
    test::RgbImage img{q.width(), q.height(), {}};
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x) {
            const QRgb c = q.pixel(x, y);
            img.px.push_back({static_cast<std::uint8_t>(qRed(c)),
                              static_cast<std::uint8_t>(qGreen(c)),
                              static_cast<std::uint8_t>(qBlue(c))});
        }
    return img;
}

// The file with an Exif block after its start marker that gives the
// orientation.
std::vector<std::uint8_t> withOrientation(std::vector<std::uint8_t> jpeg, std::uint8_t o) {
    // The block is 36 bytes; its length field says 34 because it counts itself but not the two
    // marker bytes. That field is big-endian as in all of JPEG, while "II" makes the TIFF part
    // little-endian, so tag 0x0112 is written 0x12, 0x01.
    const std::vector<std::uint8_t> app1 = {
        0xFF, 0xE1, 0,  34, 'E', 'x', 'i', 'f', 0, 0,        // marker, length, "Exif"
        'I',  'I',  42, 0,  8,   0,   0,   0,                // TIFF header, directory at 8
        1,    0,                                             // one entry
        0x12, 0x01, 3,  0,  1,   0,   0,   0,   o, 0, 0, 0,  // orientation, SHORT, 1
        0,    0,    0,  0};                                  // no next directory
    // A JPEG begins with a two-byte start marker, which has to stay first.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

// The bitwise CRC-32 that PNG chunks use: the register starts as all ones and is inverted at the
// end, so empty input gives 0.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // The subtraction turns the lowest bit into a mask: 1 becomes all ones and mixes the
        // polynomial in, 0 becomes 0 and leaves a plain shift.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A PNG whose header (IHDR, with a correct checksum) claims w x h pixels.
std::vector<std::uint8_t> pngClaiming(std::uint32_t w, std::uint32_t h) {
    // Starts from a real 1 x 1 PNG, so the file stays tiny and nothing but the claimed size is
    // wrong.
    std::vector<std::uint8_t> f = pngFile(test::PatternImage(1, 1, 24));
    auto put = [&](std::size_t off, std::uint32_t v) {
        // PNG numbers are big-endian: 100000 is 0x000186A0 and is written as 00 01 86 A0.
        for (int i = 0; i < 4; ++i) f[off + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(16, w);  // IHDR data starts at 16: 8 signature, 4 length, 4 type
    put(20, h);
    // The checksum covers the 4 type bytes and 13 data bytes from offset 12, and is stored right
    // after them at 12 + 17 = 29. It has to come after both sizes are written, or a reader would
    // reject the header as damaged before looking at the size.
    put(29, crc32(f.data() + 12, 17));
    return f;
}

// Works on its own copy, so one source picture can serve several cases. An n above the size would
// append zeros instead of cutting.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
}
std::vector<std::uint8_t> cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A GIF of two colours (black and white), one index a pixel, top row
// first. Its LZW data is written as literals only, a clear code before
// every second one, so that every code keeps its 3 bits.
// The logical screen is the picture's size unless given.
std::vector<std::uint8_t> gifFile(std::uint16_t w, std::uint16_t h,
                                  const std::vector<std::uint8_t>& indices,
                                  std::uint16_t screenWidth = 0, std::uint16_t screenHeight = 0) {
    std::vector<std::uint8_t> f = {'G', 'I', 'F', '8', '9', 'a'};
    const auto put16 = [&](std::uint16_t v) {
        f.push_back(static_cast<std::uint8_t>(v));
        f.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    put16(screenWidth != 0 ? screenWidth : w);
    put16(screenHeight != 0 ? screenHeight : h);
    f.insert(f.end(), {0x81, 0, 0});  // a global table of 4 colours
    f.insert(f.end(), {0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0});
    f.push_back(0x2C);
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    f.push_back(0);
    f.push_back(2);  // LZW code size: clear 4, end 5
    std::vector<std::uint8_t> data;
    std::uint32_t acc = 0;
    int bits = 0;
    const auto code = [&](std::uint32_t c) {
        acc |= c << bits;
        bits += 3;
        while (bits >= 8) {
            data.push_back(static_cast<std::uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0) code(4);
        code(indices[i]);
    }
    code(5);
    if (bits > 0) data.push_back(static_cast<std::uint8_t>(acc));
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - i);
        f.push_back(static_cast<std::uint8_t>(n));
        f.insert(f.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                 data.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    f.push_back(0);
    f.push_back(0x3B);
    return f;
}

// A 16-bit BMP with the channel masks given (BI_BITFIELDS), h rows alike.
std::vector<std::uint8_t> bitfieldsBmp(const std::vector<std::uint16_t>& row, std::int32_t h,
                                       std::array<std::uint32_t, 3> masks) {
    const auto w = static_cast<std::int32_t>(row.size());
    const std::uint32_t stride = (2 * static_cast<std::uint32_t>(w) + 3) & ~3u;
    // The masks take the place of 3 palette entries.
    std::vector<std::uint8_t> f =
        BmpHeader(w, h, {16, 40}, 3, stride * static_cast<std::uint32_t>(h));
    f[30] = 3;  // BI_BITFIELDS
    f[46] = 0;  // no palette
    for (std::uint32_t m : masks)
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(m >> (8 * i)));
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::uint16_t v : row) {
            f.push_back(static_cast<std::uint8_t>(v));
            f.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        f.resize(f.size() + stride - 2 * row.size(), 0);
    }
    return f;
}

// JPEG and PNG are decoded by their own libraries: the same pixels as Qt's
// readers gave, upright by the camera's orientation.
TEST_F(PictureFiles, JpegAndPngGiveWhatQtGave) {
    // Unequal sides reveal a missing quarter turn, and an odd width makes the rows need fill: 37 x
    // 3 = 111 bytes, padded to 112.
    const test::RgbImage img = test::PatternImage(37, 21, 24);
    const auto jpeg = jpegFile(img);
    for (std::uint8_t o = 1; o <= 8; ++o) {
        SCOPED_TRACE(int{o});
        const auto file = withOrientation(jpeg, o);
        const test::RgbImage upright = qtDecoded(file);
        // Orientations 5 to 8 swap width and height. Checking this first proves that the reference
        // itself was turned, so the comparison below cannot pass with two unturned pictures.
        ASSERT_EQ(upright.w, o >= 5 ? 21 : 37);
        EXPECT_EQ(LoadPictureBytes("j.jpg", file).Vector(), test::WriteBmpVariant(upright, {}));
    }
    // A one-channel JPEG, which the loader has to expand to blue, green and red.
    QImage grey(9, 5, QImage::Format_Grayscale8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) grey.setPixel(x, y, qRgb(25 * x, 25 * x, 25 * x));
    const auto greyJpeg = qtFile(grey, "JPG");
    EXPECT_EQ(LoadPictureBytes("g.jpg", greyJpeg).Vector(),
              test::WriteBmpVariant(qtDecoded(greyJpeg), {}));
    // Palette, grey with alpha, and 16-bit colour with alpha.
    QImage palette = QImage(7, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) palette.setPixel(x, y, qRgb(40 * x, 80 * y, 200));
    // The same picture in three pixel formats. Its 7 x 3 pixels have at most 21 colours, so they
    // fit a 256-entry palette.
    for (const QImage& q : {palette.convertToFormat(QImage::Format_Indexed8),
                            QImage(palette).convertToFormat(QImage::Format_ARGB32),
                            palette.convertToFormat(QImage::Format_RGBA64)}) {
        const auto png = qtFile(q, "PNG");
        EXPECT_EQ(LoadPictureBytes("p.png", png).Vector(),
                  test::WriteBmpVariant(qtDecoded(png), {}))
            << q.format();
    }
}

// A picture with transparency loses it in the own layout: the loader says
// so for the caller to show; an opaque one gets no note.
TEST_F(PictureFiles, ADroppedAlphaChannelIsNoted) {
    QImage q(3, 2, QImage::Format_ARGB32);
    q.fill(qRgba(10, 20, 30, 128));
    const auto withAlpha = qtFile(q, "PNG");
    const auto opaque = qtFile(q.convertToFormat(QImage::Format_RGB32), "PNG");
    std::string warning = "old";
    LoadPictureBytes("a.png", withAlpha, kMaxPixels, &warning);
    EXPECT_EQ(warning, AlphaDroppedNote("a.png"));
    EXPECT_EQ(warning,
              "The picture a.png has transparency (an alpha channel), which is dropped: its "
              "pixels keep the colours stored under it");
    LoadPictureBytes("o.png", opaque, kMaxPixels, &warning);
    EXPECT_EQ(warning, "");
    const std::string path = dir + "/a.png";
    test::WriteFile(path, withAlpha);
    LoadPicture(path, &warning);
    EXPECT_EQ(warning, AlphaDroppedNote(path));
}

// A picture with transparency keeps it beside the same colours: PNG with an
// alpha channel (8 and 16 bits), a palette with transparent entries, and
// what Qt reads with alpha (a 32-bit BMP with an alpha mask). An alpha of 255 everywhere is no
// alpha, and the program's own RGBA frames read back as written.
TEST_F(PictureFiles, TransparencyIsKeptBesideTheColours) {
    QImage q(7, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) q.setPixel(x, y, qRgba(40 * x, 80 * y, 200, x * 40 + y));
    QImage palette(7, 3, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(10, 20, 30, 0), qRgba(200, 100, 50, 255), qRgba(5, 6, 7, 99)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) palette.setPixel(x, y, static_cast<uint>((x + y) % 3));
    // A 32-bit BMP with an alpha mask (a V4 header, bit fields).
    test::RgbImage rgb{7, 3, {}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            const QRgb c = q.pixel(x, y);
            rgb.px.push_back({static_cast<std::uint8_t>(qRed(c)),
                              static_cast<std::uint8_t>(qGreen(c)),
                              static_cast<std::uint8_t>(qBlue(c))});
        }
    std::vector<std::uint8_t> bmp = test::WriteBmpVariant(rgb, {32, 108, false, false});
    bmp[30] = 3;     // BI_BITFIELDS
    bmp[69] = 0xFF;  // the alpha mask 0xFF000000
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            bmp[bmp.size() - 84 + static_cast<std::size_t>(28 * (2 - y) + 4 * x + 3)] =
                static_cast<std::uint8_t>(qAlpha(q.pixel(x, y)));
    struct Case {
        QImage image;
        std::vector<std::uint8_t> file;
    };
    for (const Case& c : {Case{q, qtFile(q, "PNG")},
                          Case{q, qtFile(q.convertToFormat(QImage::Format_RGBA64), "PNG")},
                          Case{palette, qtFile(palette, "PNG")}, Case{q, bmp}}) {
        SCOPED_TRACE(c.image.format());
        const auto& file = c.file;
        std::string warning = "old";
        LoadedPicture loaded = LoadPictureBytesWithAlpha("a", file, kMaxPixels, &warning);
        EXPECT_EQ(warning, "");
        EXPECT_EQ(loaded.picture.Vector(), LoadPictureBytes("a", file).Vector());
        ASSERT_TRUE(loaded.alpha.has_value());
        ASSERT_EQ(loaded.alpha->Size(), loaded.picture.Size());
        const QImage expected = c.image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) {
                const std::uint8_t* a = loaded.alpha->Data() + 54 + 24 * (2 - y) + 3 * x;
                const int want = qAlpha(expected.pixel(x, y));
                EXPECT_TRUE(a[0] == want && a[1] == want && a[2] == want) << x << "," << y;
            }
    }

    QImage full = q;
    full.fill(qRgba(10, 20, 30, 255));
    const auto opaquePng = qtFile(full.convertToFormat(QImage::Format_RGB32), "PNG");
    LoadedPicture allOpaque = LoadPictureBytesWithAlpha("f.png", qtFile(full, "PNG"));
    EXPECT_FALSE(allOpaque.alpha.has_value());
    EXPECT_EQ(allOpaque.picture.Vector(), LoadPictureBytes("o.png", opaquePng).Vector());
    EXPECT_FALSE(LoadPictureBytesWithAlpha("o.png", opaquePng).alpha.has_value());

    // An RGBA frame as the morph writes it, read back.
    MemoryStream colours = MakeBmp(4, 2), alpha = MakeBmp(4, 2);
    for (std::size_t i = 0; i < 24; ++i) {
        colours.Data()[54 + i] = static_cast<std::uint8_t>(9 * i);
        alpha.Data()[54 + i] = static_cast<std::uint8_t>(i / 3 * 30);
    }
    LoadedPicture back = LoadPictureBytesWithAlpha(
        "frame.png", EncodePngWithAlpha(colours.Data() + 54, alpha.Data() + 54, 4, 2));
    EXPECT_EQ(back.picture.Vector(), colours.Vector());
    ASSERT_TRUE(back.alpha.has_value());
    EXPECT_EQ(back.alpha->Vector(), alpha.Vector());
}

// A 16-bit PNG needs 8 bytes a pixel in Qt's reader; within the pixel limit
// it loads all the same (here at a limit of 1 megapixel, 0.99 of them used).
TEST_F(PictureFiles, SixteenBitPngsUpToThePixelLimitLoad) {
    // 1100 x 900 is 990000 pixels: below the first limit of 1 << 20 = 1048576, above the second of
    // 900000. The same bytes therefore load once and are refused once.
    QImage q(1100, 900, QImage::Format_RGBA64);
    // Opaque, so alpha cannot change the colours; cut to 8 bits the channels are 0x12, 0x80 and
    // 0xFF. The uniform fill makes it unimportant which row is stored first.
    q.fill(QColor::fromRgba64(0x1234, 0x8000, 0xFFFF, 0xFFFF));
    const auto png = qtFile(q, "PNG");
    const MemoryStream m = LoadPictureBytes("big.png", png, 1 << 20);
    ASSERT_EQ(m.ReadInt32At(kOffWidth), 1100);
    const std::uint8_t* p = m.Data() + kBmpHeaderSize;
    EXPECT_EQ(p[0], 0xFF);  // blue
    EXPECT_EQ(p[1], 0x80);
    EXPECT_EQ(p[2], 0x12);
    try {
        LoadPictureBytes("big.png", png, 900 * 1000);
        // Reached only if nothing was thrown; without it a picture that loads past the limit would
        // pass unnoticed.
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot load picture big.png: " + PictureTooLarge(1100, 900, 900 * 1000));
    }
}

// The first bytes decide: a file that is no picture is refused before the
// rest of it is read.
TEST_F(PictureFiles, TheHeadIsCheckedBeforeTheRestIsRead) {
    const std::string path = dir + "/zeros.bin";
    test::WriteFile(path, std::vector<std::uint8_t>(3 * kHeadBytes + 5, 0));
    std::vector<std::size_t> seen;
    EXPECT_THROW(ReadWholeFile(path, 1 << 30,
                               [&](std::span<const std::uint8_t> head, std::uint64_t size) {
                                   // Records what the callback was given before refusing: just the
                                   // head, together with the size of the whole file. The exception
                                   // must pass through ReadWholeFile to the caller.
                                   seen = {head.size(), static_cast<std::size_t>(size)};
                                   throw Error("refused");
                               }),
                 Error);
    EXPECT_EQ(seen, (std::vector<std::size_t>{kHeadBytes, 3 * kHeadBytes + 5}));
    // Accepted, the whole file comes back.
    EXPECT_EQ(ReadWholeFile(path, 1 << 30, [](auto, auto) {}).size(), 3 * kHeadBytes + 5);
}

// Every kind of picture file people open, loaded as the end image of a
// project whose start image is 8 x 3: either converted into the own layout
// (and taken), or refused with the message the user sees, the project and the
// file unchanged.
TEST_F(PictureFiles, BadInputsAreConvertedOrRefusedAndChangeNothing) {
    using test::BmpVariant;
    using test::PatternImage;
    using test::WriteBmpVariant;
    using Bytes = std::vector<std::uint8_t>;
    const test::RgbImage img24 = PatternImage(5, 3, 24);
    const Bytes own = WriteBmpVariant(img24, {});
    auto variant = [](int bits, std::uint32_t info, bool topDown = false, bool rle = false) {
        return std::pair{PatternImage(5, 3, bits), BmpVariant{bits, info, topDown, rle}};
    };
    struct Case {
        std::string what;
        std::optional<Bytes> file;            // none: nothing at the path
        std::optional<test::RgbImage> image;  // the picture it converts to, if any
        std::string message;                  // "@" stands for the path; a trailing "(" is a prefix
        bool folder = false;
    };
    std::vector<Case> cases;
    for (const auto& [what, v] : {
             std::pair{"1-bit", variant(1, 40)},
             std::pair{"4-bit", variant(4, 40)},
             std::pair{"8-bit", variant(8, 40)},
             std::pair{"16-bit", variant(16, 40)},
             std::pair{"24-bit own layout", variant(24, 40)},
             std::pair{"32-bit", variant(32, 40)},
             std::pair{"RLE8", variant(8, 40, false, true)},
             std::pair{"OS/2 header (12)", variant(24, 12)},
             std::pair{"OS/2 header 8-bit", variant(8, 12)},
             std::pair{"OS/2 1-bit in 44 bytes", variant(1, 12)},
             std::pair{"V4 header (108)", variant(24, 108)},
             std::pair{"V5 header (124)", variant(24, 124)},
             std::pair{"V5 header 32-bit", variant(32, 124)},
             std::pair{"top-down rows", variant(24, 40, true)},
             std::pair{"top-down 8-bit V5", variant(8, 124, true)},
         })
        cases.push_back({what, WriteBmpVariant(v.first, v.second), v.first, ""});
    cases.push_back({"PNG named .bmp", pngFile(img24), img24, ""});

    const std::string load = "Cannot load picture @: ";
    const std::string tooLarge = " pixels; at most 256 megapixels and 65536 pixels a side)";
    const Bytes pal8 = WriteBmpVariant(PatternImage(5, 3, 8), {8, 40});
    cases.push_back({"truncated header",
                     cut(own, 30),
                     {},
                     load + "the file is truncated (30 bytes, a BMP header alone needs 54)"});
    cases.push_back(
        {"truncated pixels",
         cut(own, own.size() - 1),
         {},
         load + "the file is truncated (5 x 3 pixels need 102 bytes, the file has 101)"});
    // 15 palette entries put the pixels at 114; rows take 8 bytes, the last
    // row's pixels without its fill 5.
    ASSERT_EQ(pal8.size(), 114u + 3 * 8);
    cases.push_back({"8-bit without the last row's fill", cut(pal8, 114 + 2 * 8 + 5),
                     PatternImage(5, 3, 8), ""});
    cases.push_back(
        {"truncated 8-bit pixels",
         cut(pal8, 114 + 2 * 8 + 4),
         {},
         load + "the file is truncated (5 x 3 pixels need 135 bytes, the file has 134)"});
    cases.push_back({"truncated OS/2 header",
                     cut(WriteBmpVariant(PatternImage(5, 3, 24), {24, 12}), 20),
                     {},
                     load + "the file is truncated (20 bytes, a BMP header alone needs 26)"});
    // An info header no BMP has (here 0 bytes), whose rows a converter
    // would read past the file's end.
    Bytes noInfo = WriteBmpVariant(PatternImage(5, 3, 24), {24, 12});
    std::fill(noInfo.begin() + 14, noInfo.begin() + 18, std::uint8_t{0});
    cases.push_back({"no info header",
                     noInfo,
                     {},
                     load + "the file's header is damaged (its info header claims 0 bytes)"});
    // Compressed files that lack data: their decoders say so, and nothing
    // is made up for the missing part.
    const std::string damaged = load + "the file is truncated or damaged (";
    cases.push_back({"half a PNG", cut(pngFile(img24), pngFile(img24).size() / 2), {}, damaged});
    cases.push_back(
        {"PNG without its end", cut(pngFile(img24), pngFile(img24).size() - 12), {}, damaged});
    const Bytes jpeg = jpegFile(PatternImage(64, 48, 24));
    cases.push_back({"JPEG cut after 600 bytes", cut(jpeg, 600), {}, damaged});
    cases.push_back({"JPEG without its end marker", cut(jpeg, jpeg.size() - 2), {}, damaged});
    const Bytes rle = WriteBmpVariant(PatternImage(5, 3, 8), {8, 40, false, true});
    cases.push_back(
        {"RLE8 cut in its last row",
         cut(rle, rle.size() - 4),
         {},
         load + "the file is truncated or damaged (its pixel runs stop at row 3 of 3)"});
    // 1 KB claiming 16384 x 16384 pixels: only the end-of-bitmap marker.
    Bytes eob = BmpHeader(16384, 16384, {8, 40, false, true}, 2, 2);
    eob.insert(eob.end(), {0, 0, 0, 0, 255, 255, 255, 0, 0, 1});
    eob.resize(1024, 0);
    cases.push_back({"RLE8 of 16384 x 16384 with nothing but its end",
                     eob,
                     {},
                     load + "the file is truncated or damaged (its pixel runs end at row 1 of "
                            "16384)"});
    // A GIF cut inside its picture data; whole, it converts.
    const std::vector<std::uint8_t> gifIndices = {0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1,
                                                  1, 1, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0};
    test::RgbImage gifImage{8, 3, {}};
    for (std::uint8_t i : gifIndices)
        gifImage.px.push_back(i != 0 ? std::array<std::uint8_t, 3>{255, 255, 255}
                                     : std::array<std::uint8_t, 3>{0, 0, 0});
    const Bytes gif = gifFile(8, 3, gifIndices);
    cases.push_back({"GIF", gif, gifImage, ""});
    cases.push_back(
        {"GIF cut in its picture data",
         cut(gif, gif.size() - 6),
         {},
         load + "the file is truncated or damaged (the GIF's picture data ends early)"});
    // Picture data that ends properly (its end code, its last block) after
    // two of its three rows was taken with the third row black.
    cases.push_back(
        {"GIF whose data ends properly before its last row",
         gifFile(8, 3, std::vector<std::uint8_t>(gifIndices.begin(), gifIndices.begin() + 16)),
         {},
         load + "the file is truncated or damaged (the GIF's picture data ends early)"});
    // Code 7 where the table's next entry is 6 (the data begins at 37: a
    // clear code, the first pixel's 0, then the second code): no encoder
    // writes it.
    Bytes undefinedCode = gif;
    ASSERT_EQ(undefinedCode[35], 2);
    ASSERT_EQ(undefinedCode[37] & 0x3F, 4);
    undefinedCode[37] = static_cast<std::uint8_t>(undefinedCode[37] | 0xC0);
    undefinedCode[38] = static_cast<std::uint8_t>(undefinedCode[38] | 1);
    cases.push_back(
        {"GIF with a code beyond its table",
         undefinedCode,
         {},
         load + "the file is damaged (the GIF's picture data holds a code it has not defined)"});
    // 68 bytes claiming a logical screen of 16000 x 16000 around 4 x 2
    // pixels were decoded into a 768 MB picture of background.
    const Bytes screenBomb = gifFile(
        4, 2, std::vector<std::uint8_t>(gifIndices.begin(), gifIndices.begin() + 8), 16000, 16000);
    cases.push_back(
        {"GIF of 16000 x 16000 in " + std::to_string(screenBomb.size()) + " bytes",
         screenBomb,
         {},
         damaged + std::to_string(screenBomb.size()) + " bytes cannot hold 16000 x 16000 pixels)"});
    // An 8-bit file whose pixel names colour 200 of a palette of 15.
    Bytes beyond = pal8;
    beyond[114 + 8 + 2] = 200;
    cases.push_back({"8-bit index beyond the palette",
                     beyond,
                     {},
                     load + "the file is damaged (a pixel's colour number 200 lies beyond its "
                            "palette of 15 colours)"});
    // 74 bytes that claim 16000 x 16000 pixels (768 MB) are refused before
    // the pixels are allocated.
    const Bytes claim = pngClaiming(16000, 16000);
    cases.push_back(
        {"PNG of 16000 x 16000 in " + std::to_string(claim.size()) + " bytes",
         claim,
         {},
         damaged + std::to_string(claim.size()) + " bytes cannot hold 16000 x 16000 pixels)"});
    // A JPEG of 8 x 8 pixels whose frame header claims 16000 x 16000: the
    // picture was allocated (768 MB) before its data was found missing.
    Bytes jpegClaim = jpegFile(PatternImage(8, 8, 24));
    for (std::size_t i = 2; i + 8 < jpegClaim.size(); ++i)
        if (jpegClaim[i] == 0xFF && jpegClaim[i + 1] == 0xC0) {  // the frame header
            for (std::size_t at : {i + 5, i + 7}) {              // height, width
                jpegClaim[at] = 16000 >> 8;
                jpegClaim[at + 1] = 16000 & 0xFF;
            }
            break;
        }
    cases.push_back(
        {"JPEG of 16000 x 16000 in " + std::to_string(jpegClaim.size()) + " bytes",
         jpegClaim,
         {},
         damaged + std::to_string(jpegClaim.size()) + " bytes cannot hold 16000 x 16000 pixels)"});
    // 5-6-5: each channel widened with its bits repeated (white stays white).
    const std::vector<std::uint16_t> row565 = {
        0xFFFF, 1 << 11 | 1 << 5 | 1, 16 << 11 | 32 << 5 | 16, 0x07E0, 0, 0xF800,
        0x001F, 31 << 11 | 63 << 5};
    test::RgbImage image565{8, 3, {}};
    for (int y = 0; y < 3; ++y)
        image565.px.insert(image565.px.end(), {{255, 255, 255},
                                               {8, 4, 8},
                                               {132, 130, 132},
                                               {0, 255, 0},
                                               {0, 0, 0},
                                               {255, 0, 0},
                                               {0, 0, 255},
                                               {255, 255, 0}});
    cases.push_back(
        {"16-bit 5-6-5", bitfieldsBmp(row565, 3, {0xF800, 0x07E0, 0x001F}), image565, ""});
    cases.push_back({"width 0",
                     cat(BmpHeader(0, 3, {}, 0, 0), Bytes(12)),
                     {},
                     load + "the picture has no pixels (0 x 3)"});
    cases.push_back({"negative width",
                     cat(BmpHeader(-5, 3, {}, 0, 48), Bytes(48)),
                     {},
                     load + "the picture has no pixels (-5 x 3)"});
    cases.push_back({"height 0",
                     cat(BmpHeader(5, 0, {}, 0, 0), Bytes(12)),
                     {},
                     load + "the picture has no pixels (5 x 0)"});
    cases.push_back({"100000 x 100000 in 60 bytes",
                     cat(BmpHeader(100000, 100000, {}, 0, 0), Bytes(6)),
                     {},
                     load + "the picture is too large (100000 x 100000" + tooLarge});
    cases.push_back({"8-bit 100000 x 100000",
                     cat(BmpHeader(100000, 100000, {8, 40}, 2, 0), Bytes(8 + 6)),
                     {},
                     load + "the picture is too large (100000 x 100000" + tooLarge});
    cases.push_back({"8-bit 20000 x 20000 (400 megapixels)",
                     cat(BmpHeader(20000, 20000, {8, 40}, 2, 0), Bytes(8 + 6)),
                     {},
                     load + "the picture is too large (20000 x 20000" + tooLarge});
    cases.push_back({"PNG of 100000 x 100000",
                     pngClaiming(100000, 100000),
                     {},
                     load + "the picture is too large (100000 x 100000" + tooLarge});
    const std::string foreign =
        load + "it is not a BMP file and no reader could decode it (unknown picture format)";
    cases.push_back({"empty file", Bytes{}, {}, foreign});
    cases.push_back({"1 MB of zeros", Bytes(1 << 20, 0), {}, foreign});
    cases.push_back(
        {"missing file", std::nullopt, {}, "Cannot open file @: no such file or directory"});
    cases.push_back({"a folder", std::nullopt, {}, "Cannot open file @: not a regular file", true});
    cases.push_back({"end image of another size",
                     WriteBmpVariant(PatternImage(6, 4, 24), {}),
                     {},
                     "Cannot use @ as the end image: it is 8 x 4 pixels (after widening to a "
                     "multiple of 4), the start image is 8 x 3; both images must have the same "
                     "size"});

    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/in" + std::to_string(n++) + ".bmp";
        if (c.folder) std::filesystem::create_directory(path);
        if (c.file) test::WriteFile(path, *c.file);
        Project p;
        p.SetStartImage(MemoryStream(test::CoordinateBmp(8, 3)));
        const auto startBefore = p.StartBmp->Vector();
        const auto endBefore = p.EndBmp->Vector();
        try {
            p.SetEndImage(LoadPicture(path), path);
            ASSERT_TRUE(c.image) << "loaded";
            // Converted: the own layout of the same picture, widened to 8.
            MemoryStream expect(WriteBmpVariant(*c.image, {}));
            EXPECT_EQ(LoadPicture(path).Vector(), expect.Vector());
            NormalizeWidth(expect);
            EXPECT_EQ(p.EndBmp->Vector(), expect.Vector());
        } catch (const Error& e) {
            ASSERT_FALSE(c.image) << e.what();
            std::string expect = c.message;
            expect.replace(expect.find('@'), 1, path);
            const std::string got = e.what();
            if (expect.back() == '(')
                EXPECT_EQ(got.substr(0, expect.size()), expect);
            else
                EXPECT_EQ(got, expect);
            EXPECT_EQ(p.EndBmp->Vector(), endBefore);
        }
        EXPECT_EQ(p.StartBmp->Vector(), startBefore);
        EXPECT_EQ(p.ImgWidth, 8);
        EXPECT_EQ(p.ImgHeight, 3);
        if (c.file) {
            EXPECT_EQ(test::ReadFile(path), *c.file);
        }
    }
}

// Width 5 becomes 8, the next multiple of 4; the height is left alone. The end image begins as a
// copy of the widened start image.
TEST(ProjectImages, StartImageIsNormalisedAndCopiedEndImageMustMatch) {
    Project p;
    p.SetStartImage(MemoryStream(test::CoordinateBmp(5, 3)));
    EXPECT_EQ(p.ImgWidth, 8);
    EXPECT_EQ(p.ImgHeight, 3);
    EXPECT_EQ(p.StartBmp->Vector(), p.EndBmp->Vector());

    // An end image 6 wide is widened to 8 too and fits.
    p.SetEndImage(MemoryStream(test::CoordinateBmp(6, 3)), "e.bmp");
    EXPECT_EQ(p.EndBmp->ReadInt32At(kOffWidth), 8);

    const auto before = p.EndBmp->Vector();
    try {
        // The width fits and only the height differs, 4 against 3. The refusal has to come before
        // the old end image is replaced, as the comparison with before shows.
        p.SetEndImage(MemoryStream(test::CoordinateBmp(8, 4)), "big.bmp");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("big.bmp"), std::string::npos);
    }
    EXPECT_EQ(p.EndBmp->Vector(), before);
    EXPECT_EQ(p.ImgWidth, 8);
}

}  // namespace
