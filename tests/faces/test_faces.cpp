// Pairs suggested from faces, on a small crop of a public-domain portrait
// and its mirror image. tests/faces/portrait.bmp is NASA's astronaut portrait
// as scikit-image ships it (astronaut.png, 512 x 512): the 160 x 160 square
// at (142, 46) scaled to 128 x 128; the face lies at about (29, 29)-(101, 101).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <thread>

#include "engine/pairlist.h"
#include "engine/pictureplacement.h"
#include "engine/sourcemap.h"
#include "faces/detectorchoice.h"
#include "faces/facealignment.h"
#include "faces/facepairs.h"
#include "model/bmpimage.h"
#include "tests/support/testutil.h"

namespace zeltra::faces {
namespace {

struct Picture {
    MemoryStream bmp;
    std::int32_t width = 0;
    std::int32_t height = 0;
    FacePicture view(const std::string& name) const { return {bmp, width, height, name}; }
};

Picture Portrait() {
    Picture p{MemoryStream(test::ReadFile(ZELTRA_TEST_PORTRAIT)), 0, 0};
    p.width = p.bmp.ReadInt32At(kOffWidth);
    p.height = p.bmp.ReadInt32At(kOffHeight);
    return p;
}

// Left and right swapped.
Picture Mirrored(const Picture& in) {
    Picture out{MakeBmp(in.width, in.height), in.width, in.height};
    for (std::int32_t y = 0; y < in.height; ++y)
        for (std::int32_t x = 0; x < in.width; ++x)
            std::copy_n(in.bmp.Data() + PixelOffset(in.width - 1 - x, y, in.width, in.height), 3,
                        out.bmp.Data() + PixelOffset(x, y, in.width, in.height));
    return out;
}

// Each pixel of `in` as a factor x factor block.
Picture Enlarged(const Picture& in, std::int32_t factor) {
    const std::int32_t w = in.width * factor, h = in.height * factor;
    Picture out{MakeBmp(w, h), w, h};
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            std::copy_n(in.bmp.Data() + PixelOffset(x / factor, y / factor, in.width, in.height), 3,
                        out.bmp.Data() + PixelOffset(x, y, w, h));
    return out;
}

// `in` turned by `degrees` and scaled by `scale` about its middle, read
// bilinearly, its edges extended: another face of another shape.
Picture Turned(const Picture& in, double degrees, double scale) {
    Picture out{MakeBmp(in.width, in.height), in.width, in.height};
    const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), sn = std::sin(a);
    const double cx = (in.width - 1) / 2.0, cy = (in.height - 1) / 2.0;
    const auto at = [&](std::int32_t x, std::int32_t y, int channel) {
        x = std::clamp(x, 0, in.width - 1), y = std::clamp(y, 0, in.height - 1);
        return static_cast<double>(in.bmp.Data()[PixelOffset(x, y, in.width, in.height) + channel]);
    };
    for (std::int32_t y = 0; y < in.height; ++y)
        for (std::int32_t x = 0; x < in.width; ++x) {
            const double sx = cx + (c * (x - cx) + sn * (y - cy)) / scale;
            const double sy = cy + (-sn * (x - cx) + c * (y - cy)) / scale;
            const auto x0 = static_cast<std::int32_t>(std::floor(sx));
            const auto y0 = static_cast<std::int32_t>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            for (int k = 0; k < 3; ++k)
                out.bmp.Data()[PixelOffset(x, y, in.width, in.height) + k] =
                    static_cast<std::uint8_t>(std::lround(
                        (at(x0, y0, k) * (1 - fx) + at(x0 + 1, y0, k) * fx) * (1 - fy) +
                        (at(x0, y0 + 1, k) * (1 - fx) + at(x0 + 1, y0 + 1, k) * fx) * fy));
        }
    return out;
}

Picture Grey(std::int32_t w, std::int32_t h) {
    Picture out{MakeBmp(w, h), w, h};
    std::fill(out.bmp.Data() + kBmpHeaderSize, out.bmp.Data() + out.bmp.Size(), 128);
    return out;
}

// `in` copied onto `canvas` with its top-left pixel at (x, y).
void Put(const Picture& in, Picture& canvas, std::int32_t x, std::int32_t y) {
    for (std::int32_t j = 0; j < in.height; ++j)
        for (std::int32_t i = 0; i < in.width; ++i)
            std::copy_n(in.bmp.Data() + PixelOffset(i, j, in.width, in.height), 3,
                        canvas.bmp.Data() + PixelOffset(x + i, y + j, canvas.width, canvas.height));
}

float Distance(souradnice a, souradnice b) { return std::hypot(a.x - b.x, a.y - b.y); }

souradnice Mean(const FaceLandmarks& face, int from, int to) {
    souradnice sum;
    for (int i = from; i <= to; ++i) {
        sum.x += face.points[static_cast<std::size_t>(i)].x;
        sum.y += face.points[static_cast<std::size_t>(i)].y;
    }
    const auto n = static_cast<float>(to - from + 1);
    return {sum.x / n, sum.y / n};
}

class FacePairsTest : public ::testing::Test {
protected:
    // Loading the model takes seconds; every test shares one.
    static void SetUpTestSuite() {
        if (!model_) model_ = std::make_unique<FaceModel>(DefaultFaceModelPath());
    }
    static const FaceModel& model() { return *model_; }
    static inline std::unique_ptr<FaceModel> model_;
};

// The landmarks' own lines: the outline and the features.
bool IsFaceLine(FaceRegion r) { return r == FaceRegion::Outline || r == FaceRegion::Face; }

void ExpectRegionParams(const PairValues& pair, FaceRegion region) {
    const PairParams params = RegionParams(region);
    EXPECT_EQ(pair.A, params.A);
    EXPECT_EQ(pair.B, params.B);
    EXPECT_EQ(pair.P, params.P);
}

TEST_F(FacePairsTest, PortraitAgainstItsMirrorImage) {
    const Picture start = Portrait();
    const Picture end = Mirrored(start);
    const FacePairSuggestion s =
        SuggestFacePairs(model(), start.view("portrait.bmp"), end.view("mirror.bmp"));
    ASSERT_GE(s.pairs.size(), 60u);
    ASSERT_EQ(s.regions.size(), s.pairs.size());

    // The face the test picture shows, not some other find.
    EXPECT_NEAR(s.start.box.left, 29, 8);
    EXPECT_NEAR(s.start.box.top, 29, 8);
    EXPECT_NEAR(s.start.box.right, 101, 8);
    EXPECT_NEAR(s.start.box.bottom, 101, 8);
    // Upright and the right way round: the eyes above the nose tip above the
    // mouth, the person's right eye on the left of the picture.
    EXPECT_LT(Mean(s.start, 36, 47).y, s.start.points[30].y);
    EXPECT_LT(s.start.points[30].y, Mean(s.start, 48, 67).y);
    EXPECT_LT(Mean(s.start, 36, 41).x + 10, Mean(s.start, 42, 47).x);

    // Every start line on the face: the detection box, widened by a fifth on
    // each side for the jaw line, which runs outside it.
    const FaceBox& box = s.start.box;
    const float mx = (box.right - box.left) / 5, my = (box.bottom - box.top) / 5;
    const FaceBox around{box.left - mx, box.top - my, box.right + mx, box.bottom + my};
    int faceLines = 0, borderLines = 0;
    for (std::size_t k = 0; k < s.pairs.size(); ++k) {
        const PairValues& pair = s.pairs[k];
        // (The border's P depends on how near the face comes to each side.)
        if (s.regions[k] != FaceRegion::Border) ExpectRegionParams(pair, s.regions[k]);
        EXPECT_GT(Distance(pair.start.P, pair.start.Q), 1.0f);
        if (IsFaceLine(s.regions[k])) {
            ++faceLines;
            EXPECT_TRUE(around.Contains(pair.start.P) && around.Contains(pair.start.Q))
                << pair.start.P.x << "," << pair.start.P.y << " " << pair.start.Q.x << ","
                << pair.start.Q.y;
        }
        if (s.regions[k] == FaceRegion::Border) ++borderLines;
    }
    // The face fills this small picture: no room for a head or neck line
    // away from the border.
    EXPECT_EQ(faceLines, kFaceLineCount);
    EXPECT_EQ(borderLines, 4 * kBorderLinesPerSide);

    // Each end line is a start line mirrored (the sides swap, so it is
    // another pair's, and a line may come out reversed), within a few pixels.
    const auto mirror = [&](souradnice p) {
        return souradnice{static_cast<float>(start.width - 1) - p.x, p.y};
    };
    for (std::size_t k = 0; k < s.pairs.size(); ++k) {
        const vektor& endLine = s.pairs[k].end;
        float nearest = 1e9f;
        for (const PairValues& other : s.pairs) {
            const souradnice p = mirror(other.start.P), q = mirror(other.start.Q);
            nearest = std::min({nearest, std::max(Distance(endLine.P, p), Distance(endLine.Q, q)),
                                std::max(Distance(endLine.P, q), Distance(endLine.Q, p))});
        }
        EXPECT_LE(nearest, 3.0f) << "pair " << k;
    }
}

// Between two faces of different shapes, the morph's maps hardly fold
// over: where a map folds, the frames show a sliver of a picture twice
// (a second pupil, a streak beside the jaw). Lines whose weight falls off
// too steeply with distance fold them between the features and beside the
// face (with the face lines' B at 4 instead of 3.25, the morph map here
// folds on 12 pixels instead of 3).
TEST_F(FacePairsTest, MapsBetweenTwoFacesHardlyFoldOver) {
    const Picture start = Portrait();
    const Picture end = Turned(Mirrored(start), 8, 1.15);
    const FacePairSuggestion s =
        SuggestFacePairs(model(), start.view("portrait.bmp"), end.view("other.bmp"));
    PairList pairs(s.pairs);
    const auto folds = [&](const SourceMap& map) {
        int n = 0;
        for (std::int32_t y = 0; y + 1 < map.height; ++y)
            for (std::int32_t x = 0; x + 1 < map.width; ++x) n += FoldsAt(map, x, y) ? 1 : 0;
        return n;
    };
    // Of 128 x 128 pixels.
    EXPECT_LE(folds(FrameSourceMap(pairs.Head(), start.width, start.height, 0.5f)), 1);
    EXPECT_LE(folds(MorphSourceMap(pairs.Head(), start.width, start.height)), 6);
}

TEST_F(FacePairsTest, SamePictureGivesEqualLinesAndProgressToTheEnd) {
    const Picture start = Portrait();
    std::vector<int> seen;
    const FacePairSuggestion s =
        SuggestFacePairs(model(), start.view("a.bmp"), start.view("b.bmp"),
                         [&seen](int percent) { seen.push_back(percent); });
    ASSERT_GE(s.pairs.size(), static_cast<std::size_t>(kFaceLineCount));
    for (std::size_t k = 0; k < s.pairs.size(); ++k) {
        const PairValues& pair = s.pairs[k];
        EXPECT_EQ(pair.start.P, pair.end.P);
        EXPECT_EQ(pair.start.Q, pair.end.Q);
        EXPECT_FLOAT_EQ(pair.LengthP, pair.start.Length);
        if (k >= static_cast<std::size_t>(kFaceLineCount)) continue;
        EXPECT_EQ(s.regions[k], k < kOutlineLineCount ? FaceRegion::Outline : FaceRegion::Face);
        const LandmarkLine line = kFaceLines[k];
        EXPECT_EQ(pair.start.P, s.start.points[static_cast<std::size_t>(line.from)]);
        EXPECT_EQ(pair.start.Q, s.start.points[static_cast<std::size_t>(line.to)]);
        EXPECT_FLOAT_EQ(pair.LengthP, pair.start.Length);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);

    // Added to a list in front of what it held, the first suggested pair
    // last.
    RadaVektoru* head = nullptr;
    PushPair(head, vektor({1, 2}, {3, 4}), vektor({5, 6}, {7, 8}));
    const auto count = static_cast<int>(s.pairs.size());
    EXPECT_EQ(AddSuggestedPairs(s.pairs, head), count);
    EXPECT_EQ(CountPairs(head), count + 1);
    EXPECT_EQ(head->StartVec.P, s.pairs.back().start.P);
    EXPECT_EQ(head->ParamA, RegionParams(FaceRegion::Border).A);
    EXPECT_EQ(head->ParamB, RegionParams(FaceRegion::Border).B);
    FreePairList(head);
}

TEST(FaceLinesTest, LineOnOnePixelGivesNoPair) {
    FaceLandmarks start, end;
    for (std::size_t i = 0; i < FaceLandmarks::kCount; ++i) {
        const auto f = static_cast<float>(i);
        start.points[i] = {f, 2.0f * f};
        end.points[i] = {3.0f * f, 100.0f - f};
    }
    const auto faceLines = [](const RegionPairs& pairs) {
        return std::count_if(pairs.regions.begin(), pairs.regions.end(), IsFaceLine);
    };
    EXPECT_EQ(faceLines(PairsFromLandmarks(start, end, 300, 300)), kFaceLineCount);
    end.points[62] = end.points[60];  // a closed mouth on a small face
    const RegionPairs pairs = PairsFromLandmarks(start, end, 300, 300);
    ASSERT_EQ(faceLines(pairs), kFaceLineCount - 1);
    for (const PairValues& pair : pairs.pairs)
        EXPECT_FALSE(pair.start.P == start.points[60] && pair.start.Q == start.points[62]);
}

// A face's own lines keep a line on one pixel, so that every face of an
// average has the same lines in the same order.
TEST(FaceLinesTest, EveryFaceHasEveryLineInOrder) {
    FaceLandmarks face;
    for (std::size_t i = 0; i < FaceLandmarks::kCount; ++i) {
        const auto f = static_cast<float>(i);
        face.points[i] = {f, 2.0f * f};
    }
    face.points[62] = face.points[60];
    const PairParams kParams{20.0f, 1.5f, 0.5f};
    const std::vector<PairValues> lines = FaceLines(face, kParams);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kFaceLineCount));
    for (int j = 0; j < kFaceLineCount; ++j) {
        const PairValues& line = lines[static_cast<std::size_t>(j)];
        EXPECT_EQ(line.start.P, face.points[static_cast<std::size_t>(kFaceLines[j].from)]) << j;
        EXPECT_EQ(line.start.Q, face.points[static_cast<std::size_t>(kFaceLines[j].to)]) << j;
        EXPECT_EQ(line.end.P, line.start.P);
        EXPECT_EQ(line.A, kParams.A);
    }
}

