// The fast engine against the straightforward one: every point, byte, progress
// report and left-over scratch value must be the same, for every kernel this
// machine can run and any number of threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/cpuisa.h"
#include "engine/fieldmapping.h"
#include "engine/morph.h"
#include "engine/parallelrows.h"
#include "engine/passplan.h"
#include "engine/warprun.h"
#include "engine/weighttable.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/project.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

// Turns a table of pair lists and image sizes into projects filled with seeded noise, so a
// reference run and a fast run start from identical input. The point test compares MapRow with
// WarpPoint directly; the warp and morph tests compare whole runs, including what is left in the
// pairs. A run changes its project, so each one gets a fresh project built by LoadImages and
// AddPairs. The last two tests take ForEachRow alone and check row coverage, report order and how
// exceptions end a pass.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The table fills this by position, in the order s, e, A, B, P, so reordering the fields would
// silently change the cases. AddPairs turns s into the pair's StartVec and e into its EndVec.
struct PairSpec {
    float s[4];  // start P.x, P.y, Q.x, Q.y
    float e[4];  // end
    float A, B, P;
};

struct Case {
    std::string name;
    std::int32_t w, h;
    std::vector<PairSpec> pairs;
    bool fast = true;  // whether the fast kernel (not the fallback) must run
};

// The generator comes by reference and moves on with each draw, so the order of the calls is part
// of what a seed means. The numbers repeat from run to run, but another standard library may map
// the same generator output to other floats.
float Uniform(std::mt19937& g, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(g);
}

// Random pairs over (and a little beyond) a w x h image, whole-numbered or
// fractional, with random parameters.
Case RandomCase(std::uint32_t seed, std::int32_t w, std::int32_t h, int count, bool fractional) {
    std::mt19937 g(seed);
    Case c{"random " + std::to_string(seed), w, h, {}, true};
    // For an extent of 33 this draws from -6.6 to 39.6, so pairs also start outside the image. The
    // floor rounds downward, which makes -6.6 into -7.
    auto coord = [&](float extent) {
        const float v = Uniform(g, -0.2f * extent, 1.2f * extent);
        return fractional ? v : std::floor(v);
    };
    for (int i = 0; i < count; ++i) {
        PairSpec p{};
        for (int j = 0; j < 4; ++j) p.s[j] = coord(j % 2 == 0 ? float(w) : float(h));
        // The end is the start moved by at most about six pixels each way. Both terms are floored
        // in the whole-numbered mode, so the sum stays whole too.
        for (int j = 0; j < 4; ++j)
            p.e[j] = p.s[j] + (fractional ? Uniform(g, -6, 6) : std::floor(Uniform(g, -6, 6)));
        // A stays above 0 here, so A + distance cannot be 0 in a random case; zero and negative A
        // come from the hand-written entries.
        p.A = Uniform(g, 0.01f, 30);
        p.B = Uniform(g, 0, 2.5f);
        p.P = Uniform(g, -0.5f, 1.5f);
        c.pairs.push_back(p);
    }
    return c;
}

