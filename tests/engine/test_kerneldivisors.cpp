// The vector kernels multiply by each pair's reciprocal divisors where those
// lie in the range that gives the division's bits, and divide elsewhere. No
// pair of a fast pass has divisors outside that range, so the pairs here are
// made by hand: real geometry with one pair's divisors replaced, from the
// range's ends to zero, subnormal, huge, infinite and NaN. Every kernel this
// machine has, with the end-point root in float and in double, must give the
// portable kernel's bytes (which always divides).
// (A length of zero or NaN, where v would be NaN even on the line, sends the
// pass to WarpPoint: see PassPlan.)

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/cpuisa.h"
#include "engine/fieldmapping.h"
#include "engine/passplan.h"
#include "engine/rowkernel.h"
#include "engine/weighttable.h"
#include "model/radavektoru.h"

using namespace zeltra;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int32_t kWidth = 21;  // two groups of eight, and a tail
constexpr std::int32_t kHeight = 9;

// The constants PassPlan gives a pair in the warp (destination: end vektor).
PassPlan::PairK Constants(const RadaVektoru& r, const float* table) {
    const vektor& d = r.EndVec;
    const vektor& s = r.StartVec;
    PassPlan::PairK k{};
    k.lineA = d.LineA;
    k.lineB = d.LineB;
    k.lineC = d.LineC;
    k.px = d.P.x;
    k.py = d.P.y;
    k.dx = d.Dx;
    k.dy = d.Dy;
    k.dxD = d.Dx;
    k.dyD = d.Dy;
    k.lengthSq = d.LengthSq;
    k.length = d.Length;
    k.sDx = s.Dx;
    k.sDy = s.Dy;
    k.sPx = s.P.x;
    k.sPy = s.P.y;
    k.sQx = s.Q.x;
    k.sQy = s.Q.y;
    k.sLength = s.Length;
    k.table = table;
    k.lengthP = r.LengthP;
    k.paramA = r.ParamA;
    k.paramB = r.ParamB;
    PrepareReciprocals(k);
    return k;
}

// The row constants, as the planned pass forms them.
std::vector<RowK> RowConstants(const std::vector<PassPlan::PairK>& ks, std::int32_t y) {
    std::vector<RowK> rows;
    for (const PassPlan::PairK& k : ks) {
        const auto iy = static_cast<std::int64_t>(double(y) - k.py);
        rows.push_back({k.lineB * double(y), double(iy * k.dy), double(iy * -std::int64_t{k.dx})});
    }
    return rows;
}

struct Divisors {
    std::string name;
    float lengthSq, length, sLength;
    bool reciprocals;  // whether the plan lets the kernels multiply
};

TEST(KernelDivisors, EveryKernelDividesAsThePortableOneAtAndBeyondTheReciprocalsRange) {
    const float twoTo48 = 281474976710656.0f;
    const std::vector<Divisors> table = {
        {"one pixel", 1, 1, 1, true},
        {"irrational lengths", 2, std::sqrt(2.0f), std::sqrt(5.0f), true},
        {"the range's top", twoTo48, 16777216.0f, 16777216.0f, true},
        {"just below one", 0.99999994f, 1, 1, false},
        {"just past the top", 1, 1, std::nextafter(twoTo48, kInf), false},
        {"below one", 0.25f, 0.5f, 0.75f, false},
        {"subnormal", 1e-40f, 3e-42f, 1.4e-45f, false},
        {"zero squared length", 0, 3, 4, false},
        {"negative", -4, -2, -3, false},
        {"huge", 3e38f, 1.7e19f, 1e30f, false},
        {"infinite", kInf, kInf, 5, false},
        {"NaN squared length", kNaN, 3, 7, false},
    };

    RadaVektoru* pairs = nullptr;
    // Pushed at the head: the list runs from the last pushed.
    PushPair(pairs, vektor({2, 12}, {18, 1}), vektor({1, 11}, {19, 2}))->ParamB = 1;
    PushPair(pairs, vektor({14, 3}, {6, 7}), vektor({15, 2}, {5, 8}))->ParamA = 2;
    PushPair(pairs, vektor({-30, -40}, {60, 90}), vektor({-20, -35}, {70, 80}))->ParamP = 0.3f;
    PrepareLengthP(pairs, Pass::Warp);
    const WeightTable weights(pairs, kWidth, kHeight);

    std::vector<Isa> kernels;
    for (const Isa isa : {Isa::Avx2, Isa::Avx512})
        if (IsaAvailable(isa)) kernels.push_back(isa);
    if (kernels.empty()) GTEST_SKIP() << "this build or CPU has no vector kernel";

    for (const Divisors& c : table) {
        for (std::size_t odd = 0; odd < 3; ++odd) {
            std::vector<PassPlan::PairK> ks;
            std::size_t i = 0;
            for (const RadaVektoru* r = pairs; r != nullptr; r = r->Next, ++i)
                ks.push_back(Constants(*r, weights.Of(i)));
            EXPECT_TRUE(ks[odd].reciprocals);
            ks[odd].lengthSq = c.lengthSq;
            ks[odd].length = c.length;
            ks[odd].sLength = c.sLength;
            PrepareReciprocals(ks[odd]);
            const std::string what = c.name + ", pair " + std::to_string(odd);
            EXPECT_EQ(ks[odd].reciprocals, c.reciprocals) << what;

            const std::size_t stride = kWidth + 7;
            PairLanes lanes;
            for (std::int32_t y = 0; y < kHeight; ++y) {
                const std::vector<RowK> rows = RowConstants(ks, y);
                std::vector<souradnice> ref(stride);
                MapRowPortable(ks.data(), rows.data(), ks.size(), kWidth, y, weights.Bound(),
                               ref.data());
                for (const Isa isa : kernels)
                    for (const bool rootInDouble : {false, true}) {
                        std::vector<souradnice> out(stride);
                        MapRowWith(isa, ks.data(), rows.data(), ks.size(), kWidth, y,
                                   weights.Bound(), out.data(), lanes, rootInDouble);
                        for (std::int32_t x = 0; x < kWidth; ++x) {
                            const souradnice& a = out[std::size_t(x)];
                            const souradnice& b = ref[std::size_t(x)];
                            const bool same = (std::isnan(a.x) && std::isnan(b.x)) ||
                                              std::memcmp(&a.x, &b.x, sizeof a.x) == 0;
                            const bool sameY = (std::isnan(a.y) && std::isnan(b.y)) ||
                                               std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
                            ASSERT_TRUE(same && sameY)
                                << what << (isa == Isa::Avx512 ? " avx512" : " avx2")
                                << (rootInDouble ? " double root" : " float root") << " at " << x
                                << ", " << y << ": " << a.x << ", " << a.y << " instead of " << b.x
                                << ", " << b.y;
                        }
                    }
            }
        }
    }
    FreePairList(pairs);
}

}  // namespace