// An upright face of 100 pixels (ear to ear), its eyes at (cx, cy).
FaceLandmarks Upright(float cx, float cy) {
    FaceLandmarks face;
    for (std::size_t i = 0; i < FaceLandmarks::kCount; ++i) face.points[i] = {cx, cy + 30};
    face.points[0] = {cx - 50, cy};
    face.points[16] = {cx + 50, cy};
    face.points[8] = {cx, cy + 80};  // the chin
    // The face lines need a direction: spread the others a little.
    for (std::size_t i = 1; i < FaceLandmarks::kCount; ++i)
        if (i != 8 && i != 16)
            face.points[i] = {cx - 40 + static_cast<float>(i), cy + static_cast<float>(i % 7)};
    return face;
}

TEST(FaceLinesTest, RegionsAroundTheFaceAndTheStillBorder) {
    struct Case {
        std::int32_t width, height;
        float cx, cy;
        bool head, neck;
        // The border's P on each side, clockwise from the top: held harder
        // where a face comes within half its width of the side.
        std::array<float, 4> borderP = {0.8f, 0.8f, 0.8f, 0.8f};
        // How far the end face lies from the start face (22 % of its width
        // by default; held harder below 16 %, fully at 8 %).
        float dx = 20, dy = 10;
    };
    const Case cases[] = {
        {1000, 1000, 500, 400, true, true},  // room all round
        {1000, 200, 500, 50, false, false},  // the face fills the height, half a width off
        // No room below for the neck; the end's chin 0.39 widths off the
        // bottom.
        {1000, 330, 500, 200, true, false, {0.8f, 0.8f, 1.075f, 0.8f}},
        // An ear 10 pixels from the left side.
        {1000, 1000, 60, 500, true, true, {0.8f, 0.8f, 0.8f, kNearBorderP}},
        // Faces that hardly move (5 % of a width): every side held harder,
        // the near one still as hard as near a face.
        {1000, 1000, 60, 500, true, true, {1.1f, 1.1f, 1.1f, kNearBorderP}, 4, 3},
        // Halfway (12 %).
        {1000, 1000, 500, 400, true, true, {0.95f, 0.95f, 0.95f, 0.95f}, 12, 0},
    };
    for (const Case& c : cases) {
        const FaceLandmarks start = Upright(c.cx, c.cy), end = Upright(c.cx + c.dx, c.cy + c.dy);
        const RegionPairs pairs = PairsFromLandmarks(start, end, c.width, c.height);
        ASSERT_EQ(pairs.regions.size(), pairs.pairs.size());
        // Regions in their order, each with its own parameters.
        EXPECT_TRUE(std::is_sorted(pairs.regions.begin(), pairs.regions.end()));
        const auto count = [&](FaceRegion r) {
            return std::count(pairs.regions.begin(), pairs.regions.end(), r);
        };
        EXPECT_EQ(count(FaceRegion::Head) > 0, c.head) << c.width << " x " << c.height;
        EXPECT_EQ(count(FaceRegion::Neck) > 0, c.neck) << c.width << " x " << c.height;
        ASSERT_EQ(count(FaceRegion::Border), 4 * kBorderLinesPerSide);
        const float r = static_cast<float>(c.width - 1), b = static_cast<float>(c.height - 1);
        const souradnice cornersClockwise[] = {{0, 0}, {r, 0}, {r, b}, {0, b}};
        int border = 0;
        for (std::size_t k = 0; k < pairs.pairs.size(); ++k) {
            const PairValues& pair = pairs.pairs[k];
            if (pairs.regions[k] != FaceRegion::Border) ExpectRegionParams(pair, pairs.regions[k]);
            if (pairs.regions[k] == FaceRegion::Head) {
                // Not below the ears, moved with the face.
                EXPECT_LE(pair.start.P.y, c.cy);
                EXPECT_LE(pair.start.Q.y, c.cy);
                EXPECT_NEAR(pair.end.P.x - pair.start.P.x, c.dx, 1e-3);
                EXPECT_NEAR(pair.end.P.y - pair.start.P.y, c.dy, 1e-3);
            }
            if (pairs.regions[k] == FaceRegion::Neck) {
                EXPECT_GE(pair.start.P.y, c.cy + 80);  // below the chin
                EXPECT_GE(pair.start.Q.y, c.cy + 80);
            }
            if (pairs.regions[k] != FaceRegion::Border) continue;
            // Still: the same line on both pictures, the sides cut in equal
            // parts, clockwise from the top-left corner.
            EXPECT_EQ(pair.start.P, pair.end.P);
            EXPECT_EQ(pair.start.Q, pair.end.Q);
            const int side = border / kBorderLinesPerSide, part = border % kBorderLinesPerSide;
            const PairParams still = RegionParams(FaceRegion::Border);
            EXPECT_EQ(pair.A, still.A);
            EXPECT_EQ(pair.B, still.B);
            EXPECT_NEAR(pair.P, c.borderP[static_cast<std::size_t>(side)], 1e-5)
                << c.width << " x " << c.height << " side " << side;
            const souradnice from = cornersClockwise[side], to = cornersClockwise[(side + 1) % 4];
            const float f = static_cast<float>(part) / kBorderLinesPerSide;
            EXPECT_NEAR(pair.start.P.x, from.x + (to.x - from.x) * f, 1e-3);
            EXPECT_NEAR(pair.start.P.y, from.y + (to.y - from.y) * f, 1e-3);
            if (part == kBorderLinesPerSide - 1) {
                EXPECT_NEAR(pair.start.Q.x, to.x, 1e-3);
                EXPECT_NEAR(pair.start.Q.y, to.y, 1e-3);
            }
            ++border;
        }
    }
}

