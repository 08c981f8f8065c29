// The average of pictures by their lines: copies of one picture give it
// back byte for byte, a feature at different places lands at the mean
// place, and a picture with its mirror image averages to a symmetric one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/average.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "tests/support/testutil.h"

using namespace zeltra;

namespace {

PairValues lineOf(vektor v) {
    PairValues p;
    p.start = v;
    p.end = v;
    p.A = 20;
    p.B = 1.5f;
    p.P = 0.5f;
    return p;
}

std::vector<PairValues> linesOf(std::initializer_list<vektor> vs) {
    std::vector<PairValues> lines;
    for (const vektor& v : vs) lines.push_back(lineOf(v));
    return lines;
}

// The mirror image of a buffer's pixels: column x from column W - 1 - x.
MemoryStream mirrored(const MemoryStream& bmp, std::int32_t W, std::int32_t H) {
    MemoryStream m(std::vector<std::uint8_t>(bmp.Bytes().begin(), bmp.Bytes().end()));
    for (std::int32_t y = 0; y < H; ++y)
        for (std::int32_t x = 0; x < W; ++x)
            std::memcpy(m.Data() + PixelOffset(x, y, W, H),
                        bmp.Data() + PixelOffset(W - 1 - x, y, W, H), 3);
    return m;
}

// A line's mirror image: each point at the mirrored pixel position.
vektor mirrored(const vektor& v, std::int32_t W) {
    const float right = static_cast<float>(W - 1);
    return vektor({right - v.P.x, v.P.y}, {right - v.Q.x, v.Q.y});
}

}  // namespace

// However many copies and however weighted, and by any sampling: the
// picture itself, header and all.
TEST(Average, CopiesOfOnePictureAreThatPicture) {
    const std::int32_t W = 40, H = 30;
    const MemoryStream picture(test::CoordinateBmp(W, H));
    const std::vector<PairValues> lines =
        linesOf({test::V(5, 4, 30, 6), test::V(8, 25, 12, 10), test::V(33, 27, 36, 3.5f)});
    struct Case {
        std::vector<double> weights;
        Sampling sampling;
        Edges edges;
    };
    const Case cases[] = {
        {{1}, Sampling::Nearest, Edges::Black},
        {{1, 1, 1}, Sampling::Nearest, Edges::Black},
        {{0.2, 3, 7, 0.1}, Sampling::Nearest, Edges::Black},
        {{1, 1, 1}, Sampling::Bilinear, Edges::Extend},
        {{5, 0, 1}, Sampling::Bilinear, Edges::Black},
    };
    for (const Case& c : cases) {
        std::vector<AveragedPicture> pictures;
        for (const double w : c.weights) pictures.push_back({&picture, lines, w});
        EngineOptions options;
        options.sampling = c.sampling;
        options.edges = c.edges;
        options.threads = 2;
        const MemoryStream average = AveragePictures(pictures, W, H, options);
        EXPECT_TRUE(std::equal(average.Bytes().begin(), average.Bytes().end(),
                               picture.Bytes().begin(), picture.Bytes().end()))
            << c.weights.size() << " copies";
    }
}

// A white bar at column 10 in one picture and at 30 in the other, a line
// along it in each: the average has one white bar at 20 (weights 1 : 1) or
// at 15 (3 : 1), not two grey ones.
TEST(Average, AFeatureLandsAtTheMeanOfItsPlaces) {
    const std::int32_t W = 44, H = 16;
    const auto bar = [&](std::int32_t x0) {
        MemoryStream bmp = MakeBmp(W, H);
        for (std::int32_t y = 0; y < H; ++y)
            for (std::int32_t x = x0; x < x0 + 4; ++x)
                std::memset(bmp.Data() + PixelOffset(x, y, W, H), 255, 3);
        return bmp;
    };
    const MemoryStream left = bar(10), right = bar(30);
    const auto whiteColumns = [&](const MemoryStream& bmp) {
        std::vector<std::int32_t> columns;
        for (std::int32_t x = 0; x < W; ++x)
            if (bmp.Data()[PixelOffset(x, H / 2, W, H)] != 0) {
                EXPECT_EQ(bmp.Data()[PixelOffset(x, H / 2, W, H)], 255) << x;
                columns.push_back(x);
            }
        return columns;
    };
    struct Case {
        double leftWeight, rightWeight;
        std::vector<std::int32_t> columns;
    };
    for (const Case& c : {Case{1, 1, {20, 21, 22, 23}}, Case{3, 1, {15, 16, 17, 18}}}) {
        const std::vector<AveragedPicture> pictures = {
            {&left, linesOf({test::V(10, 2, 10, 13)}), c.leftWeight},
            {&right, linesOf({test::V(30, 2, 30, 13)}), c.rightWeight}};
        const std::vector<vektor> mean = MeanLines(pictures);
        ASSERT_EQ(mean.size(), 1u);
        EXPECT_EQ(mean[0].P.x, static_cast<float>(c.columns[0]));
        EXPECT_EQ(whiteColumns(AveragePictures(pictures, W, H, {})), c.columns)
            << c.leftWeight << " : " << c.rightWeight;
    }
}

