#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/project.h"
#include "tests/support/testutil.h"

using namespace zeltra;
using test::AddPair;
using test::V;

namespace {

// A project of w x h pixels whose start image tells each pixel's place; the
// end image starts as a grey picture so that every written pixel shows.
void LoadImages(Project& p, std::int32_t w, std::int32_t h) {
    p.SetStartImage(MemoryStream(test::CoordinateBmp(w, h)));
    std::memset(p.EndBmp->Data() + kBmpHeaderSize, 0x55, p.EndBmp->Size() - kBmpHeaderSize);
}

const std::uint8_t* Pixel(const MemoryStream& m, std::int32_t x, std::int32_t y, const Project& p) {
    return m.Data() + PixelOffset(x, y, p.ImgWidth, p.ImgHeight);
}

TEST(RowPercent, ShowsRowsDone) {
    struct Case {
        std::int32_t y, height;
        int expect;
    };
    const Case cases[] = {{0, 2, 0},       {1, 2, 100}, {0, 201, 0}, {100, 201, 50},
                          {200, 201, 100}, {0, 1, 100}, {1, 4, 33},  {2, 4, 66}};
    for (const Case& c : cases)
        EXPECT_EQ(RowPercent(c.y, c.height), c.expect) << c.y << "/" << c.height;
}

TEST(RunWarp, EqualStartAndEndVektorsReproduceTheStartImage) {
    Project p;
    LoadImages(p, 24, 17);
    AddPair(p, V(2, 3, 20, 5), V(2, 3, 20, 5));
    AddPair(p, V(5, 15, 6, 1), V(5, 15, 6, 1), 1, 2, 1);
    AddPair(p, V(23, 16, 0, 0), V(23, 16, 0, 0), 0.5f, 0.7f, 0);
    std::vector<int> progress;
    RunWarp(p, [&](int percent) { progress.push_back(percent); });
    EXPECT_EQ(p.EndBmp->Vector(), p.StartBmp->Vector());
    ASSERT_EQ(progress.size(), 17u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
}

// One pair moved by (2, -1) from the end image to the start image: end pixel
// (x, y) takes start pixel (x + 2, y - 1), black where that is off the image.
TEST(RunWarp, CopiesTheSourcePixelOrBlack) {
    Project p;
    LoadImages(p, 8, 6);
    AddPair(p, V(3, 1, 9, 4), V(1, 2, 7, 5));
    const std::vector<std::uint8_t> startBefore = p.StartBmp->Vector();
    RunWarp(p, {});
    for (std::int32_t y = 0; y < 6; ++y)
        for (std::int32_t x = 0; x < 8; ++x) {
            const std::uint8_t* got = Pixel(*p.EndBmp, x, y, p);
            const std::int32_t sx = x + 2, sy = y - 1;
            std::uint8_t expect[3] = {0, 0, 0};
            if (sx < 8 && sy >= 0) std::memcpy(expect, Pixel(*p.StartBmp, sx, sy, p), 3);
            EXPECT_EQ(std::vector<std::uint8_t>(got, got + 3),
                      std::vector<std::uint8_t>(expect, expect + 3))
                << x << ", " << y;
        }
    EXPECT_EQ(p.StartBmp->Vector(), startBefore);
}

TEST(RunWarp, TwoWarpsInARowAreEqualAndKeepTheEndHeader) {
    Project p;
    LoadImages(p, 16, 12);
    p.EndBmp->Data()[38] = 0x77;  // a header byte the warp must not touch
    AddPair(p, V(1, 1, 14, 3), V(2, 2, 12, 6));
    AddPair(p, V(4, 11, 9, 2), V(3, 10, 10, 1), 2, 1, 1);
    RunWarp(p, {});
    const std::vector<std::uint8_t> first = p.EndBmp->Vector();
    RunWarp(p, {});
    EXPECT_EQ(p.EndBmp->Vector(), first);
    EXPECT_EQ(first[38], 0x77);
    // It really warped: not a copy of the start image.
    EXPECT_NE(
        std::vector<std::uint8_t>(first.begin() + 54, first.end()),
        std::vector<std::uint8_t>(p.StartBmp->Vector().begin() + 54, p.StartBmp->Vector().end()));
}

TEST(RunWarp, WithoutPairsOrImagesDoesNothing) {
    Project p;
    LoadImages(p, 8, 4);
    const std::vector<std::uint8_t> before = p.EndBmp->Vector();
    int calls = 0;
    RunWarp(p, [&](int) { ++calls; });
    EXPECT_EQ(p.EndBmp->Vector(), before);

    Project empty;
    AddPair(empty, V(0, 0, 5, 5), V(0, 0, 5, 5));
    RunWarp(empty, [&](int) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(empty.HasImages());
}

// The zero-divisor rules over a whole image.
TEST(RunWarp, ZeroDivisorRulesOnAnImage) {
    {  // only zero-extent pairs: every point maps to itself
        Project p;
        LoadImages(p, 8, 5);
        AddPair(p, V(3, 3, 3.5f, 3.9f), V(1, 1, 6, 1));
        AddPair(p, V(1, 1, 6, 1), V(2, 2, 2, 2));
        RunWarp(p, {});
        EXPECT_EQ(p.EndBmp->Vector(), p.StartBmp->Vector());
    }
    {  // all weights 0 (P = -1000): every point maps to itself
        Project p;
        LoadImages(p, 8, 5);
        AddPair(p, V(0, 0, 7, 0), V(0, 4, 7, 4), 1, 1, -1000);
        RunWarp(p, {});
        EXPECT_EQ(p.EndBmp->Vector(), p.StartBmp->Vector());
    }
    {  // A = 0: row 2 lies on the pair's line and takes that pair's shift
       // (one to the right) alone; the other rows follow the weighted mix.
        Project p;
        LoadImages(p, 8, 5);
        AddPair(p, V(0, 0, 7, 0), V(0, 0, 7, 0), 1, 2, 1);  // identity along the top
        AddPair(p, V(1, 2, 8, 2), V(0, 2, 7, 2), 0, 2, 1);  // shift by one along row 2
        RunWarp(p, {});
        for (std::int32_t x = 0; x < 8; ++x) {
            const std::uint8_t* got = Pixel(*p.EndBmp, x, 2, p);
            if (x == 7) {
                EXPECT_EQ(got[0] + got[1] + got[2], 0);
            } else {
                EXPECT_EQ(std::memcmp(got, Pixel(*p.StartBmp, x + 1, 2, p), 3), 0) << x;
            }
        }
    }
    {  // a NaN parameter: plain arithmetic gives NaN positions, all black
        Project p;
        LoadImages(p, 8, 5);
        AddPair(p, V(0, 0, 7, 0), V(0, 0, 7, 0), 1, std::nanf(""), 1);
        RunWarp(p, {});
        const auto& b = p.EndBmp->Vector();
        EXPECT_EQ(std::count(b.begin() + 54, b.begin() + 54 + 8 * 5 * 3, 0), 8 * 5 * 3);
    }
}

}  // namespace