TEST_F(FacePairsTest, ThrowingFromProgressCancels) {
    const Picture start = Portrait();
    struct Stop {};
    int calls = 0;
    EXPECT_THROW(SuggestFacePairs(model(), start.view("a.bmp"), start.view("b.bmp"),
                                  [&calls](int percent) {
                                      ++calls;
                                      if (percent >= 50) throw Stop{};
                                  }),
                 Stop);
    EXPECT_GT(calls, 1);
}

TEST_F(FacePairsTest, LargePictureIsSearchedSmallAndPlacedFull) {
    const Picture small = Portrait();
    const Picture large = Enlarged(small, 16);  // 2048 x 2048
    const auto smallFace = FindLargestFace(model(), small.view("small"));
    const auto largeFace = FindLargestFace(model(), large.view("large"));
    ASSERT_TRUE(smallFace && largeFace);
    // The same face, 16 times larger: the landmarks of the large picture
    // within about one small pixel of the small picture's, scaled.
    for (int i = 0; i < FaceLandmarks::kCount; ++i) {
        const souradnice a = smallFace->points[static_cast<std::size_t>(i)];
        const souradnice b = largeFace->points[static_cast<std::size_t>(i)];
        EXPECT_LE(Distance({a.x * 16 + 7.5f, a.y * 16 + 7.5f}, b), 2.5f * 16) << "landmark " << i;
    }
}

