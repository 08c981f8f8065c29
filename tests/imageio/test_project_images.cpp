#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <optional>

#include "imageio/pictureload.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/project.h"
#include "tests/support/bmpvariants.h"
#include "tests/support/testutil.h"

using namespace zeltra;
using test::BmpHeader;

namespace {

class PictureFiles : public testing::Test {
protected:
    void SetUp() override { dir = test::TempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(PictureFiles, OwnLayoutIsTakenByteForByte) {
    const auto file = test::CoordinateBmp(5, 4);
    test::WriteFile(dir + "/a.bmp", file);
    EXPECT_EQ(LoadPicture(dir + "/a.bmp").Vector(), file);
}

TEST_F(PictureFiles, OtherPicturesAreConvertedToTheOwnLayout) {
    QImage img(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, qRgb(10 * x, 100 + y, 200));
    for (const char* fmt :
         {"PNG", "BMP"}) {  // Qt writes 24-bit BMP only from RGB888; RGB32 -> 32-bit
        const std::string path = dir + "/p." + fmt;
        QImage saved = std::string(fmt) == "BMP" ? img.convertToFormat(QImage::Format_ARGB32) : img;
        ASSERT_TRUE(saved.save(QString::fromStdString(path), fmt));
        MemoryStream m = LoadPicture(path);
        ASSERT_EQ(InspectBmp(m.Bytes()).kind, BmpInspection::Canonical) << fmt;
        EXPECT_EQ(m.ReadInt32At(kOffWidth), 3);
        EXPECT_EQ(m.ReadInt32At(kOffHeight), 2);
        // Pixel (2, 0): top row is stored last; rows are padded to 12 bytes.
        const std::uint8_t* p = m.Data() + 54 + 12 * 1 + 3 * 2;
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
    return {out.begin(), out.end()};
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A PNG whose header (IHDR, with a correct checksum) claims w x h pixels.
std::vector<std::uint8_t> pngClaiming(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> f = pngFile(test::PatternImage(1, 1, 24));
    auto put = [&](std::size_t off, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f[off + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(16, w);  // IHDR data starts at 16: 8 signature, 4 length, 4 type
    put(20, h);
    put(29, crc32(f.data() + 12, 17));
    return f;
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
}
std::vector<std::uint8_t> cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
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
    cases.push_back({"half a PNG",
                     cut(pngFile(img24), pngFile(img24).size() / 2),
                     {},
                     load + "it is not a BMP file and no reader could decode it ("});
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
    cases.push_back(
        {"empty file", Bytes{}, {}, load + "it is not a BMP file and no reader could decode it ("});
    cases.push_back({"missing file", std::nullopt, {}, "Cannot open file @"});
    cases.push_back({"a folder", std::nullopt, {}, "Cannot open file @", true});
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
        p.SetEndImage(MemoryStream(test::CoordinateBmp(8, 4)), "big.bmp");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("big.bmp"), std::string::npos);
    }
    EXPECT_EQ(p.EndBmp->Vector(), before);
    EXPECT_EQ(p.ImgWidth, 8);
}

}  // namespace
