// Where a mapping reads each pixel, and the measures of its quality.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/fieldmapping.h"
#include "engine/pairlist.h"
#include "engine/pairquality.h"
#include "engine/sourcemap.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/radavektoru.h"

namespace zeltra {
namespace {

// One pair whose end line is the start line moved 10 pixels to the right:
// the warp reads every end pixel 10 pixels to its left.
struct Shifted {
    RadaVektoru* pairs = nullptr;
    Shifted() { PushPair(pairs, vektor({20, 10}, {20, 30}), vektor({30, 10}, {30, 30})); }
    ~Shifted() { FreePairList(pairs); }
};

TEST(SourceMapTest, WarpOfAShiftReadsFromTheLeftAndOffThePicture) {
    Shifted s;
    const SourceMap warp = WarpSourceMap(s.pairs, 40, 30);
    ASSERT_EQ(warp.at.size(), 40u * 30u);
    for (std::int32_t y = 0; y < 30; y += 7)
        for (std::int32_t x = 0; x < 40; x += 3) {
            EXPECT_NEAR(warp(x, y).x, x - 10, 1e-3) << x << "," << y;
            EXPECT_NEAR(warp(x, y).y, y, 1e-3) << x << "," << y;
        }
    // The ten columns on the left read from off the picture; no fold; all
    // of it moved by ten.
    EXPECT_NEAR(OutsideShare(warp), 10.0 / 40, 1e-9);
    EXPECT_EQ(FoldOverShare(warp), 0.0);
    EXPECT_NEAR(MeanDisplacement(warp, [](std::int32_t, std::int32_t) { return true; }), 10, 1e-3);
    EXPECT_EQ(MeanDisplacement(warp, [](std::int32_t, std::int32_t) { return false; }), 0.0);

    // The morph's map goes the other way, and its frame at t = 1/2 halfway.
    const SourceMap map = MorphSourceMap(s.pairs, 40, 30);
    EXPECT_NEAR(map(5, 5).x, 15, 1e-3);
    const SourceMap mid = FrameSourceMap(s.pairs, 40, 30, 0.5f);
    EXPECT_NEAR(mid(5, 5).x, 0, 1e-3);
    EXPECT_NEAR(mid(25, 5).x, 20, 1e-3);
    // The same point WarpPoint gives, without its added half.
    PrepareLengthP(s.pairs, Pass::Warp);
    const souradnice S = WarpPoint(s.pairs, Pass::Warp, souradnice(17, 4));
    EXPECT_EQ(WarpSourceMap(s.pairs, 40, 30)(17, 4).x, S.x - 0.5f);
}

TEST(SourceMapTest, FoldsAndOutsideOfHandMadeMaps) {
    struct Case {
        const char* name;
        souradnice (*at)(float x, float y);
        double outside, folds;
    };
    const Case cases[] = {
        {"identity", [](float x, float y) { return souradnice(x, y); }, 0, 0},
        {"mirror", [](float x, float y) { return souradnice(9 - x, y); }, 0, 1},
        {"flat", [](float, float) { return souradnice(3, 3); }, 0, 1},
        {"NaN", [](float, float) { return souradnice(std::numeric_limits<float>::quiet_NaN(), 1); },
         1, 1},
        // Half a pixel off the left edge still reads the first column.
        {"left half", [](float x, float y) { return souradnice(x - 0.49f, y); }, 0, 0},
        {"upper rows off", [](float x, float y) { return souradnice(x, y - 2); }, 0.2, 0},
    };
    for (const Case& c : cases) {
        SourceMap map(10, 10);
        for (std::int32_t y = 0; y < 10; ++y)
            for (std::int32_t x = 0; x < 10; ++x)
                map(x, y) = c.at(static_cast<float>(x), static_cast<float>(y));
        EXPECT_NEAR(OutsideShare(map), c.outside, 1e-9) << c.name;
        EXPECT_NEAR(FoldOverShare(map), c.folds, 1e-9) << c.name;
    }
    EXPECT_EQ(OutsideShare(SourceMap()), 0.0);
    EXPECT_EQ(FoldOverShare(SourceMap(1, 5)), 0.0);
}

// The check's measures of a project: the shares of the maps above and the
// pairs drawn opposite ways; the project's pairs keep their values.
TEST(PairQualityTest, AProjectIsMeasuredAsItsMaps) {
    Project p;
    EXPECT_THROW(MeasurePairQuality(p), Error);
    p.ImgWidth = 40;
    p.ImgHeight = 30;
    p.StartBmp = std::make_unique<MemoryStream>(MakeBmp(40, 30));
    p.EndBmp = std::make_unique<MemoryStream>(MakeBmp(40, 30));
    EXPECT_THROW(MeasurePairQuality(p), Error);  // no pairs
    PushPair(p.Pairs, vektor({20, 10}, {20, 30}), vektor({30, 10}, {30, 30}));
    PushPair(p.Pairs, vektor({5, 5}, {5, 15}), vektor({5, 15}, {5, 5}));
    const float lengthP = p.Pairs->LengthP;
    const PairQuality q = MeasurePairQuality(p);
    PairList copy(p.Pairs);
    const SourceMap frame = FrameSourceMap(copy.Head(), 40, 30, 0.5f);
    const SourceMap map = MorphSourceMap(copy.Head(), 40, 30);
    EXPECT_EQ(q.pairs, 2);
    EXPECT_EQ(q.frameOutside, OutsideShare(frame));
    EXPECT_EQ(q.frameFolded, FoldOverShare(frame));
    EXPECT_EQ(q.mapOutside, OutsideShare(map));
    EXPECT_EQ(q.mapFolded, FoldOverShare(map));
    EXPECT_GT(q.mapFolded, 0.0);
    EXPECT_EQ(q.opposite, (std::vector<int>{2}));
    EXPECT_EQ(p.Pairs->LengthP, lengthP);
}

TEST(PairQualityTest, LandmarkErrorsAreMeanDistances) {
    const std::vector<souradnice> start{{0, 0}, {2, 0}}, end{{2, 0}, {4, 4}};
    // The mean face is (1, 0), (3, 2).
    const LandmarkErrors e =
        MeasureLandmarkErrors(start, end, std::vector<souradnice>{{1, 3}, {3, 6}},
                              std::vector<souradnice>{{2, 0}, {4, 4}});
    EXPECT_DOUBLE_EQ(*e.middle, 3.5);
    EXPECT_DOUBLE_EQ(*e.warped, 0.0);
    const LandmarkErrors none = MeasureLandmarkErrors(start, end, std::nullopt, std::nullopt);
    EXPECT_FALSE(none.middle);
    EXPECT_FALSE(none.warped);
    EXPECT_THROW(MeasureLandmarkErrors(start, {{1, 1}}, std::nullopt, std::nullopt), Error);
}

}  // namespace
}  // namespace zeltra
