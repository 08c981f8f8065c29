// Pairs whose two lines point opposite ways.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/oppositepairs.h"
#include "model/radavektoru.h"

namespace zeltra {
namespace {

struct Turn {
    double degrees;  // the end line's direction turned from the start line's
    bool opposite;
};

// The start line points right; the end line, 40 px long, points `degrees`
// away from it (either way round).
class OppositeByAngle : public ::testing::TestWithParam<Turn> {};

TEST_P(OppositeByAngle, MoreThanAQuarterTurnIsOpposite) {
    for (double sign : {1.0, -1.0}) {
        const double a = sign * GetParam().degrees * std::numbers::pi / 180;
        const souradnice from{200, 200};
        const souradnice to{static_cast<float>(200 + 40 * std::cos(a)),
                            static_cast<float>(200 + 40 * std::sin(a))};
        RadaVektoru pair(vektor({10, 10}, {60, 10}), vektor(from, to), nullptr);
        EXPECT_EQ(PointsOpposite(pair), GetParam().opposite) << GetParam().degrees << " " << sign;
        EXPECT_NEAR(PairTurnDegrees(pair), GetParam().degrees, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, OppositeByAngle,
                         ::testing::Values(Turn{0, false}, Turn{45, false}, Turn{89.5, false},
                                           Turn{90.5, true}, Turn{135, true}, Turn{180, true}));

TEST(OppositePairsTest, LinesWithoutADirectionAreNeverOpposite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const vektor& end :
         {vektor({5, 5}, {5, 5}), vektor({nan, 0}, {1, 0}), vektor({0, 0}, {-inf, 0})}) {
        RadaVektoru pair(vektor({10, 10}, {60, 10}), end, nullptr);
        EXPECT_FALSE(PointsOpposite(pair));
        EXPECT_LT(PairTurnDegrees(pair), 0);
        RadaVektoru turned(end, vektor({10, 10}, {60, 10}), nullptr);
        EXPECT_FALSE(PointsOpposite(turned));
    }
}

TEST(OppositePairsTest, NumbersAreTheWindowsOldestFirst) {
    RadaVektoru* pairs = nullptr;
    // Made in this order: 1 same way, 2 opposite, 3 same, 4 opposite.
    PushPair(pairs, vektor({0, 0}, {10, 0}), vektor({0, 0}, {10, 1}));
    PushPair(pairs, vektor({0, 0}, {0, 10}), vektor({0, 10}, {0, 0}));
    PushPair(pairs, vektor({0, 0}, {10, 10}), vektor({0, 0}, {10, 9}));
    PushPair(pairs, vektor({0, 0}, {10, 0}), vektor({10, 0}, {0, 2}));
    EXPECT_EQ(OppositePairNumbers(pairs), (std::vector<int>{2, 4}));
    EXPECT_TRUE(OppositePairNumbers(nullptr).empty());
    FreePairList(pairs);
}

}  // namespace
}  // namespace zeltra