// Builds the table anew on each call. Positions matter: the FastMorph tests take entry 0, and the
// morph test derives its number of frames from the index, so a new entry belongs at the end unless
// those shifts are wanted.
std::vector<Case> Cases() {
    std::vector<Case> cs;
    const PairSpec diag{{1, 1, 9, 6}, {2, 0, 10, 7}, 1, 1.5f, 0.5f};
    const PairSpec cross{{8, 0, 2, 9}, {7, 1, 3, 8}, 2, 1, 1};
    // Entry 0 is also used by the frame file tests. Its rows take 3 * 12 = 36 bytes, a multiple of
    // four, which lets those tests count the pixels as 3 * w * h with no row padding.
    cs.push_back({"plain", 12, 9, {diag, cross}});
    cs.push_back({"one pixel", 1, 1, {diag}});
    cs.push_back({"one row", 7, 1, {diag, cross}});
    cs.push_back({"one column", 1, 6, {diag, cross}});
    cs.push_back({"odd width", 13, 5, {diag, cross}});
    cs.push_back({"identity", 10, 8, {{{1, 1, 8, 6}, {1, 1, 8, 6}, 20, 1.5f, 0.5f}}});
    // An extent below one pixel counts as none. The second pair has no extent at either end, the
    // third none at its start (0.6 by 0.9) and the fourth none at its end (0.5 by 0.2), so which
    // side is the source or the destination decides nothing: each of them must drop out and leave
    // diag.
    cs.push_back({"zero-extent end and start",
                  9,
                  7,
                  {diag,
                   {{3, 3, 3, 3}, {3, 3, 3, 3}, 1, 1, 1},
                   {{3, 3, 3.6f, 3.9f}, {2, 2, 6, 5}, 1, 1, 1},
                   {{2, 2, 6, 5}, {4, 4, 4.5f, 4.2f}, 1, 1, 1}}});
    // With no usable pair the point maps to itself plus half a pixel, so (5, 5) gives (5.5, 5.5).
    cs.push_back({"only zero-extent pairs", 6, 5, {{{3, 3, 3.2f, 3.5f}, {1, 1, 1, 1}, 1, 1, 1}}});
    cs.push_back({"sub-pixel fractions",
                  11,
                  7,
                  {{{0.5f, 0.5f, 1.7f, 0.2f}, {0.2f, 0.9f, 2.4f, 0.1f}, 1, 1, 1},
                   {{5.3f, 6.8f, 5.1f, 0.4f}, {5.9f, 6.2f, 4.2f, 0.9f}, 3, 0.7f, 0.2f}}});
    // The weight is (LengthP / (A + distance))^B, so a point at distance 0 from one of the first
    // two pairs gives an infinite weight. There only the infinitely weighted pairs are averaged,
    // and the third pair, with A = 5, must not count.
    cs.push_back({"A = 0: infinite weights on the lines",
                  14,
                  10,
                  {{{1, 1, 12, 8}, {2, 1, 11, 9}, 0, 1.5f, 0.5f},
                   {{3, 9, 10, 2}, {3, 8, 10, 1}, 0, 2, 1},
                   {{0, 5, 13, 5}, {0, 6, 13, 4}, 5, 1, 1}}});
    // (1, 1) and (3, 2) lie on the start line: no perpendicular there.
    cs.push_back(
        {"points on a fractional line", 6, 4, {{{0, 0.5f, 4, 2.5f}, {1, 0.5f, 5, 3.5f}, 1, 1, 1}}});
    cs.push_back({"B = 0: weight 1", 10, 10, {{{1, 1, 8, 8}, {2, 2, 9, 7}, 0, 0, 0.5f}, cross}});
    // In the warp pass the first pair's squared length is 13^2 + 2^2 = 173, so at distance 1 its
    // weight is about 173^40, above 10^89 and past a float's range. The second pair's weight is at
    // most about (1.29 / 100)^60, below 10^-113, which a float can only hold as 0.
    cs.push_back({"large B: weights overflow and vanish",
                  16,
                  12,
                  {{{1, 1, 14, 3}, {2, 0, 13, 4}, 0.001f, 40, 2},
                   {{3, 11, 12, 2}, {4, 10, 12, 1}, 100, 60, 0.1f},
                   {{0, 6, 15, 6}, {1, 6, 14, 5}, 0.5f, 300, 5}}});
    // P = 0 makes the length power 1, so the only weight is at most (1 / 1e30)^50 = 10^-1500,
    // which is 0 even in a double. The sum of weights is then 0 and must not be divided by.
    cs.push_back({"weights sum to 0", 8, 6, {{{1, 1, 6, 4}, {1, 2, 6, 5}, 1e30f, 50, 0}}});
    // With A = -3 the divisor A + distance is 0 at distance 3 and negative closer in, so infinite
    // and negative weights both occur.
    cs.push_back({"negative P and A", 12, 9, {{{1, 1, 9, 6}, {2, 0, 10, 7}, -3, 1, -2}, cross}});
    // Xp moves three pixels per pixel beyond the ends, so eight neighbours'
    // distances spread wider than one window of the weight table.
    cs.push_back({"source three times the destination",
                  64,
                  48,
                  {{{20, 20, 28, 24}, {20, 20, 44, 32}, 1, 1.5f, 0.5f},
                   {{50, 40, 50, 30}, {50, 40, 50, 10}, 2, 1, 1}}});
    // At (2, 0) and (2, 1): on the negative side, on the perpendicular through
    // P (v = 0) and before P (u < 0), so the mapped x is -0 + -0 * perp.
    cs.push_back({"negative zero source beside the perpendicular",
                  6,
                  5,
                  {{{-0.0f, 1, -0.0f, 7}, {2.5f, 2, 2.5f, 6}, 1, 1, 1}}});
    // Sides of subnormal size, whose sign alone decides the perpendicular.
    cs.push_back({"subnormal line coefficients",
                  9,
                  6,
                  {{{0, 0, 6, 1.4e-45f}, {0, 0, 6, 2.8e-45f}, 1, 1, 1},
                   {{1e-44f, 2, 3e-39f, 5}, {0, 2, 1e-40f, 5}, 1, 1, 1}}});
    cs.push_back({"far pairs: distances beyond the table",
                  9,
                  7,
                  {{{-40000, -30000, -39000, -30500}, {-40010, -30000, -39000, -30400}, 1, 1, 1},
                   {{70000, 50000, 90000, 52000}, {70000, 50020, 90000, 52010}, 1, 0.5f, 0.5f},
                   diag}});
    // In the warp pass the destinations are one pixel long and the sources span 8000000 in x, so a
    // step of one pixel along the destination moves the mapped point a whole source length.
    cs.push_back({"tiny destination, long source: squares past 2^63",
                  9,
                  7,
                  {{{-4000000, 4000000, 4000000, -4000000}, {3, 3, 4, 3}, 1, 1, 1},
                   {{4000000, 4000000, -4000000, -4000000}, {1, 1, 1, 2}, 1, 0.5f, 0.5f}}});
    cs.push_back({"coordinates at the bound 2^22",
                  7,
                  5,
                  {{{4194304, -4194304, -4194304, 4194304},
                    {-4194304, -4194304, 4194304, 4194303},
                    1,
                    1,
                    1}}});
    // The divisors at their smallest (one pixel, sqrt 2) and largest: the
    // kernels' reciprocals must give the division's bits at both ends.
    cs.push_back({"extents of one pixel and the longest",
                  11,
                  8,
                  {{{3, 3, 4, 3}, {2, 5, 2, 4}, 1, 1, 1},
                   {{6, 2, 7, 3}, {5, 5, 6.9f, 6.9f}, 0.5f, 1.5f, 0.5f},
                   {{-4194304, -4194304, 4194304, 4194304}, {1, 1, 2, 6}, 1, 1, 1},
                   {{0, 4, 1, 4}, {4194304, -4194304, -4194304, 4194303}, 1, 0.7f, 0.2f}}});
    // Points 4086 to 4100 pixels from the end point Q: the squared distances
    // straddle 2^24, where the kernels' root moves from float to double.
    cs.push_back({"end-point distances around 4096",
                  15,
                  9,
                  {{{-4108, 2, -4090, 4}, {-4110, 3, -4091, 3}, 1, 1, 1},
                   {{-4096, -3, -4086, 0}, {-4097, -2, -4086, 0}, 2, 1, 1},
                   diag}});
    // 4194304 is 2^22 and still runs fast in the cases above; one more must select the fallback. A
    // single such coordinate decides for the whole plan, although diag alone would be fast. The
    // false at the end is what the point test compares with Fast().
    cs.push_back({"coordinates just past 2^22",
                  7,
                  5,
                  {{{4194305, 1, 2, 3}, {3, 1, 2, 3}, 1, 1, 1}, diag},
                  false});
    cs.push_back(
        {"NaN coordinates", 8, 6, {{{kNaN, 1, 5, 5}, {1, 1, 5, 5}, 1, 1, 1}, diag}, false});
    cs.push_back({"infinite coordinates",
                  8,
                  6,
                  {{{1, 1, kInf, 5}, {1, 1, 5, -kInf}, 1, 1, 1}, cross},
                  false});
    // 3e9 is past 2147483647, the largest std::int32_t, so the whole-numbered extents have to be
    // clamped.
    cs.push_back({"huge coordinates",
                  8,
                  6,
                  {{{3e9f, -2e9f, 1, 1}, {-3e38f, 2e38f, 3e38f, 1}, 1, 1, 1}, diag},
                  false});
    cs.push_back(RandomCase(1, 33, 21, 6, false));
    cs.push_back(RandomCase(2, 40, 31, 12, true));
    cs.push_back(RandomCase(3, 17, 29, 28, true));
    cs.push_back(RandomCase(4, 64, 48, 9, false));
    // More pairs than the vector kernels keep broadcast for a row.
    cs.push_back(RandomCase(5, 19, 11, 300, true));
    return cs;
}

