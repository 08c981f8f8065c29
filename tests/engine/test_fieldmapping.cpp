#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/fieldmapping.h"
#include "model/radavektoru.h"
#include "tests/support/testutil.h"

using namespace zeltra;
using test::V;

namespace {

// One pair through X: the mapped point, the weighting distance and the
// perpendicular each vektor was given.
struct MapCase {
    std::string what;
    vektor source, destination;
    souradnice X;
    souradnice expectXp;
    float expectDistance;
    std::int32_t srcPerpX, srcPerpY, dstPerpX, dstPerpY;
};

TEST(MapThroughPair, Cases) {
    const MapCase cases[] = {
        // X on the destination's line beyond Q: no perpendicular on either
        // side, mapped onto the source's line at the same u = 1.5.
        {"on the line's extension",
         V(0, 0, 0, 20),
         V(0, 0, 10, 0),
         {15, 0},
         {0, 30},
         10,
         0,
         0,
         0,
         0},
        // Beyond the destination's Q the distance is measured from X' to the
        // source's Q (sqrt(6^2 + 4^2) -> 7), not from X to the destination's
        // Q (5).
        {"beyond Q in source geometry",
         V(0, 0, 20, 0),
         V(0, 0, 10, 0),
         {13, 4},
         {26, 4},
         7,
         0,
         20,
         0,
         10},
        // u = 0 and u = 1 are inside: |trunc(v)| = 5, although the end point
        // lies sqrt(24 + 15) -> 6 away from X.
        {"u = 0 is inside", V(0, 0, 3, 4), V(0, 0, 3, 4), {4.9f, -3.9f}, {4, -3}, 5, 4, -3, 4, -3},
        {"u = 1 is inside", V(0, 0, 3, 4), V(0, 0, 3, 4), {-1.9f, 7.9f}, {-1, 7}, 5, -4, 3, -4, 3},
        // Other side of the line: the perpendicular turns; the offsets are
        // truncated toward zero (0.7 left of P counts as 0).
        {"offset truncated toward zero",
         V(10, 10, 10, 20),
         V(0, 0, 0, 10),
         {-0.7f, 5},
         {10, 15},
         0,
         -10,
         0,
         -10,
         0},
        // A translated, twice as long source keeps u and v.
        {"longer source", V(5, 5, 25, 5), V(0, 0, 10, 0), {4, 3}, {13, 8}, 3, 0, 20, 0, 10},
    };
    for (const MapCase& c : cases) {
        vektor src = c.source;
        vektor dst = c.destination;
        souradnice xp;
        const float d = MapThroughPair(src, dst, c.X, xp);
        EXPECT_FLOAT_EQ(xp.x, c.expectXp.x) << c.what;
        EXPECT_FLOAT_EQ(xp.y, c.expectXp.y) << c.what;
        EXPECT_EQ(d, c.expectDistance) << c.what;
        EXPECT_EQ(src.PerpX, c.srcPerpX) << c.what;
        EXPECT_EQ(src.PerpY, c.srcPerpY) << c.what;
        EXPECT_EQ(dst.PerpX, c.dstPerpX) << c.what;
        EXPECT_EQ(dst.PerpY, c.dstPerpY) << c.what;
    }
}

TEST(DistanceToVector, Cases) {
    struct Case {
        vektor v;
        souradnice X;
        float expect;
    };
    const Case cases[] = {
        {V(2, 3, 12, 3), {2, 3}, 0},        // its own P
        {V(2, 3, 12, 3), {15, 3}, 3},       // on the extension 3 beyond Q
        {V(2, 3, 12, 3), {-2, 6}, 5},       // before P: sqrt(16 + 9)
        {V(2, 3, 12, 3), {7, -4}, 7},       // beside the segment
        {V(0, 0, 3, 4), {4.9f, -3.9f}, 5},  // u = 0 counts as inside
        {V(0, 0, 3, 4), {-1.9f, 7.9f}, 5},  // u = 1 too
        {V(2, 3, 2.5f, 3.5f), {5, 7}, 5},   // zero extent: distance to P
    };
    for (const Case& c : cases) {
        vektor v = c.v;
        EXPECT_EQ(DistanceToVector(v, c.X), c.expect) << c.X.x << ", " << c.X.y;
    }
}

// A list of pairs built in the order given (the first argument ends up first).
class Pairs {
public:
    ~Pairs() { FreePairList(head); }
    // Appends a pair: destination-geometry `end`, source-geometry `start` for
    // the warp pass.
    RadaVektoru* Add(vektor start, vektor end, float A, float B, float P) {
        RadaVektoru* r = new RadaVektoru(start, end, nullptr);
        r->ParamA = A;
        r->ParamB = B;
        r->ParamP = P;
        *tail = r;
        tail = &r->Next;
        return r;
    }
    RadaVektoru* head = nullptr;

private:
    RadaVektoru** tail = &head;
};

souradnice Warp(Pairs& pairs, souradnice X) {
    PrepareLengthP(pairs.head, Pass::Warp);
    return WarpPoint(pairs.head, Pass::Warp, X);
}

TEST(PrepareLengthP, TakesThePassSourceLengthToThePowerP) {
    Pairs pairs;
    RadaVektoru* r = pairs.Add(V(0, 0, 3, 4), V(0, 0, 0, 9), 1, 1, 2);
    PrepareLengthP(pairs.head, Pass::Warp);
    EXPECT_EQ(r->LengthP, 25.0f);
    PrepareLengthP(pairs.head, Pass::MorphFrame);
    EXPECT_EQ(r->LengthP, 25.0f);
    PrepareLengthP(pairs.head, Pass::MorphMap);
    EXPECT_EQ(r->LengthP, 81.0f);
}

// Two translating pairs: one moves by (2, 0) along y = 0, one by (0, 4) along
// y = 20. X = (5, 5) lies 5 from the first and 15 from the second.
TEST(WarpPoint, ZeroBGivesEveryPairTheWeightOne) {
    Pairs pairs;
    pairs.Add(V(2, 0, 12, 0), V(0, 0, 10, 0), 1, 0, 0.5f);
    pairs.Add(V(0, 24, 10, 24), V(0, 20, 10, 20), 1, 0, 0.5f);
    const souradnice S = Warp(pairs, {5, 5});
    EXPECT_EQ(S, souradnice(6.5f, 7.5f));  // X + mean of (2, 0) and (0, 4) + half
}

TEST(WarpPoint, NearerPairWeighsMore) {
    Pairs pairs;
    pairs.Add(V(2, 0, 12, 0), V(0, 0, 10, 0), 1, 2, 0);      // w = (1 / 6)^2
    pairs.Add(V(0, 24, 10, 24), V(0, 20, 10, 20), 1, 2, 0);  // w = (1 / 16)^2
    const souradnice S = Warp(pairs, {5, 5});
    const double w1 = 1.0 / 36, w2 = 1.0 / 256;
    EXPECT_NEAR(S.x, 5 + 2 * w1 / (w1 + w2) + 0.5, 1e-5);
    EXPECT_NEAR(S.y, 5 + 4 * w2 / (w1 + w2) + 0.5, 1e-5);
}

// A pair that shifts x by `offset` (source P.x = offset, destination at 0),
// weight exactly 1: the result is offset + 0.5, tested against a width of 8.
TEST(WarpPoint, HalfPixelInsideTest) {
    struct Case {
        float offset;
        bool inside;
        std::int32_t pixel;
    };
    const Case cases[] = {{0.2f, true, 0}, {-0.4f, true, 0}, {-0.5f, false, 0},
                          {7.4f, true, 7}, {7.5f, false, 0}, {3.5f, true, 4}};
    for (const Case& c : cases) {
        Pairs pairs;
        pairs.Add(V(c.offset, 0, c.offset, 10), V(0, 0, 0, 10), 1, 1, 0);
        const souradnice S = Warp(pairs, {0, 3});
        EXPECT_EQ(S.y, 3.5f);
        EXPECT_EQ(IsInside(S, 8, 8), c.inside) << c.offset;
        if (c.inside) {
            EXPECT_EQ(static_cast<std::int32_t>(S.x), c.pixel) << c.offset;
        }
    }
}

TEST(IsInside, StrictOnAllFourSides) {
    EXPECT_TRUE(IsInside({0.001f, 0.001f}, 4, 3));
    EXPECT_TRUE(IsInside({3.999f, 2.999f}, 4, 3));
    EXPECT_FALSE(IsInside({0.0f, 1.0f}, 4, 3));
    EXPECT_FALSE(IsInside({1.0f, 0.0f}, 4, 3));
    EXPECT_FALSE(IsInside({4.0f, 1.0f}, 4, 3));
    EXPECT_FALSE(IsInside({1.0f, 3.0f}, 4, 3));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(IsInside({nan, 1.0f}, 4, 3));
    EXPECT_FALSE(IsInside({1.0f, nan}, 4, 3));
}

// The decided rules for zero divisors, point by point. The translating pair
// T moves by (3, 1) and lies 5 pixels from X = (5, 5).
TEST(WarpPoint, ZeroDivisorRules) {
    const souradnice X{5, 5};
    const auto addT = [](Pairs& p) { p.Add(V(3, 1, 13, 1), V(0, 0, 10, 0), 1, 2, 1); };

    {  // a zero-extent source or destination adds nothing
        Pairs only, mixed;
        addT(only);
        mixed.Add(V(40, 40, 40.5f, 40.5f), V(0, 10, 10, 10), 1, 2, 1);  // source < 1 pixel
        addT(mixed);
        mixed.Add(V(0, 30, 10, 30), V(6, 6, 6.9f, 6.9f), 1, 2, 1);  // destination < 1 pixel
        EXPECT_EQ(Warp(mixed, X), Warp(only, X));
        EXPECT_EQ(Warp(only, X), souradnice(8.5f, 6.5f));
    }
    {  // no pair left: X itself
        Pairs pairs;
        pairs.Add(V(40, 40, 40.5f, 40.5f), V(0, 10, 10, 10), 1, 2, 1);
        EXPECT_EQ(Warp(pairs, X), souradnice(5.5f, 5.5f));
    }
    {  // all weights 0 (the length power underflows to 0): X itself
        Pairs pairs;
        pairs.Add(V(3, 1, 13, 1), V(0, 0, 10, 0), 1, 2, -1000);
        EXPECT_EQ(Warp(pairs, X), souradnice(5.5f, 5.5f));
    }
    {  // A = 0 at distance 0: only the infinitely weighted pairs count, averaged
        Pairs pairs;
        addT(pairs);
        pairs.Add(V(2, 5, 12, 5), V(0, 5, 10, 5), 0, 2, 1);  // through X, moves (2, 0)
        pairs.Add(V(5, -2, 5, 8), V(5, -5, 5, 5), 0, 2, 1);  // through X, moves (0, 3)
        EXPECT_EQ(Warp(pairs, X), souradnice(6.5f, 7.0f));   // X + (1, 1.5) + half
    }
    {  // an overflowing length power is an infinite weight too
        Pairs pairs;
        addT(pairs);
        pairs.Add(V(0, 25, 10, 25), V(0, 20, 10, 20), 1, 1, 1000);  // moves (0, 5)
        EXPECT_EQ(Warp(pairs, X), souradnice(5.5f, 10.5f));
    }
    {  // anything else is plain arithmetic: a NaN weight makes S NaN, outside
        Pairs pairs;
        addT(pairs);
        pairs.Add(V(0, 25, 10, 25), V(0, 20, 10, 20), 1, std::nanf(""), 1);
        EXPECT_FALSE(IsInside(Warp(pairs, X), 100, 100));
    }
}

// Extents clamped to -2^31 both ways: their squared sum saturates instead of
// overflowing (which gave a NaN length).
TEST(WarpPoint, LargestExtentsHaveAFiniteLength) {
    const vektor v = V(1e30f, 1e30f, -1e30f, -1e30f);
    EXPECT_EQ(v.Dx, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(v.Dy, std::numeric_limits<std::int32_t>::min());
    EXPECT_FLOAT_EQ(v.Length, 3037000499.97605f);
    EXPECT_FLOAT_EQ(v.LengthSq, 9.223372e18f);
}

// Pairs from a foreign vector file can hold anything; the mapping must stay
// defined (the sanitizer build checks this) and never yield a pixel off the
// image.
TEST(WarpPoint, AbsurdPairsStayDefined) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = 3e9f;
    const float values[] = {0, 1, -1, 7.5f, big, -big, 1e30f, -1e30f, inf, -inf, nan};
    int insideCount = 0;
    for (float a : values)
        for (float b : values) {
            Pairs pairs;
            pairs.Add(V(a, b, b, -a), V(-b, a, a, b), a, 1, 0.5f);
            pairs.Add(V(0, 0, big, -big), V(-big, -big, big, big), 0, b, a);
            pairs.Add(V(-big, big, big, -big), V(0, 0, 10, 10), 20, 1.5f, 0.5f);
            for (souradnice X : {souradnice(0, 0), souradnice(3, 4), souradnice(99, 99)}) {
                const souradnice S = Warp(pairs, X);
                if (!IsInside(S, 100, 100)) continue;
                ++insideCount;
                EXPECT_LT(static_cast<std::int32_t>(S.x), 100);
                EXPECT_LT(static_cast<std::int32_t>(S.y), 100);
            }
        }
    EXPECT_GT(insideCount, 0);
}

}  // namespace