TEST_F(FacePairsTest, SmallFaceOnALargeCanvasIsFound) {
    // The portrait's face (about 72 pixels wide) unscaled on canvases of
    // many sizes, most far larger than the first copy searched (where it
    // is a few pixels wide), and twice as large.
    const Picture portrait = Portrait();
    const auto reference = FindLargestFace(model(), portrait.view("portrait"));
    ASSERT_TRUE(reference);
    struct Case {
        std::int32_t factor, width, height, x, y;
    };
    const Case cases[] = {{1, 1000, 512, 700, 300},
                          {1, 2400, 1600, 1500, 900},
                          {1, 6000, 800, 4000, 600},
                          {2, 1200, 600, 100, 300},
                          {1, 130, 130, 1, 1}};
    for (const Case& c : cases) {
        const Picture face = c.factor == 1 ? Portrait() : Enlarged(Portrait(), c.factor);
        Picture canvas = Grey(c.width, c.height);
        Put(face, canvas, c.x, c.y);
        const auto found = FindLargestFace(model(), canvas.view("canvas"));
        ASSERT_TRUE(found) << c.width << " x " << c.height;
        // Where the portrait's own landmarks go.
        for (int i : {0, 8, 16, 30, 36, 45}) {
            const souradnice a = reference->points[static_cast<std::size_t>(i)];
            const souradnice expected{
                static_cast<float>(c.x) + (a.x + 0.5f) * static_cast<float>(c.factor) - 0.5f,
                static_cast<float>(c.y) + (a.y + 0.5f) * static_cast<float>(c.factor) - 0.5f};
            EXPECT_LE(Distance(found->points[static_cast<std::size_t>(i)], expected),
                      3.0f * static_cast<float>(c.factor))
                << c.width << " x " << c.height << " landmark " << i;
        }
    }
}