// Reference and fast projects are both filled here, so the pair at a given place in one list is
// the same table entry in the other, which the comparison of leftovers relies on.
void AddPairs(Project& p, const Case& c) {
    // Pushed in reverse, so the list runs in the order of the table.
    for (auto it = c.pairs.rbegin(); it != c.pairs.rend(); ++it) {
        RadaVektoru* r = PushPair(p.Pairs, vektor({it->s[0], it->s[1]}, {it->s[2], it->s[3]}),
                                  vektor({it->e[0], it->e[1]}, {it->e[2], it->e[3]}));
        r->ParamA = it->A;
        r->ParamB = it->B;
        r->ParamP = it->P;
    }
}

// Images of any size (not only widths of four pixels), filled with noise.
void LoadImages(Project& p, const Case& c) {
    // The fixed seed gives the same bytes for the same size on each call. Both images draw from
    // one generator, so the end image differs from the start image and mixing them up would show.
    std::mt19937 g(7);
    auto image = [&] {
        auto m = std::make_unique<MemoryStream>(MakeBmp(c.w, c.h));
        // Starts behind the header, which must stay as MakeBmp wrote it for the file to remain
        // readable.
        for (std::size_t i = kBmpHeaderSize; i < m->Size(); ++i)
            m->Data()[i] = static_cast<std::uint8_t>(g());
        return m;
    };
    p.StartBmp = image();
    p.EndBmp = image();
    p.ImgWidth = c.w;
    p.ImgHeight = c.h;
}