// A lopsided picture and its mirror image, the mirrored lines in the same
// order of features (a feature on the left is on the right in the mirror):
// the mean shape is symmetric, and so is the average, byte for byte (each
// warp is the other's mirror image here; where rounding half a pixel took
// them to neighbouring pixels it would be off at a few).
TEST(Average, APictureAndItsMirrorImageAverageToASymmetricPicture) {
    const std::int32_t W = 48, H = 40;
    const MemoryStream picture(test::CoordinateBmp(W, H));
    const MemoryStream mirror = mirrored(picture, W, H);
    // Features 0 and 1 are each other's counterparts, 2 lies about the
    // middle; none is where the mirror image has its counterpart.
    const vektor a = test::V(8, 6, 13, 21), b = test::V(36, 9, 33, 17.5f),
                 middle = test::V(22, 25, 26, 34);
    const std::vector<AveragedPicture> pictures = {
        {&picture, linesOf({a, b, middle}), 1},
        {&mirror, linesOf({mirrored(b, W), mirrored(a, W), mirrored(middle, W)}), 1}};
    const std::vector<vektor> mean = MeanLines(pictures);
    EXPECT_FLOAT_EQ(mean[0].P.x, static_cast<float>(W - 1) - mean[1].P.x);
    EXPECT_FLOAT_EQ(mean[0].Q.y, mean[1].Q.y);
    EXPECT_FLOAT_EQ(mean[2].P.x + mean[2].Q.x, static_cast<float>(W - 1));

    EngineOptions options;
    options.edges = Edges::Extend;
    const MemoryStream average = AveragePictures(pictures, W, H, options);
    const auto asymmetric = [&](const MemoryStream& bmp) {
        int count = 0;
        for (std::int32_t y = 0; y < H; ++y)
            for (std::int32_t x = 0; x < W / 2; ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(bmp.Data()[PixelOffset(x, y, W, H) + c] -
                                 bmp.Data()[PixelOffset(W - 1 - x, y, W, H) + c]) > 0) {
                        ++count;
                        break;
                    }
        return count;
    };
    const int halfPixels = W / 2 * H;
    EXPECT_GT(asymmetric(picture), halfPixels / 2);
    EXPECT_EQ(asymmetric(average), 0);
}

// Pictures of one colour each with the same lines: every byte is the
// weighted mean of theirs, rounded to the nearest.
TEST(Average, ColoursAreTheWeightedMeanRoundedToTheNearestByte) {
    const std::int32_t W = 12, H = 8;
    const auto flat = [&](std::uint8_t v) {
        MemoryStream bmp = MakeBmp(W, H);
        std::fill(bmp.Data() + kBmpHeaderSize, bmp.Data() + bmp.Size(), v);
        return bmp;
    };
    const MemoryStream dark = flat(10), light = flat(21);
    const auto lines = linesOf({test::V(2, 2, 9, 3)});
    struct Case {
        double darkWeight, lightWeight;
        int expected;
    };
    for (const Case& c : {Case{1, 1, 16}, Case{2, 1, 14}, Case{1, 2, 17}, Case{1, 0, 10}}) {
        const MemoryStream average = AveragePictures(
            {{&dark, lines, c.darkWeight}, {&light, lines, c.lightWeight}}, W, H, {});
        for (std::size_t i = kBmpHeaderSize; i < average.Size(); ++i)
            ASSERT_EQ(average.Data()[i], c.expected) << c.darkWeight << " : " << c.lightWeight;
    }
}

TEST(Average, UnmatchedLinesAndBadWeightsAreRefused) {
    const std::int32_t W = 8, H = 8;
    const MemoryStream picture(test::CoordinateBmp(W, H));
    const auto two = linesOf({test::V(1, 1, 5, 1), test::V(1, 5, 5, 6)});
    const auto one = linesOf({test::V(1, 1, 5, 1)});
    struct Case {
        std::vector<AveragedPicture> pictures;
        std::string message;
    };
    const Case cases[] = {
        {{}, "An average needs at least one picture"},
        {{{&picture, two, 1}, {&picture, two, 1}, {&picture, one, 1}},
         "Picture 3 has 1 lines, picture 1 has 2: every picture needs the same lines"},
        {{{&picture, two, 1}, {&picture, two, -1}},
         "The weight of picture 2 is not a number of at least 0"},
        {{{&picture, two, 0}, {&picture, two, 0}},
         "The pictures' weights add up to 0.000000: at least one must be above 0"},
    };
    for (const Case& c : cases) {
        try {
            AveragePictures(c.pictures, W, H, {});
            ADD_FAILURE() << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