TEST_F(FacePairsTest, SearchOnSeveralThreadsFindsTheSameAndReportsOnTheCaller) {
    // Three faces on a wide canvas, each in a tile of its own on the copy
    // that finds them, searched on one thread and on four.
    Picture canvas = Grey(6000, 800);
    for (const std::int32_t x : {300, 2600, 5000}) Put(Portrait(), canvas, x, 300);
    const std::vector<FaceBox> one = FindFaces(model(), canvas.view("wide"), {}, 1);
    ASSERT_EQ(one.size(), 3u);
    std::vector<int> seen;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    const std::vector<FaceBox> four = FindFaces(
        model(), canvas.view("wide"),
        [&](int percent) {
            seen.push_back(percent);
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        },
        4);
    ASSERT_EQ(four.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(four[i].left, one[i].left);
        EXPECT_EQ(four[i].top, one[i].top);
        EXPECT_EQ(four[i].right, one[i].right);
        EXPECT_EQ(four[i].bottom, one[i].bottom);
    }
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);

    // Cancelled while the threads search: the throw comes out, once they
    // have stopped.
    struct Stop {};
    EXPECT_THROW(FindFaces(
                     model(), canvas.view("wide"),
                     [](int percent) {
                         if (percent > 90) throw Stop{};
                     },
                     4),
                 Stop);
}