// Used as the suffix of the parameterized test names, so the results must differ between the
// listed kernels and contain only letters, digits and underscores. Any value other than the two
// vector kernels reads as portable.
const char* Name(Isa isa) {
    return isa == Isa::Avx512 ? "avx512" : isa == Isa::Avx2 ? "avx2" : "portable";
}

// The kernel tests run once per kernel and say so when a kernel cannot run
// here, rather than quietly testing less.
class Kernel : public testing::TestWithParam<Isa> {
protected:
    void SetUp() override {
        const char* what = GetParam() == Isa::Avx512 ? "AVX-512" : "AVX2";
        // GTEST_SKIP returns from SetUp, and the test body then does not run. The build is asked
        // first, so the message tells a kernel that was not compiled from one the CPU lacks.
        if (!IsaBuilt(GetParam())) GTEST_SKIP() << "this build has no " << what << " kernel";
        if (!IsaAvailable(GetParam())) GTEST_SKIP() << "this CPU has no " << what;
    }
    void TearDown() override {
        // dir_ is still empty when the test was skipped or wrote no files, and then there is
        // nothing to remove.
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // A fresh folder for frame files.
    const std::string& Dir() {
        // Created on the first call; later calls in the same test return the same folder.
        if (dir_.empty()) dir_ = test::TempDir();
        return dir_;
    }

private:
    std::string dir_;
};

INSTANTIATE_TEST_SUITE_P(Kernels, Kernel, testing::Values(Isa::Portable, Isa::Avx2, Isa::Avx512),
                         [](const testing::TestParamInfo<Isa>& param) {
                             return std::string(Name(param.param));
                         });

// Any NaN equals any other, whatever its payload. Everything else is compared by bits, so 0 and -0
// differ although == calls them equal; the negative zero case depends on that.
bool SameBits(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything a run leaves in the pairs and the project's scratch points.
struct Leftovers {
    std::vector<std::int32_t> perps;
    std::vector<float> lengthP;
    souradnice cur, sum;
};

Leftovers LeftoversOf(const Project& p) {
    Leftovers l;
    for (const RadaVektoru* r = p.Pairs; r != nullptr; r = r->Next) {
        // Each pair adds four numbers: start x and y, then end x and y. An index i in a failed
        // comparison therefore belongs to pair i / 4.
        for (const vektor* v : {&r->StartVec, &r->EndVec}) {
            l.perps.push_back(v->PerpX);
            l.perps.push_back(v->PerpY);
        }
        l.lengthP.push_back(r->LengthP);
    }
    l.cur = p.CurPoint;
    l.sum = p.SumPoint;
    return l;
}

void ExpectSameLeftovers(const Leftovers& a, const Leftovers& b, const std::string& what) {
    EXPECT_EQ(a.perps, b.perps) << what;
    // Guards the indexing below. An ASSERT in a helper leaves only the helper, so the calling test
    // goes on with its next run.
    ASSERT_EQ(a.lengthP.size(), b.lengthP.size()) << what;
    for (std::size_t i = 0; i < a.lengthP.size(); ++i)
        EXPECT_TRUE(SameBits(a.lengthP[i], b.lengthP[i])) << what << " LengthP " << i;
    EXPECT_TRUE(SameBits(a.cur.x, b.cur.x) && SameBits(a.cur.y, b.cur.y)) << what;
    EXPECT_TRUE(SameBits(a.sum.x, b.sum.x) && SameBits(a.sum.y, b.sum.y)) << what;
}

// The interpolated vektors of a frame at t, as the morph builds them.
Vektory* FrameVectors(RadaVektoru* pairs, float t) {
    const float s = 1.0f - t;
    // The product of two floats is exact in a double, so rounding happens only in the sum and in
    // the conversion back. Working in float throughout could change the last bit.
    auto lerp = [&](float a, float b) { return float(double{s} * a + double{t} * b); };
    Vektory* head = nullptr;
    // Appending through the tail pointer keeps the order of the pairs, so the nth Vektory belongs
    // to the nth pair. The caller owns the list and frees it with FreeVektoryList.
    Vektory** tail = &head;
    for (RadaVektoru* r = pairs; r != nullptr; r = r->Next) {
        const vektor& a = r->StartVec;
        const vektor& b = r->EndVec;
        *tail = new Vektory(vektor({lerp(a.P.x, b.P.x), lerp(a.P.y, b.P.y)},
                                   {lerp(a.Q.x, b.Q.x), lerp(a.Q.y, b.Q.y)}));
        tail = &(*tail)->Next;
    }
    return head;
}

// Every point of every pass, bit for bit, against WarpPoint.
TEST_P(Kernel, EveryPointOfEveryPassEqualsWarpPoint) {
    const Isa isa = GetParam();
    for (const Case& c : Cases()) {
        Project p;
        AddPairs(p, c);
        Vektory* frames = FrameVectors(p.Pairs, 0.3f);
        for (const Pass pass : {Pass::Warp, Pass::MorphMap, Pass::MorphFrame}) {
            // LengthP depends on the pass: Warp and MorphFrame raise the start's length to P,
            // MorphMap the end's. A start of length 5 and an end of length 9 with P = 2 give 25
            // and 81. It must be set again for each pass before the points are computed.
            PrepareLengthP(p.Pairs, pass);
            const WeightTable weights(p.Pairs, c.w, c.h);
            Vektory* fv = pass == Pass::MorphFrame ? frames : nullptr;
            const PassPlan plan(p.Pairs, pass, fv, weights, c.w, c.h, isa);
            const std::string what = c.name + " pass " + std::to_string(int(pass));
            EXPECT_EQ(plan.Fast(), c.fast) << what;
            EXPECT_EQ(plan.Kernel(), isa) << what;
            auto scratch = plan.MakeScratch();
            // MapRow gets a buffer of RowStride() points rather than of the image width; only the
            // first w of them are compared.
            std::vector<souradnice> row(plan.RowStride());
            for (std::int32_t y = 0; y < c.h; ++y) {
                plan.MapRow(y, *scratch, row.data());
                for (std::int32_t x = 0; x < c.w; ++x) {
                    const souradnice ref =
                        WarpPoint(p.Pairs, pass, souradnice(float(x), float(y)), fv);
                    ASSERT_TRUE(SameBits(row[x].x, ref.x) && SameBits(row[x].y, ref.y))
                        << what << " at " << x << ", " << y << ": " << row[x].x << ", " << row[x].y
                        << " instead of " << ref.x << ", " << ref.y;
                }
            }
        }
        FreeVektoryList(frames);
    }
}

TEST_P(Kernel, WarpHasTheReferencesImageProgressAndLeftovers) {
    const Isa isa = GetParam();
    for (const Case& c : Cases()) {
        Project ref;
        LoadImages(ref, c);
        AddPairs(ref, c);
        std::vector<int> refProgress;
        RunWarpReference(ref, [&](int percent) { refProgress.push_back(percent); });
        const Leftovers refLeft = LeftoversOf(ref);
        // Seven threads are more than some images have rows, such as the one-row case, so idle
        // workers are covered too.
        for (const int threads : {1, 2, 3, 7}) {
            const std::string what = c.name + " threads " + std::to_string(threads);
            Project p;
            LoadImages(p, c);
            AddPairs(p, c);
            std::vector<int> progress;
            const auto caller = std::this_thread::get_id();
            RunWarp(
                p,
                [&](int percent) {
                    // Reports must arrive on the thread that called RunWarp, which is also why the
                    // plain vector below needs no lock.
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    progress.push_back(percent);
                },
                EngineOptions{threads, isa});
            ASSERT_EQ(p.EndBmp->Vector(), ref.EndBmp->Vector()) << what;
            EXPECT_EQ(progress, refProgress) << what;
            ExpectSameLeftovers(LeftoversOf(p), refLeft, what);
        }
    }
}

class FastMorph : public testing::Test {
protected:
    void SetUp() override { dir = test::TempDir(); }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

TEST_P(Kernel, MorphHasTheReferencesFramesCallbacksAndLeftovers) {
    const Isa isa = GetParam();
    const std::string dir = Dir();
    struct Run {
        std::vector<std::vector<std::uint8_t>> shown;  // shown frames, in order
        std::vector<int> shownK;
        std::vector<int> progress;
        std::vector<std::vector<std::uint8_t>> files;
        Leftovers left;
    };
    // Runs either engine on a project of its own and gathers the results in the same way, so a
    // difference can only come from the engine. The options are ignored for the reference.
    auto run = [&](const Case& c, std::int32_t N, const std::string& prefix, bool reference,
                   EngineOptions options) {
        Project p;
        LoadImages(p, c);
        AddPairs(p, c);
        Run r;
        const auto caller = std::this_thread::get_id();
        MorphCallbacks cb;
        cb.progress = [&](int percent) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            r.progress.push_back(percent);
        };
        cb.showFrame = [&](const MemoryStream& frame, int k) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            // The bytes are copied during the callback, because the engine computes its frames
            // inside one frame file and the next frame would overwrite them.
            r.shown.emplace_back(frame.Data(), frame.Data() + frame.Size());
            r.shownK.push_back(k);
        };
        if (reference)
            RunMorphReference(p, N, prefix, cb);
        else
            RunMorph(p, N, prefix, cb, options);
        // The files are read back before returning, since the next thread count writes to the same
        // names.
        for (std::int32_t k = 1; k <= N; ++k)
            r.files.push_back(test::ReadFile(FrameFileName(prefix, k)));
        r.left = LeftoversOf(p);
        return r;
    };
    const std::vector<Case> cases = Cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Cycles through 1, 2 and 3 frames by index: case 0 gets 1, case 4 gets 2, case 5 gets 3.
        const std::int32_t N = i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 3;
        const Run ref = run(c, N, dir + "/ref", true, {});
        for (const int threads : {1, 2, 5}) {
            const std::string what = c.name + " threads " + std::to_string(threads);
            const Run got = run(c, N, dir + "/fast", false, EngineOptions{threads, isa});
            ASSERT_EQ(got.files, ref.files) << what;
            EXPECT_EQ(got.shown, ref.shown) << what;
            EXPECT_EQ(got.shownK, ref.shownK) << what;
            EXPECT_EQ(got.progress, ref.progress) << what;
            ExpectSameLeftovers(got.left, ref.left, what);
        }
    }
}

