/*
 * Checks that pictures read from disk end up in one 24-bit BMP layout, and that a project holds
 * its start and end pictures at one common size. The loading tests write files into a folder that
 * is made before each test and removed after it, call LoadPicture and look at the returned bytes
 * or at the text of the thrown Error. The project test uses no files: it hands in-memory BMPs to
 * Project and reads back the size and the bytes.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "project/bmpimage.h"
#include "project/error.h"
#include "project/pictureload.h"
#include "project/project.h"
#include "tests/core/testutil.h"

using namespace zeltra;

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
    // Red varies with x, green with y and blue is constant, so a swapped channel, a flipped row or
    // a shifted column changes a value checked below.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, qRgb(10 * x, 100 + y, 200));
    for (const char* fmt :
         {"PNG", "BMP"}) {  // Qt writes 24-bit BMP only from RGB888; RGB32 -> 32-bit
        const std::string path = dir + "/p." + fmt;
        QImage saved = std::string(fmt) == "BMP" ? img.convertToFormat(QImage::Format_ARGB32) : img;
        ASSERT_TRUE(saved.save(QString::fromStdString(path), fmt));
        MemoryStream m = LoadPicture(path);
        // This has to stop the test on failure, because the reads below use fixed offsets that
        // hold for the canonical layout alone.
        ASSERT_EQ(InspectBmp(m.Bytes()).kind, BmpInspection::Canonical) << fmt;
        EXPECT_EQ(m.ReadInt32At(kOffWidth), 3);
        EXPECT_EQ(m.ReadInt32At(kOffHeight), 2);
        // Pixel (2, 0): top row is stored last; rows are padded to 12 bytes.
        const std::uint8_t* p = m.Data() + 54 + 12 * 1 + 3 * 2;
        // Three pixels take 9 bytes, padded to 12, so p is at 54 + 12 + 6 = 72. The bytes lie in
        // the order blue, green, red: 200, 100 + 0 and 10 * 2.
        EXPECT_EQ(p[0], 200) << fmt;
        EXPECT_EQ(p[1], 100) << fmt;
        EXPECT_EQ(p[2], 20) << fmt;
    }
}

TEST_F(PictureFiles, RefusalsNameTheFileAndTheProblem) {
    auto truncated = test::CoordinateBmp(4, 4);
    // 60 bytes keep the 54-byte header whole but leave 6 of the 48 pixel bytes.
    truncated.resize(60);
    test::WriteFile(dir + "/t.bmp", truncated);
    test::WriteFile(dir + "/junk.bmp", {'h', 'e', 'l', 'l', 'o'});
    struct Case {
        std::string path, expect;
    };
    const Case cases[] = {
        {dir + "/t.bmp", "Cannot load picture " + dir + "/t.bmp: the file is truncated"},
        {dir + "/junk.bmp", "Cannot load picture " + dir + "/junk.bmp: it is not a BMP file"},
        {dir + "/none.bmp", "Cannot open file " + dir + "/none.bmp"},
        {dir, "Cannot open file " + dir},
    };
    for (const auto& c : cases) {
        try {
            LoadPicture(c.path);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const Error& e) {
            // Just the beginning is compared, so a message may go on with further detail.
            EXPECT_EQ(std::string(e.what()).substr(0, c.expect.size()), c.expect);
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

    // Height 4 does not fit the project's 3. A refused picture must leave the earlier end picture
    // and the size as they were.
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