TEST_F(FacePairsTest, FaintFaceOnASmoothBackgroundIsFound) {
    // The finer copies skip what holds no detail: a smooth ramp of grey
    // around the portrait at a quarter of its contrast must not hide it.
    Picture canvas{MakeBmp(2400, 1600), 2400, 1600};
    for (std::int32_t y = 0; y < canvas.height; ++y)
        for (std::int32_t x = 0; x < canvas.width; ++x)
            std::fill_n(canvas.bmp.Data() + PixelOffset(x, y, canvas.width, canvas.height), 3,
                        static_cast<std::uint8_t>(60 + 140 * x / canvas.width));
    Picture faint = Portrait();
    for (std::size_t i = kBmpHeaderSize; i < faint.bmp.Size(); ++i)
        faint.bmp.Data()[i] = static_cast<std::uint8_t>(96 + faint.bmp.Data()[i] / 4);
    Put(faint, canvas, 1700, 1100);
    const auto found = FindLargestFace(model(), canvas.view("faint"));
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->box.left, 1700 + 29, 12);
    EXPECT_NEAR(found->box.top, 1100 + 29, 12);
}

TEST_F(FacePairsTest, DetectorCompiledForAvx2FindsWhatTheOtherFinds) {
    // Where the processor runs AVX2 and FMA the module beside the program
    // must be loaded: a search falling back unseen is only slower.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        EXPECT_TRUE(VectorDetectorInUse());
    }
    // Faces for the first copy and for finer ones, on one thread and on
    // four, with the module and without it.
    Picture canvas = Grey(1200, 600);
    Put(Portrait(), canvas, 150, 300);
    Put(Enlarged(Portrait(), 2), canvas, 700, 100);
    const std::vector<FaceBox> vector = FindFaces(model(), canvas.view("two"), {}, 1);
    AllowVectorDetector(false);
    EXPECT_FALSE(VectorDetectorInUse());
    const std::vector<FaceBox> plain = FindFaces(model(), canvas.view("two"), {}, 1);
    const std::vector<FaceBox> plainFour = FindFaces(model(), canvas.view("two"), {}, 4);
    AllowVectorDetector(true);
    const std::vector<FaceBox> vectorFour = FindFaces(model(), canvas.view("two"), {}, 4);
    ASSERT_EQ(plain.size(), 2u);
    for (const std::vector<FaceBox>* other : {&vector, &plainFour, &vectorFour}) {
        ASSERT_EQ(other->size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ((*other)[i].left, plain[i].left);
            EXPECT_EQ((*other)[i].top, plain[i].top);
            EXPECT_EQ((*other)[i].right, plain[i].right);
            EXPECT_EQ((*other)[i].bottom, plain[i].bottom);
        }
    }
}