// The frames are computed inside one frame file that keeps its header: where
// the end header puts the pixels over the header, at the start buffer's end
// (the file grows) or before bytes the start buffer holds beyond its pixels,
// every file and every shown frame is the reference's.
TEST_F(FastMorph, FrameFilesWithAnyPixelOffsetAreTheReferences) {
    const Case c = Cases()[0];
    struct Layout {
        std::uint32_t offset;
        std::size_t extra;  // bytes after the start buffer's pixels
    };
    const std::size_t size = kBmpHeaderSize + 3 * static_cast<std::size_t>(c.w * c.h);
    for (const Layout l : {Layout{20, 0}, Layout{0, 0}, Layout{static_cast<std::uint32_t>(size), 0},
                           Layout{54, 17}, Layout{60, 17}}) {
        const std::string what =
            "offset " + std::to_string(l.offset) + " extra " + std::to_string(l.extra);
        auto run = [&](bool reference, const std::string& prefix) {
            Project p;
            LoadImages(p, c);
            AddPairs(p, c);
            p.StartBmp->SetSize(p.StartBmp->Size() + l.extra);
            // Byte 10 of a BMP header holds the offset of the pixels. Only the end image is
            // changed, because its header is the one that places the pixels in the frames.
            p.EndBmp->WriteUInt32At(10, l.offset);
            std::vector<std::vector<std::uint8_t>> out;
            MorphCallbacks cb;
            cb.showFrame = [&](const MemoryStream& frame, int) {
                out.emplace_back(frame.Data(), frame.Data() + frame.Size());
            };
            if (reference)
                RunMorphReference(p, 2, prefix, cb);
            else
                RunMorph(p, 2, prefix, cb, EngineOptions{2, Isa::Best});
            for (std::int32_t k = 1; k <= 2; ++k)
                out.push_back(test::ReadFile(FrameFileName(prefix, k)));
            return out;
        };
        const auto ref = run(true, dir + "/ref");
        // Two shown frames followed by two files. The check also guards ref[0], the first shown
        // frame. For a 12 x 9 image with the offset at size and no extra bytes, that frame must be
        // size + 324 bytes long.
        ASSERT_EQ(ref.size(), 4u);
        EXPECT_EQ(ref[0].size(), std::max(size + l.extra, l.offset + size - kBmpHeaderSize))
            << what;
        EXPECT_EQ(run(false, dir + "/fast"), ref) << what;
    }
}

