#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/radavektoru.h"
#include "model/vektor.h"

namespace {

struct GeometryCase {
    souradnice p, q;
    float lineA, lineB, lineC;
    int dx, dy, perpX, perpY;
    float length, lengthSq;
};

TEST(Vektor, DerivedGeometryTable) {
    const GeometryCase cases[] = {
        // Length comes from the truncated extents, not from the float points.
        {{0, 0}, {3.9f, 4.9f}, 4.9f, -3.9f, 0.0f, 3, 4, 4, -3, 5, 25},
        // Truncation toward zero: -4.5 gives -4, not -5.
        {{10, 10}, {5.5f, 10}, 0.0f, 4.5f, -45.0f, -4, 0, 0, 4, 4, 16},
        {{7, 8}, {7, 8}, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // Under a pixel apart in both coordinates: no extent although P != Q.
        {{2, 3}, {2.5f, 3.5f}, 0.5f, -0.5f, -(0.5f * 2) + 0.5f * 3, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const vektor v(c.p, c.q);
        SCOPED_TRACE(testing::Message()
                     << "P=(" << c.p.x << "," << c.p.y << ") Q=(" << c.q.x << "," << c.q.y << ")");
        EXPECT_EQ(v.LineA, c.lineA);
        EXPECT_EQ(v.LineB, c.lineB);
        EXPECT_EQ(v.LineC, c.lineC);
        EXPECT_EQ(v.Dx, c.dx);
        EXPECT_EQ(v.Dy, c.dy);
        EXPECT_EQ(v.PerpX, c.perpX);
        EXPECT_EQ(v.PerpY, c.perpY);
        EXPECT_EQ(v.Length, c.length);
        EXPECT_EQ(v.LengthSq, c.lengthSq);
    }
}

TEST(Vektor, FloatsAreFormedInDoubleAndRoundedOnce) {
    // Q.x - P.x in float would round to 1.0 before truncation; in double the
    // difference stays below 1 and truncates to 0.
    const vektor v({16777216.0f, 0}, {16777218.0f, 0});
    EXPECT_EQ(v.Dx, 2);
    const vektor w({0.1f, 0}, {1.0f, 0});
    EXPECT_EQ(w.Dx, 0);  // 0.9 truncates to 0
    // LineC uses LineA and LineB as stored (floats), each product in double.
    const souradnice p(1.1f, 2.3f), q(5.7f, 9.9f);
    const vektor u(p, q);
    const float a = static_cast<float>(double{q.y} - p.y);
    const float b = static_cast<float>(double{p.x} - q.x);
    EXPECT_EQ(u.LineC, static_cast<float>(-(double{a} * p.x) - double{b} * p.y));
}

TEST(Vektor, AbsurdCoordinatesStayDefined) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const vektor huge({-1e30f, 0}, {1e30f, 1e30f});
    EXPECT_EQ(huge.Dx, std::numeric_limits<std::int32_t>::max());
    EXPECT_GT(huge.Length, 0.0f);
    const vektor n({nan, 0}, {inf, -inf});
    EXPECT_EQ(n.Dx, 0);
    EXPECT_EQ(n.Dy, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(n.PerpX, std::numeric_limits<std::int32_t>::min());
}

TEST(RadaVektoru, ListIsNewestFirstAndLengthPIsStartLength) {
    RadaVektoru* head = nullptr;
    zeltra::PushPair(head, vektor({0, 0}, {3, 4}), vektor({1, 1}, {2, 2}));
    zeltra::PushPair(head, vektor({0, 0}, {6, 8}), vektor());
    zeltra::PushPair(head, vektor({0, 0}, {3.9f, 4.9f}), vektor());
    ASSERT_EQ(zeltra::CountPairs(head), 3);
    EXPECT_EQ(head->StartVec.Q.x, 3.9f);
    EXPECT_EQ(head->LengthP, 5.0f);
    EXPECT_EQ(head->Next->LengthP, 10.0f);
    EXPECT_EQ(head->Next->Next->StartVec.Q.x, 3.0f);
    EXPECT_EQ(head->Next->Next->Next, nullptr);
    zeltra::FreePairList(head);
    EXPECT_EQ(head, nullptr);
}

}  // namespace