TEST_F(FacePairsTest, SeveralFacesAreCountedLeftToRightAndTheLargestTaken) {
    const Picture small = Enlarged(Portrait(), 2);
    const Picture large = Enlarged(Portrait(), 3);
    Picture canvas = Grey(1100, 500);
    Put(large, canvas, 600, 50);  // the largest, on the right
    Put(small, canvas, 100, 150);
    const std::vector<FaceBox> faces = FindFaces(model(), canvas.view("two"));
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_NEAR(faces[0].left, 100 + 2 * 29, 16);
    EXPECT_NEAR(faces[1].left, 600 + 3 * 29, 24);
    EXPECT_EQ(LargestFace(faces), 1);

    const FacePairSuggestion largest =
        SuggestFacePairs(model(), canvas.view("s.bmp"), canvas.view("e.bmp"));
    EXPECT_EQ(largest.startTaken, 1);
    EXPECT_EQ(largest.startFaces.size(), 2u);
    EXPECT_GT(largest.start.points[30].x, 600);
    const FacePairSuggestion chosen =
        SuggestFacePairs(model(), canvas.view("s.bmp"), canvas.view("e.bmp"), {}, {1, 2, {}, {}});
    EXPECT_EQ(chosen.startTaken, 0);
    EXPECT_EQ(chosen.endTaken, 1);
    EXPECT_LT(chosen.start.points[30].x, 400);
    EXPECT_GT(chosen.end.points[30].x, 600);
    // What a view zoomed in on the left face shows: that face is taken
    // there; a view showing no face's middle changes nothing.
    FaceChoice shown;
    shown.startShown = FaceBox{0, 0, 400, 500};
    shown.endShown = FaceBox{0, 0, 50, 50};
    const FacePairSuggestion inView =
        SuggestFacePairs(model(), canvas.view("s.bmp"), canvas.view("e.bmp"), {}, shown);
    EXPECT_EQ(inView.startTaken, 0);
    EXPECT_EQ(inView.endTaken, 1);
    try {
        SuggestFacePairs(model(), canvas.view("s.bmp"), canvas.view("e.bmp"), {}, {1, 3, {}, {}});
        ADD_FAILURE() << "face 3 of 2 taken";
    } catch (const NoFaceFound&) {
        ADD_FAILURE() << "said no face";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "No face 3 in the end picture e.bmp: 2 found");
    }
}

TEST_F(FacePairsTest, PictureWithoutFaceIsNamed) {
    const Picture face = Portrait();
    const Picture grey = Grey(face.width, face.height);
    struct Case {
        const Picture* start;
        const Picture* end;
        NoFaceFound::Picture which;
        const char* message;
    };
    const Case cases[] = {
        {&grey, &face, NoFaceFound::Start, "No face found in the start picture s.bmp"},
        {&face, &grey, NoFaceFound::End, "No face found in the end picture e.bmp"},
        {&grey, &grey, NoFaceFound::Both, "No face found in either picture (s.bmp, e.bmp)"},
    };
    for (const Case& c : cases) {
        try {
            SuggestFacePairs(model(), c.start->view("s.bmp"), c.end->view("e.bmp"));
            ADD_FAILURE() << c.message;
        } catch (const NoFaceFound& e) {
            EXPECT_EQ(e.picture, c.which);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_FALSE(FindLargestFace(model(), grey.view("grey")));
    // Tiny, thin and long pictures: searched (enlarged or shrunk) without a
    // fault, and no face.
    for (const auto& [w, h] : {std::pair{4, 1}, {4, 30}, {100, 24}, {8, 4000}, {3000, 28}})
        EXPECT_FALSE(FindLargestFace(model(), Grey(w, h).view("thin"))) << w << " x " << h;
}

TEST_F(FacePairsTest, ShortBufferIsRefused) {
    Picture cut = Portrait();
    cut.bmp.SetSize(cut.bmp.Size() / 2);
    EXPECT_THROW(FindLargestFace(model(), cut.view("cut")), Error);
}

TEST(FaceModelTest, MissingOrForeignModelFileIsRefused) {
    const std::string dir = test::TempDir();
    test::WriteFile(dir + "/foreign.dat", std::vector<std::uint8_t>(1000, 0x41));
    test::WriteFile(dir + "/empty.dat", {});
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir + "/none.dat", "no such file or directory"},
        {dir, "not a regular file"},
        {dir + "/foreign.dat", "not a face landmark model"},
        {dir + "/empty.dat", "not a face landmark model"},
    };
    for (const Case& c : cases) {
        try {
            FaceModel m(c.path);
            ADD_FAILURE() << "loaded " << c.path;
        } catch (const Error& e) {
            const std::string expected = "Cannot load the face model " + c.path + ": " + c.reason;
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
        }
    }
}

