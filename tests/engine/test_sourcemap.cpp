// Where a mapping reads each pixel, and the measures of its quality.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/fieldmapping.h"
#include "engine/sourcemap.h"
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

}  // namespace
}  // namespace zeltra