// Frames are saved while the next one is computed; a save that fails must
// still end the run where the reference ends it, with nothing reported past it.
TEST_F(FastMorph, AFailedSaveStopsTheRunWhereTheReferenceStops) {
    struct Run {
        // Both kinds of event share one list, so a frame shown too early or too late relative to a
        // progress report is noticed as well.
        std::vector<std::string> events;  // progress and shown frames, in order
        std::string error;
        std::vector<std::vector<std::uint8_t>> files;
    };
    auto run = [&](const Case& c, const std::string& prefix, bool reference, int threads) {
        fs::create_directories(fs::path(prefix).parent_path());
        // A folder with the name of frame 3 makes opening that file for writing fail. The name is
        // put together by hand and must match what FrameFileName gives for 3.
        fs::create_directory(prefix + "3.bmp");  // frame 3 cannot be written
        Project p;
        LoadImages(p, c);
        AddPairs(p, c);
        Run r;
        MorphCallbacks cb;
        cb.progress = [&](int percent) { r.events.push_back("p" + std::to_string(percent)); };
        cb.showFrame = [&](const MemoryStream&, int k) {
            r.events.push_back("frame " + std::to_string(k));
        };
        try {
            if (reference)
                RunMorphReference(p, 5, prefix, cb);
            else
                RunMorph(p, 5, prefix, cb, EngineOptions{threads, Isa::Best});
        } catch (const Error& e) {
            r.error = e.what();
        }
        // Only frames 1 and 2 can be read back, as the name of frame 3 is taken by the folder.
        for (std::int32_t k = 1; k <= 2; ++k)
            r.files.push_back(test::ReadFile(FrameFileName(prefix, k)));
        // The message names the path, which differs between the runs, so the prefix is replaced
        // before comparing. It must occur in the message: if there was no error, find gives npos
        // and replace throws, which fails the test.
        r.error.replace(r.error.find(prefix), prefix.size(), "<prefix>");
        // Frame 4 may already be in work when the save of frame 3 fails, but it must not reach the
        // disk.
        EXPECT_FALSE(fs::exists(FrameFileName(prefix, 4)));
        return r;
    };
    for (const Case& c : {Cases()[0], RandomCase(5, 160, 120, 20, true)}) {
        const Run ref = run(c, dir + "/ref/f", true, 1);
        EXPECT_NE(ref.error, "");
        for (const int threads : {1, 2}) {
            const std::string what = c.name + " threads " + std::to_string(threads);
            // Each thread count has its own folder, so files from an earlier run can neither pass
            // for this run's frames nor upset the check for frame 4.
            const Run got = run(c, dir + "/fast" + std::to_string(threads) + "/f", false, threads);
            EXPECT_EQ(got.error, ref.error) << what;
            EXPECT_EQ(got.events, ref.events) << what;
            EXPECT_EQ(got.files, ref.files) << what;
        }
    }
}

