/*
 * Tests the four commands that turn or mirror a project: both images, their sizes and the vector
 * pairs have to move together. The pictures carry their own coordinates in the colour bytes, so
 * after a command a pixel tells where it came from and can be compared with a formula. Points are
 * checked apart from pixels, because a quarter turn drops the fraction of one coordinate. The
 * remaining tests cover undoing, saving a turned image, projects that must stay unchanged, and
 * extreme coordinates.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "model/bmpimage.h"
#include "model/error.h"
#include "model/project.h"
#include "model/transform.h"
#include "tests/support/testutil.h"

using namespace zeltra;

namespace {

// Start image: the coordinate picture (B = x, G = y of the pixel's origin).
// End image: the same with every pixel byte inverted, so the two buffers are
// told apart and both are checked.
void loadImages(Project& p, std::int32_t w, std::int32_t h) {
    p.SetStartImage(MemoryStream(test::CoordinateBmp(w, h)));
    std::vector<std::uint8_t> end = test::CoordinateBmp(w, h);
    for (std::size_t i = kBmpHeaderSize; i < end.size(); ++i)
        end[i] = static_cast<std::uint8_t>(255 - end[i]);
    p.SetEndImage(MemoryStream(std::move(end)), "end.bmp");
}

// Where the pixel now at (x, y) came from, read from its blue and green bytes.
std::pair<int, int> origin(const MemoryStream& m, const Project& p, int x, int y, bool end) {
    // Uses the project's present size, so it finds the pixel after a turn too. A byte holds
    // coordinates up to 255, so the pictures in these tests must not be larger than 256 in either
    // direction.
    const std::uint8_t* px = m.Data() + PixelOffset(x, y, p.ImgWidth, p.ImgHeight);
    return end ? std::pair<int, int>{255 - px[0], 255 - px[1]} : std::pair<int, int>{px[0], px[1]};
}

// Bits instead of floats, so that a 0 turned into -0 would count as a change.
std::vector<std::uint32_t> pointBits(const RadaVektoru& r) {
    std::vector<std::uint32_t> out;
    for (float f : {r.StartVec.P.x, r.StartVec.P.y, r.StartVec.Q.x, r.StartVec.Q.y, r.EndVec.P.x,
                    r.EndVec.P.y, r.EndVec.Q.x, r.EndVec.Q.y})
        out.push_back(std::bit_cast<std::uint32_t>(f));
    return out;
}

// Builds a second vektor from the same two points and compares the derived fields exactly. A field
// left over from before the command, or changed by a warp, differs from the fresh one.
void expectFreshGeometry(const vektor& v) {
    const vektor fresh(v.P, v.Q);
    EXPECT_EQ(v.LineA, fresh.LineA);
    EXPECT_EQ(v.LineB, fresh.LineB);
    EXPECT_EQ(v.LineC, fresh.LineC);
    EXPECT_EQ(v.Dx, fresh.Dx);
    EXPECT_EQ(v.Dy, fresh.Dy);
    EXPECT_EQ(v.PerpX, fresh.PerpX);
    EXPECT_EQ(v.PerpY, fresh.PerpY);
    EXPECT_EQ(v.Length, fresh.Length);
    EXPECT_EQ(v.LengthSq, fresh.LengthSq);
}

using Command = void (*)(Project&);
using Source = std::pair<int, int> (*)(int X, int Y);  // old pixel of new (X, Y), 100 x 80

struct PixelExample {
    int newX, newY, oldX, oldY;
};

// The source formula runs backwards, from the new pixel to the old one, so it can be asked once
// for each pixel of the result. The corners are written out as numbers to check the formula itself
// as well as the command.
struct Case {
    const char* name;
    Command command;
    std::int32_t newW, newH;
    Source source;
    std::vector<PixelExample> corners;
    // Images of the points (10.5, 20.25), (30.5, 0), (-2.75, 5), (100, 80).
    std::array<souradnice, 4> points;
};

TEST(Transform, PixelsPointsAndSizesFollowTheTable) {
    const Case cases[] = {
        {"clockwise",
         RotateClockwise,
         80,
         100,
         [](int X, int Y) {
             // New (79, 0) shows old (0, 79 - 79) = (0, 0). Points use the full height instead of
             // height - 1, and x loses its fraction: (10.5, 20.25) goes to (80 - 20.25, 10), and x
             // = -2.75 becomes -2, cut towards zero.
             return std::pair<int, int>{Y, 80 - 1 - X};
         },
         {{79, 0, 0, 0}, {0, 0, 0, 79}},
         {{{59.75f, 10}, {80, 30}, {75, -2}, {0, 100}}}},
        {"counter-clockwise",
         RotateCounterClockwise,
         80,
         100,
         [](int X, int Y) {
             // New (0, 99) shows old (99 - 99, 0) = (0, 0). A point goes to (y, 100 - trunc(x)),
             // so (-2.75, 5) becomes (5, 102).
             return std::pair<int, int>{100 - 1 - Y, X};
         },
         {{0, 99, 0, 0}},
         {{{20.25f, 90}, {0, 70}, {5, 102}, {80, 0}}}},
        {"horizontal",
         FlipHorizontally,
         100,
         80,
         [](int X, int Y) {
             // Mirroring keeps fractions: x = 10.5 becomes 100 - 10.5 = 89.5, and a point outside
             // the image stays outside, -2.75 becoming 102.75.
             return std::pair<int, int>{100 - 1 - X, Y};
         },
         {{99, 0, 0, 0}},
         {{{89.5f, 20.25f}, {69.5f, 0}, {102.75f, 5}, {0, 80}}}},
        {"vertical",
         FlipVertically,
         100,
         80,
         [](int X, int Y) {
             return std::pair<int, int>{X, 80 - 1 - Y};
         },
         {{0, 79, 0, 0}},
         {{{10.5f, 59.75f}, {30.5f, 80}, {-2.75f, 75}, {100, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        loadImages(p, 100, 80);
        // The commands change the pair in place, so r can still be read after the command has run.
        RadaVektoru* r =
            PushPair(p.Pairs, vektor({10.5f, 20.25f}, {30.5f, 0}), vektor({-2.75f, 5}, {100, 80}));
        // Working values a warp leaves behind must not survive the command.
        r->LengthP = 12345.0f;
        r->StartVec.PerpX = 777;
        const std::vector<std::uint8_t> startBefore = p.StartBmp->Vector();
        const std::vector<std::uint8_t> endBefore = p.EndBmp->Vector();

        c.command(p);

        EXPECT_EQ(p.ImgWidth, c.newW);
        EXPECT_EQ(p.ImgHeight, c.newH);
        for (const auto* m : {p.StartBmp.get(), p.EndBmp.get()}) {
            const std::vector<std::uint8_t>& before =
                m == p.StartBmp.get() ? startBefore : endBefore;
            // The size is the same after a turn: 80 rows of 300 bytes and 100 rows of 240 bytes
            // are both 24000. It must hold before the header bytes are compared.
            ASSERT_EQ(m->Size(), before.size());
            EXPECT_EQ(m->ReadInt32At(kOffWidth), c.newW);
            EXPECT_EQ(m->ReadInt32At(kOffHeight), c.newH);
            // Every other header byte is kept.
            EXPECT_EQ(0, std::memcmp(m->Data(), before.data(), kOffWidth));
            // Width and height take bytes 18 to 25, so the comparison resumes at 26.
            EXPECT_EQ(0, std::memcmp(m->Data() + 26, before.data() + 26, kBmpHeaderSize - 26));
        }
        for (const PixelExample& e : c.corners) {
            EXPECT_EQ(origin(*p.StartBmp, p, e.newX, e.newY, false),
                      (std::pair<int, int>{e.oldX, e.oldY}));
            EXPECT_EQ(origin(*p.EndBmp, p, e.newX, e.newY, true),
                      (std::pair<int, int>{e.oldX, e.oldY}));
        }
        // Wrong pixels are counted, so a broken command gives one failure instead of up to 8000.
        // The red byte is 7 * x + y cut to 8 bits: old (99, 79) gives 772, stored as 4.
        int wrong = 0;
        for (int Y = 0; Y < c.newH; ++Y)
            for (int X = 0; X < c.newW; ++X) {
                const auto want = c.source(X, Y);
                // The red byte too: whole pixels move, no colour changes.
                const std::uint8_t* s = p.StartBmp->Data() + PixelOffset(X, Y, c.newW, c.newH);
                if (origin(*p.StartBmp, p, X, Y, false) != want ||
                    origin(*p.EndBmp, p, X, Y, true) != want ||
                    s[2] != static_cast<std::uint8_t>(7 * want.first + want.second))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);

        EXPECT_EQ(r->StartVec.P, c.points[0]);
        EXPECT_EQ(r->StartVec.Q, c.points[1]);
        EXPECT_EQ(r->EndVec.P, c.points[2]);
        EXPECT_EQ(r->EndVec.Q, c.points[3]);
        expectFreshGeometry(r->StartVec);
        expectFreshGeometry(r->EndVec);
        // The 12345 set above must be gone: LengthP follows the length of the start vector.
        EXPECT_EQ(r->LengthP, r->StartVec.Length);
    }
}

TEST(Transform, OppositeCommandsGiveTheImagesBackExactly) {
    struct Round {
        const char* name;
        std::vector<Command> commands;
    };
    const Round rounds[] = {
        {"cw then ccw", {RotateClockwise, RotateCounterClockwise}},
        {"ccw then cw", {RotateCounterClockwise, RotateClockwise}},
        {"four cw", {RotateClockwise, RotateClockwise, RotateClockwise, RotateClockwise}},
        {"four ccw",
         {RotateCounterClockwise, RotateCounterClockwise, RotateCounterClockwise,
          RotateCounterClockwise}},
        {"horizontal twice", {FlipHorizontally, FlipHorizontally}},
        {"vertical twice", {FlipVertically, FlipVertically}},
    };
    // 5 wide is widened to 8 (with bytes after the rows); 5 high makes the
    // rotated rows 15 bytes, not a multiple of 4.
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        Project p;
        loadImages(p, 5, 5);
        ASSERT_EQ(p.ImgWidth, 8);
        // Whole coordinates, because a quarter turn would cut fractions off and the points could
        // not come back bit for bit.
        PushPair(p.Pairs, vektor({1, 2}, {7, 0}), vektor({0, 5}, {3, 4}));
        const std::vector<std::uint8_t> start = p.StartBmp->Vector();
        const std::vector<std::uint8_t> end = p.EndBmp->Vector();
        const std::vector<std::uint32_t> points = pointBits(*p.Pairs);
        for (Command c : round.commands) c(p);
        // Compares the whole buffer, so the header and the bytes after the rows have to come back
        // as well, not just the pixels.
        EXPECT_EQ(p.StartBmp->Vector(), start);
        EXPECT_EQ(p.EndBmp->Vector(), end);
        EXPECT_EQ(p.ImgWidth, 8);
        EXPECT_EQ(p.ImgHeight, 5);
        EXPECT_EQ(pointBits(*p.Pairs), points);
    }
}

TEST(Transform, FractionsAreLostAlongFourClockwiseTurns) {
    Project p;
    loadImages(p, 100, 80);
    PushPair(p.Pairs, vektor({10.5f, 20.25f}, {0, 0}), vektor());
    // Each turn gives (H - y, trunc(x)) with H the height before it, 80 and 100 in turn: (80 -
    // 20.25, 10), (100 - 10, 59), (80 - 59, 90), (100 - 90, 21). After the full circle (10.5,
    // 20.25) has become (10, 21).
    const souradnice path[] = {{59.75f, 10}, {90, 59}, {21, 90}, {10, 21}};
    for (const souradnice& want : path) {
        RotateClockwise(p);
        EXPECT_EQ(p.Pairs->StartVec.P, want);
    }
    // Counter-clockwise: W - trunc(x), with W the width before the turn.
    RotateCounterClockwise(p);
    // The four turns have brought the width back to 100, so (10, 21) goes to (21, 100 - 10).
    EXPECT_EQ(p.Pairs->StartVec.P, (souradnice{21, 90}));
}

TEST(Transform, RotatedOddHeightIsSavedWithPaddedRows) {
    Project p;
    loadImages(p, 100, 50);
    const std::size_t size = p.StartBmp->Size();
    RotateClockwise(p);
    ASSERT_EQ(p.ImgWidth, 50);
    ASSERT_EQ(p.ImgHeight, 100);
    // 50 rows of 300 bytes and 100 rows of 150 bytes both take 15000, so the turn needs no other
    // buffer size.
    EXPECT_EQ(p.StartBmp->Size(), size);
    // In the buffer: rows of exactly 150 bytes, no fill.
    const std::uint8_t* last = p.StartBmp->Data() + kBmpHeaderSize + 150 * 99;  // top row
    EXPECT_EQ(last[0], 0);                                                      // (0, 0) <- (0, 49)
    EXPECT_EQ(last[1], 49);
    EXPECT_EQ(last[3 * 49], 0);  // (49, 0) <- (0, 0)
    EXPECT_EQ(last[3 * 49 + 1], 0);

    const std::vector<std::uint8_t> file = BmpFileBytes(*p.StartBmp, 50, 100);
    const BmpInspection info = InspectBmp(file);
    ASSERT_EQ(info.kind, BmpInspection::Canonical) << info.problem;
    EXPECT_EQ(info.width, 50);
    EXPECT_EQ(info.height, 100);
    // In the file the 150 bytes of a row are filled up to 152, which makes 54 + 15200 bytes.
    ASSERT_EQ(file.size(), kBmpHeaderSize + 152u * 100);
    int wrong = 0;
    // Rows are stored from the bottom up, so row Y is at 99 - Y. Its pixel X came from old (Y, 49
    // - X), which gives the expected blue and green bytes; the two fill bytes must be zero.
    for (int Y = 0; Y < 100; ++Y) {
        const std::uint8_t* row =
            file.data() + kBmpHeaderSize + 152 * static_cast<std::size_t>(99 - Y);
        for (int X = 0; X < 50; ++X)
            if (row[3 * X] != Y || row[3 * X + 1] != 49 - X) ++wrong;
        if (row[150] != 0 || row[151] != 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Transform, ProjectsThatCannotBeTurnedAreLeftAsTheyAre) {
    // No images: neither pairs nor sizes change.
    Project bare;
    PushPair(bare.Pairs, vektor({10.5f, 20.25f}, {3, 4}), vektor({1, 2}, {5, 6}));
    const std::vector<std::uint32_t> points = pointBits(*bare.Pairs);
    for (Command c : {RotateClockwise, RotateCounterClockwise, FlipHorizontally, FlipVertically})
        c(bare);
    EXPECT_EQ(pointBits(*bare.Pairs), points);
    EXPECT_EQ(bare.ImgWidth, 0);
    EXPECT_EQ(bare.ImgHeight, 0);
    EXPECT_EQ(bare.Mode, emNoImage);

    // An end buffer too short for the size: refused before either buffer or
    // any pair changes.
    Project broken;
    loadImages(broken, 8, 4);
    PushPair(broken.Pairs, vektor({1, 1}, {2, 2}), vektor());
    // An 8 x 4 image needs 54 + 4 * 24 = 150 bytes; 60 leaves six bytes of pixels. The start
    // buffer is intact, so turning it before looking at the end buffer would leave the two images
    // with different sizes.
    broken.EndBmp->SetSize(60);
    const std::vector<std::uint8_t> start = broken.StartBmp->Vector();
    EXPECT_THROW(RotateClockwise(broken), Error);
    EXPECT_EQ(broken.StartBmp->Vector(), start);
    EXPECT_EQ(broken.ImgWidth, 8);
    EXPECT_EQ(broken.Pairs->StartVec.P, (souradnice{1, 1}));
}

TEST(Transform, AbsurdPointsStayDefined) {
    // Values a foreign vector file may bring: the truncation clamps, NaN
    // gives 0, and W - trunc(x) is formed in 64 bits.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Project p;
    loadImages(p, 8, 4);
    PushPair(p.Pairs, vektor({1e30f, nan}, {-inf, 1e30f}), vektor({nan, nan}, {inf, -1e30f}));
    // Each point becomes (y, 8 - trunc(x)), so the huge x values are the ones that get truncated
    // here; y moves over to x as it is, NaN included.
    RotateCounterClockwise(p);  // W = 8
    EXPECT_EQ(p.Pairs->StartVec.P.y, static_cast<float>(8LL - 2147483647LL));
    // -inf clamps to -2147483648, and 8 + 2147483648 no longer fits into 32 bits.
    EXPECT_EQ(p.Pairs->StartVec.Q.y, static_cast<float>(8LL + 2147483648LL));
    EXPECT_EQ(p.Pairs->EndVec.P.y, 8.0f);
    RotateClockwise(p);  // H = 8: (8 - 8, trunc(NaN))
    EXPECT_EQ(p.Pairs->EndVec.P, (souradnice{0, 0}));
    FlipHorizontally(p);
    FlipVertically(p);
    // The clockwise turn has already truncated the NaN of the start vector to 0. This matters
    // because the comparison uses ==, which a NaN would fail even when the geometry is up to date.
    expectFreshGeometry(p.Pairs->StartVec);
}

}  // namespace