TEST(FaceModelTest, ThrowingFromProgressCancelsTheLoad) {
    struct Stop {};
    std::vector<int> seen;
    EXPECT_THROW(FaceModel(DefaultFaceModelPath(),
                           [&seen](int percent) {
                               seen.push_back(percent);
                               if (percent >= 5) throw Stop{};
                           }),
                 Stop);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_GE(seen.back(), 5);
    EXPECT_LT(seen.back(), 50);
}

TEST(FaceModelTest, EnvironmentNamesTheModel) {
    ::setenv(kFaceModelEnv, "/elsewhere/model.dat", 1);
    EXPECT_EQ(DefaultFaceModelPath(), "/elsewhere/model.dat");
    ::unsetenv(kFaceModelEnv);
    EXPECT_NE(DefaultFaceModelPath().find("shape_predictor_68_face_landmarks.dat"),
              std::string::npos);
}

}  // namespace
}  // namespace zeltra::faces

namespace zeltra::faces {
namespace {

TEST(FaceAlignmentTest, FindsTheScaleTurnAndShiftBetweenTwoFaces) {
    // Landmarks on a spiral, and the same laid by a known scale, turn and
    // shift: the alignment is that map.
    FaceLandmarks onto, face;
    const Similarity known{1.7 * std::cos(0.3), 1.7 * std::sin(0.3), 41.5, -12.25};
    for (int i = 0; i < FaceLandmarks::kCount; ++i) {
        const double r = 10 + i, angle = 0.4 * i;
        onto.points[static_cast<std::size_t>(i)] = {static_cast<float>(60 + r * std::cos(angle)),
                                                    static_cast<float>(50 + r * std::sin(angle))};
        double x = 0, y = 0;
        known.Map(onto.points[static_cast<std::size_t>(i)].x,
                  onto.points[static_cast<std::size_t>(i)].y, x, y);
        face.points[static_cast<std::size_t>(i)] = {static_cast<float>(x), static_cast<float>(y)};
    }
    const Similarity found = FaceAlignment(onto, face);
    EXPECT_NEAR(found.a, known.a, 1e-5);
    EXPECT_NEAR(found.b, known.b, 1e-5);
    EXPECT_NEAR(found.dx, known.dx, 1e-3);
    EXPECT_NEAR(found.dy, known.dy, 1e-3);
    // A face whose landmarks all lie on one point has no scale to take.
    FaceLandmarks point;
    point.points.fill({5, 5});
    EXPECT_THROW(FaceAlignment(point, face), Error);
}

TEST_F(FacePairsTest, FitByFacesLaysTheEndFaceOnTheStartFace) {
    // The portrait twice as large, turned 10 degrees, off the middle of a
    // larger grey canvas: laid by its face, its landmarks are found again
    // where the start's are.
    const Picture start = Portrait();
    Picture end = Grey(320, 300);
    Put(Turned(Enlarged(start, 2), 10, 1.0), end, 50, 20);
    const FaceFit fit = FitByFaces(model(), start.view("start"), end.view("end"));
    EXPECT_NEAR(fit.startToEnd.Scale(), 2.0, 0.1);
    EXPECT_NEAR(std::atan2(fit.startToEnd.b, fit.startToEnd.a) * 180 / 3.14159265358979323846, 10,
                2);
    const Picture laid{PlacePicture(end.bmp, start.width, start.height, fit.startToEnd),
                       start.width, start.height};
    const std::optional<FaceLandmarks> again = FindLargestFace(model(), laid.view("laid"));
    ASSERT_TRUE(again);
    double miss = 0;
    for (std::size_t i = 0; i < FaceLandmarks::kCount; ++i)
        miss += Distance(again->points[i], fit.faces.start.points[i]);
    EXPECT_LT(miss / FaceLandmarks::kCount, 1.5);
    // Without a face in the end picture it is named.
    try {
        FitByFaces(model(), start.view("start"), Grey(200, 100).view("grey.bmp"));
        ADD_FAILURE() << "no face, yet laid";
    } catch (const NoFaceFound& e) {
        EXPECT_EQ(e.picture, NoFaceFound::End);
        EXPECT_STREQ(e.what(), "No face found in the end picture grey.bmp");
    }
}

}  // namespace
}  // namespace zeltra::faces
