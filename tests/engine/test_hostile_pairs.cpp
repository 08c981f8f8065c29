// Vector files from elsewhere hold any floats. Loaded next to an identity
// pair, records whose numbers carry no usable geometry must not disturb the
// warp or the morph, and parameters at their extremes must give defined
// results.

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <limits>
#include <vector>

#include "engine/morph.h"
#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/project.h"
#include "model/vectorfile.h"
#include "tests/support/testutil.h"

using namespace zeltra;

namespace {

std::vector<std::uint8_t> record(std::initializer_list<float> values) {
    std::vector<std::uint8_t> out;
    for (float f : values) {
        const auto u = std::bit_cast<std::uint32_t>(f);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    return out;
}

TEST(HostilePairs, UnusablePairsAddNothingAndExtremeParametersStayDefined) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // An identity pair across the image: alone, the warp reproduces the start.
    const auto identity = record({0, 1, 11, 6, 0, 1, 11, 6, 1, 2, 0.5f});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> extra;
        bool black = false;  // plain arithmetic makes every position NaN
    };
    const Case cases[] = {
        {"NaN everywhere", record({nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan})},
        {"a point pair (distance 0 to itself) with A = 0",
         record({3, 3, 3, 3, 5, 5, 5, 5, 0, 2, 1})},
        {"NaN x with a usable extent in y", record({nan, 2, nan, 9, nan, 2, nan, 9, 1, 2, 1}),
         true},
        {"B = 1e6 on a second identity pair", record({2, 0, 2, 7, 2, 0, 2, 7, 1, 1e6f, 1})},
        {"A = 0 on a second identity pair through pixels",
         record({0, 4, 11, 4, 0, 4, 11, 4, 0, 2, 1})},
        {"B = 1e6 and A = 0 on the identity itself",
         record({0, 1, 11, 6, 0, 1, 11, 6, 0, 1e6f, 1})},
    };
    const std::string dir = test::TempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        p.SetStartImage(MemoryStream(test::CoordinateBmp(12, 8)));
        std::vector<std::uint8_t> file = identity;
        file.insert(file.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(AddPairsFromRecords(file, p.Pairs), 2);
        const std::vector<std::uint8_t> expect =
            c.black ? MakeBmp(12, 8).Vector() : p.StartBmp->Vector();
        RunWarp(p, {});
        EXPECT_EQ(p.EndBmp->Vector(), expect);

        // Start and end images equal and every pair an identity: each frame
        // is the start image again (or black), in a file of the own layout.
        p.EndBmp->Assign(*p.StartBmp);
        RunMorph(p, 1, dir + "/f", {});
        EXPECT_EQ(test::ReadFile(dir + "/f1.bmp"), expect);
    }
    // Absurd values that do carry geometry: results are defined (the sanitizer
    // build checks that) and every pixel is a start pixel or black.
    for (const auto& extra : {record({inf, -inf, -inf, inf, 1e30f, 1e30f, -1e30f, 0, 1, 2, 1}),
                              record({1e30f, 1, -1e30f, 1, 0, 0, 5, 5, 1e-30f, 1e6f, 1e6f})}) {
        Project p;
        p.SetStartImage(MemoryStream(test::CoordinateBmp(12, 8)));
        std::vector<std::uint8_t> file = identity;
        file.insert(file.end(), extra.begin(), extra.end());
        AddPairsFromRecords(file, p.Pairs);
        RunWarp(p, {});
        for (std::int32_t y = 0; y < 8; ++y)
            for (std::int32_t x = 0; x < 12; ++x) {
                const std::uint8_t* px = p.EndBmp->Data() + PixelOffset(x, y, 12, 8);
                EXPECT_TRUE(px[0] < 12 && px[1] < 8 && px[2] == 7 * px[0] + px[1]) << x << "," << y;
            }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
