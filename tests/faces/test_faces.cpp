// Pairs suggested from faces, on a small crop of a public-domain portrait
// and its mirror image. tests/faces/portrait.bmp is NASA's astronaut portrait
// as scikit-image ships it (astronaut.png, 512 x 512): the 160 x 160 square
// at (142, 46) scaled to 128 x 128; the face lies at about (29, 29)-(101, 101).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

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

Picture Grey(std::int32_t w, std::int32_t h) {
    Picture out{MakeBmp(w, h), w, h};
    std::fill(out.bmp.Data() + kBmpHeaderSize, out.bmp.Data() + out.bmp.Size(), 128);
    return out;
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

constexpr PairParams kParams{20.0f, 1.5f, 0.5f};

TEST_F(FacePairsTest, PortraitAgainstItsMirrorImage) {
    const Picture start = Portrait();
    const Picture end = Mirrored(start);
    const FacePairSuggestion s =
        SuggestFacePairs(model(), start.view("portrait.bmp"), end.view("mirror.bmp"), kParams);
    ASSERT_GE(s.pairs.size(), 30u);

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
    for (const PairValues& pair : s.pairs) {
        EXPECT_TRUE(around.Contains(pair.start.P) && around.Contains(pair.start.Q))
            << pair.start.P.x << "," << pair.start.P.y << " " << pair.start.Q.x << ","
            << pair.start.Q.y;
        EXPECT_GT(Distance(pair.start.P, pair.start.Q), 1.0f);
        EXPECT_EQ(pair.A, kParams.A);
        EXPECT_EQ(pair.B, kParams.B);
        EXPECT_EQ(pair.P, kParams.P);
    }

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

TEST_F(FacePairsTest, SamePictureGivesEqualLinesAndProgressToTheEnd) {
    const Picture start = Portrait();
    std::vector<int> seen;
    const FacePairSuggestion s =
        SuggestFacePairs(model(), start.view("a.bmp"), start.view("b.bmp"), kParams,
                         [&seen](int percent) { seen.push_back(percent); });
    ASSERT_EQ(s.pairs.size(), static_cast<std::size_t>(kFaceLineCount));
    for (std::size_t k = 0; k < s.pairs.size(); ++k) {
        const PairValues& pair = s.pairs[k];
        EXPECT_EQ(pair.start.P, pair.end.P);
        EXPECT_EQ(pair.start.Q, pair.end.Q);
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
    EXPECT_EQ(AddSuggestedPairs(s.pairs, head), kFaceLineCount);
    EXPECT_EQ(CountPairs(head), kFaceLineCount + 1);
    EXPECT_EQ(head->StartVec.P, s.pairs.back().start.P);
    EXPECT_EQ(head->ParamA, kParams.A);
    FreePairList(head);
}

TEST(FaceLinesTest, LineOnOnePixelGivesNoPair) {
    FaceLandmarks start, end;
    for (std::size_t i = 0; i < FaceLandmarks::kCount; ++i) {
        const auto f = static_cast<float>(i);
        start.points[i] = {f, 2.0f * f};
        end.points[i] = {3.0f * f, 100.0f - f};
    }
    EXPECT_EQ(PairsFromLandmarks(start, end, kParams).size(),
              static_cast<std::size_t>(kFaceLineCount));
    end.points[62] = end.points[60];  // a closed mouth on a small face
    const std::vector<PairValues> pairs = PairsFromLandmarks(start, end, kParams);
    ASSERT_EQ(pairs.size(), static_cast<std::size_t>(kFaceLineCount - 1));
    for (const PairValues& pair : pairs)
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

TEST_F(FacePairsTest, ThrowingFromProgressCancels) {
    const Picture start = Portrait();
    struct Stop {};
    int calls = 0;
    EXPECT_THROW(SuggestFacePairs(model(), start.view("a.bmp"), start.view("b.bmp"), kParams,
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
            SuggestFacePairs(model(), c.start->view("s.bmp"), c.end->view("e.bmp"), kParams);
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