TEST(ForEachRow, EveryRowOnceAndProgressInRowOrderOnTheCallingThread) {
    for (const std::int32_t height : {1, 2, 5, 201})
        for (const int threads : {1, 2, 4, 300}) {
            // Workers count from several threads at once, hence the atomics; one counter per row
            // shows a skipped row as well as a repeated one.
            std::vector<std::atomic<int>> seen(static_cast<std::size_t>(height));
            std::vector<int> progress;
            const auto caller = std::this_thread::get_id();
            ForEachRow(
                height, threads,
                [&](std::int32_t y, int worker) {
                    EXPECT_GE(worker, 0);
                    // Worker numbers stay below the smaller of threads and height, so 300 threads
                    // on 5 rows use at most 0 to 4. Callers can size per-worker storage by that.
                    EXPECT_LT(worker, std::max(1, std::min(threads, int(height))));
                    // Rows finishing out of order must not reorder the reports.
                    if (y % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
                    ++seen[static_cast<std::size_t>(y)];
                },
                [&](int percent) {
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    progress.push_back(percent);
                });
            std::vector<int> expect;
            for (std::int32_t y = 0; y < height; ++y) {
                EXPECT_EQ(seen[static_cast<std::size_t>(y)], 1) << height << " " << threads;
                // One report is due for each row, even where neighbouring rows give the same
                // percentage.
                expect.push_back(RowPercent(y, height));
            }
            EXPECT_EQ(progress, expect) << height << " " << threads;
        }
}

TEST(ForEachRow, AnExceptionStopsThePassAndComesBack) {
    for (const int threads : {1, 2, 3}) {
        std::atomic<int> rows{0};
        EXPECT_THROW(ForEachRow(1000, threads,
                                [&](std::int32_t y, int) {
                                    ++rows;
                                    if (y == 10) throw std::runtime_error("row");
                                    // Unwinding takes a while; rows that cost
                                    // nothing would let another worker finish
                                    // the whole pass before the stop is seen.
                                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                                },
                                {}),
                     std::runtime_error);
        // Row 10 throws early, so reaching all 1000 rows would mean the other workers were not
        // stopped.
        EXPECT_LT(rows.load(), 1000);
        int reports = 0;
        EXPECT_THROW(ForEachRow(
                         1000, threads, [](std::int32_t, int) {},
                         [&](int) {
                             // The throw now comes from the progress callback on the calling
                             // thread. It must come back the same way, and the count of exactly 5
                             // below shows that no report follows it.
                             if (++reports == 5) throw std::runtime_error("progress");
                         }),
                     std::runtime_error);
        EXPECT_EQ(reports, 5);
    }
}

}  // namespace
