// The batch tool's pairs from faces, on the small public-domain portrait of
// tests/faces and its mirror image, compared with the face layer called
// directly.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/morph.h"
#include "engine/pictureplacement.h"
#include "faces/facealignment.h"
#include "faces/facepairs.h"
#include "model/bmpimage.h"
#include "model/faceoutline.h"
#include "model/project.h"
#include "model/vectorfile.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

class BatchFaces : public testing::Test {
protected:
    void SetUp() override {
        dir = test::TempDir();
        portrait = test::ReadFile(ZELTRA_TEST_PORTRAIT);
        width = MemoryStream(portrait).ReadInt32At(kOffWidth);
        height = MemoryStream(portrait).ReadInt32At(kOffHeight);
        mirror = portrait;
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                std::copy_n(
                    portrait.begin() +
                        static_cast<std::ptrdiff_t>(PixelOffset(width - 1 - x, y, width, height)),
                    3,
                    mirror.begin() + static_cast<std::ptrdiff_t>(PixelOffset(x, y, width, height)));
        std::vector<std::uint8_t> grey = portrait;
        std::fill(grey.begin() + kBmpHeaderSize, grey.end(), 128);
        test::WriteFile(dir + "/face.bmp", portrait);
        test::WriteFile(dir + "/mirror.bmp", mirror);
        test::WriteFile(dir + "/grey.bmp", grey);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the tool with the arguments (already quoted for the shell) and
    // returns its exit status; standard error goes to `err`.
    int Run(const std::string& args, const std::string& env = {}) {
        const std::string cmd =
            env + " timeout 120 '" + ZELTRA_BATCH + "' " + args + " 2>'" + dir + "/err.txt'";
        const int status = std::system(cmd.c_str());
        const auto bytes = test::ReadFile(dir + "/err.txt");
        err.assign(bytes.begin(), bytes.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string In(const std::string& name) const { return "'" + dir + "/" + name + "'"; }

    std::string dir, err;
    std::vector<std::uint8_t> portrait, mirror;
    std::int32_t width = 0, height = 0;
};

TEST_F(BatchFaces, PairsFileHoldsTheSuggestionAndAutoFacesMorphsByIt) {
    ASSERT_EQ(Run("pairs --faces --start " + In("face.bmp") + " --end " + In("mirror.bmp") +
                  " --out " + In("p.vek")),
              0)
        << err;
    const std::vector<std::uint8_t> written = test::ReadFile(dir + "/p.vek");
    ASSERT_GE(written.size(), 30 * kVectorRecordSize);

    // The suggestion of the face layer, each pair with its region's
    // parameters, as a vector file holds it.
    const faces::FaceModel model(faces::DefaultFaceModelPath());
    const MemoryStream start(portrait), end(mirror);
    const faces::FacePairSuggestion s =
        faces::SuggestFacePairs(model, {start, width, height, "s"}, {end, width, height, "e"});
    RadaVektoru* head = nullptr;
    faces::AddSuggestedPairs(s.pairs, head);
    EXPECT_EQ(written, SerializePairs(head));
    FreePairList(head);

    // The same frames as a morph by that file.
    ASSERT_EQ(Run("morph -q --auto-faces --start " + In("face.bmp") + " --end " + In("mirror.bmp") +
                  " --frames 2 --prefix " + In("auto")),
              0)
        << err;
    ASSERT_EQ(Run("morph -q --vectors " + In("p.vek") + " --start " + In("face.bmp") + " --end " +
                  In("mirror.bmp") + " --frames 2 --prefix " + In("byfile")),
              0)
        << err;
    for (const char* frame : {"1.bmp", "2.bmp"})
        EXPECT_EQ(test::ReadFile(dir + "/auto" + frame), test::ReadFile(dir + "/byfile" + frame))
            << frame;
}

TEST_F(BatchFaces, CheckMeasuresTheLandmarksOfTheSuggestedMorph) {
    ASSERT_EQ(Run("pairs --faces -q --start " + In("face.bmp") + " --end " + In("mirror.bmp") +
                  " --out " + In("p.vek")),
              0)
        << err;
    ASSERT_EQ(Run("check --start " + In("face.bmp") + " --end " + In("mirror.bmp") + " --vectors " +
                  In("p.vek") + " >" + In("report.txt")),
              0)
        << err;
    const auto bytes = test::ReadFile(dir + "/report.txt");
    const std::string report(bytes.begin(), bytes.end());
    // No pixel from off either picture, and the landmarks found again on
    // the frame and on the warp within a few pixels of where they belong.
    EXPECT_NE(report.find("t = 0.5 frame: 0.000 % of its pixels from off the start picture"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("morph map: 0.000 % of the start picture's pixels from off the end"),
              std::string::npos)
        << report;
    for (const std::string line :
         {"landmark error of the t = 0.5 frame (against the mean of the two faces): ",
          "landmark error of the start warped onto the end lines (against the end face): "}) {
        const std::size_t at = report.find(line);
        ASSERT_NE(at, std::string::npos) << report;
        EXPECT_LT(std::stod(report.substr(at + line.size())), 3.0) << report;
    }
}

TEST_F(BatchFaces, NoFaceOrNoModelWritesNothing) {
    const std::vector<std::uint8_t> before = {1, 2, 3};
    test::WriteFile(dir + "/p.vek", before);
    struct Case {
        std::string args;
        std::string env;
        std::string message;
    };
    const Case cases[] = {
        {"--start " + In("face.bmp") + " --end " + In("grey.bmp"), "",
         "zeltra-batch: No face found in the end picture " + dir + "/grey.bmp\n"},
        {"--start " + In("grey.bmp") + " --end " + In("face.bmp"), "",
         "zeltra-batch: No face found in the start picture " + dir + "/grey.bmp\n"},
        {"--start " + In("face.bmp") + " --end " + In("mirror.bmp"),
         "ZELTRA_FACE_MODEL=" + In("none.dat"),
         "zeltra-batch: Cannot load the face model " + dir +
             "/none.dat: no such file or directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run("pairs --faces -q " + c.args + " --out " + In("p.vek"), c.env), 1);
        EXPECT_EQ(err.substr(0, c.message.size()), c.message);
        EXPECT_EQ(test::ReadFile(dir + "/p.vek"), before);
    }
    // A morph stops before its first frame (each run loads the model, so once).
    EXPECT_EQ(Run("morph --auto-faces -q " + cases[0].args + " --frames 1 --prefix " + In("f")), 1);
    EXPECT_EQ(err.substr(0, cases[0].message.size()), cases[0].message);
    EXPECT_FALSE(fs::exists(dir + "/f1.bmp"));
}

TEST_F(BatchFaces, SeveralFacesAreNamedAndOneIsChosen) {
    // The portrait twice on a grey canvas, the right one twice as large
    // (each pixel a 2 x 2 block).
    const std::int32_t w = 500, h = 300;
    MemoryStream canvas = MakeBmp(w, h);
    std::fill(canvas.Data() + kBmpHeaderSize, canvas.Data() + canvas.Size(), 128);
    const auto put = [&](std::int32_t x0, std::int32_t y0, std::int32_t k) {
        for (std::int32_t y = 0; y < height * k; ++y)
            for (std::int32_t x = 0; x < width * k; ++x)
                std::copy_n(portrait.data() + PixelOffset(x / k, y / k, width, height), 3,
                            canvas.Data() + PixelOffset(x0 + x, y0 + y, w, h));
    };
    put(30, 100, 1);
    put(220, 20, 2);
    test::WriteFile(dir + "/two.bmp",
                    std::vector<std::uint8_t>(canvas.Data(), canvas.Data() + canvas.Size()));
    const std::string pictures = " --start " + In("two.bmp") + " --end " + In("two.bmp");
    ASSERT_EQ(Run("pairs --faces" + pictures + " --out " + In("largest.vek")), 0) << err;
    // Both named in each picture, left to right, and the largest taken.
    const std::string named = "two.bmp, left to right: 1 at (";
    EXPECT_NE(err.find("Faces in the start picture " + dir + "/" + named), std::string::npos)
        << err;
    EXPECT_NE(err.find("Faces in the end picture " + dir + "/" + named), std::string::npos) << err;
    EXPECT_NE(err.find("; taking 2 (--face N takes another)"), std::string::npos) << err;
    ASSERT_EQ(Run("pairs --faces -q --face 2" + pictures + " --out " + In("second.vek")), 0) << err;
    const std::string uneven = "times as wide as the start face: the frames may fold over";
    EXPECT_EQ(err.find(uneven), std::string::npos) << err;
    ASSERT_EQ(Run("pairs --faces -q --face 1,2" + pictures + " --out " + In("mixed.vek")), 0)
        << err;
    // The one face twice as wide as the other: the morph will suffer.
    EXPECT_NE(err.find("The end face is 2.0 " + uneven), std::string::npos) << err;
    const auto largest = test::ReadFile(dir + "/largest.vek");
    EXPECT_EQ(test::ReadFile(dir + "/second.vek"), largest);
    EXPECT_NE(test::ReadFile(dir + "/mixed.vek"), largest);
    // With --face 1,2 every line that moves runs from the left face to the
    // right one (the border's lines stay where they are).
    RadaVektoru* head = nullptr;
    ASSERT_GT(LoadVectorFile(dir + "/mixed.vek", head), 0);
    int moving = 0;
    for (const RadaVektoru* r = head; r != nullptr; r = r->Next) {
        if (r->StartVec.P == r->EndVec.P && r->StartVec.Q == r->EndVec.Q) continue;
        ++moving;
        EXPECT_LT(std::max(r->StartVec.P.x, r->StartVec.Q.x), 200);
        EXPECT_GT(std::min(r->EndVec.P.x, r->EndVec.Q.x), 220);
    }
    FreePairList(head);
    EXPECT_GE(moving, faces::kFaceLineCount);

    EXPECT_EQ(Run("pairs --faces -q --face 3" + pictures + " --out " + In("none.vek")), 1);
    EXPECT_EQ(err, "zeltra-batch: No face 3 in the start picture " + dir + "/two.bmp: 2 found\n");
    EXPECT_FALSE(fs::exists(dir + "/none.vek"));
}

TEST_F(BatchFaces, FitByFacesLaysTheEndFaceOnTheStartFace) {
    // The portrait twice as large (each pixel a 2 x 2 block) off the middle
    // of a grey canvas of another size.
    const std::int32_t w = 360, h = 300;
    MemoryStream canvas = MakeBmp(w, h);
    std::fill(canvas.Data() + kBmpHeaderSize, canvas.Data() + canvas.Size(), 128);
    for (std::int32_t y = 0; y < 2 * height; ++y)
        for (std::int32_t x = 0; x < 2 * width; ++x)
            std::copy_n(portrait.data() + PixelOffset(x / 2, y / 2, width, height), 3,
                        canvas.Data() + PixelOffset(70 + x, 30 + y, w, h));
    const std::vector<std::uint8_t> big(canvas.Data(), canvas.Data() + canvas.Size());
    test::WriteFile(dir + "/big.bmp", big);
    const std::string pictures = " --start " + In("face.bmp") + " --end " + In("big.bmp");

    // Laid by its face, the end face lies on the start face: the face's
    // lines hardly move from start to end.
    ASSERT_EQ(Run("pairs --faces -q --fit faces" + pictures + " --out " + In("p.vek")), 0) << err;
    RadaVektoru* head = nullptr;
    ASSERT_GT(LoadVectorFile(dir + "/p.vek", head), 0);
    float moved = 0;
    for (const RadaVektoru* r = head; r != nullptr; r = r->Next)
        for (const auto& [s, e] :
             {std::pair{r->StartVec.P, r->EndVec.P}, {r->StartVec.Q, r->EndVec.Q}})
            moved = std::max(moved, std::hypot(s.x - e.x, s.y - e.y));
    FreePairList(head);
    EXPECT_LT(moved, 4.0f);

    // The morph's frame at the end (its lines and its colours the end's)
    // shows the end picture as laid: the face layer's map, placed by the
    // engine.
    ASSERT_EQ(Run("morph -q --vectors " + In("p.vek") + " --fit faces" + pictures +
                  " --shape-t 1 --colour-t 1 --prefix " + In("f")),
              0)
        << err;
    const faces::FaceModel model(faces::DefaultFaceModelPath());
    const MemoryStream start(portrait);
    const faces::FaceFit fit =
        faces::FitByFaces(model, {start, width, height, "s"}, {canvas, w, h, "e"});
    // (The morph reads the end picture by its lines' map, which at t = 1
    // puts a point within a rounding of itself: a few pixels along sharp
    // edges may come from their neighbours.)
    const std::vector<std::uint8_t> frame = test::ReadFile(dir + "/f1.bmp");
    const std::vector<std::uint8_t> laid =
        PlacePicture(canvas, width, height, fit.startToEnd).Vector();
    ASSERT_EQ(frame.size(), laid.size());
    std::size_t same = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) same += frame[i] == laid[i] ? 1 : 0;
    EXPECT_GT(same, frame.size() * 9 / 10);

    // An average lays each picture by its face onto the first: the portrait
    // and its enlarged copy average to about the portrait.
    ASSERT_EQ(Run("average -q --auto-faces --fit faces --pictures " + In("face.bmp") + " " +
                  In("big.bmp") + " --out " + In("avg.bmp")),
              0)
        << err;
    const std::vector<std::uint8_t> average = test::ReadFile(dir + "/avg.bmp");
    ASSERT_EQ(average.size(), portrait.size());
    double difference = 0;
    for (std::size_t i = kBmpHeaderSize; i < average.size(); ++i)
        difference += std::abs(int{average[i]} - int{portrait[i]});
    EXPECT_LT(difference / static_cast<double>(average.size() - kBmpHeaderSize), 6.0);

    // A sequence's step between faces of very different sizes is told, and
    // laid by the faces it is not.
    MemoryStream small = MakeBmp(w, h);
    std::fill(small.Data() + kBmpHeaderSize, small.Data() + small.Size(), 128);
    for (std::int32_t y = 0; y < height; ++y)
        std::copy_n(portrait.data() + PixelOffset(0, y, width, height), 3 * width,
                    small.Data() + PixelOffset(100, 60 + y, w, h));
    test::WriteFile(dir + "/small.bmp",
                    std::vector<std::uint8_t>(small.Data(), small.Data() + small.Size()));
    const std::string steps = "sequence -q --auto-faces --frames 1 --pictures " + In("small.bmp") +
                              " " + In("big.bmp") + " --prefix ";
    ASSERT_EQ(Run(steps + In("s")), 0) << err;
    EXPECT_NE(err.find("zeltra-batch: Step 1 (" + dir + "/small.bmp to " + dir +
                       "/big.bmp): the end face is 2.0 times as wide as the start face"),
              std::string::npos)
        << err;
    ASSERT_EQ(Run(steps + In("laid") + " --fit faces"), 0) << err;
    EXPECT_EQ(err.find("times as wide"), std::string::npos) << err;

    // Of another size, the end picture needs a fit; without a face in it,
    // fitting by the faces names it and writes nothing.
    EXPECT_EQ(Run("pairs --faces -q" + pictures + " --out " + In("nofit.vek")), 1);
    EXPECT_NE(err.find("--fit faces (laid by its face onto the start picture's)"),
              std::string::npos)
        << err;
    EXPECT_EQ(Run("pairs --faces -q --fit faces --start " + In("face.bmp") + " --end " +
                  In("grey.bmp") + " --out " + In("grey.vek")),
              1);
    EXPECT_EQ(err, "zeltra-batch: No face found in the end picture " + dir + "/grey.bmp\n");
    EXPECT_FALSE(fs::exists(dir + "/nofit.vek"));
    EXPECT_FALSE(fs::exists(dir + "/grey.vek"));
}

TEST_F(BatchFaces, UsageErrors) {
    const std::string pictures = " --start " + In("face.bmp") + " --end " + In("mirror.bmp");
    const std::pair<std::string, std::string> cases[] = {
        {"pairs" + pictures + " --out " + In("p.vek"), "the pairs command needs --faces"},
        {"pairs --faces" + pictures, "the pairs command needs --out"},
        {"pairs --faces" + pictures + " --out " + In("p.vek") + " --frames 2",
         "--frames is not an option of the pairs command"},
        {"morph --auto-faces --vectors " + In("p.vek") + pictures + " --frames 2 --prefix " +
             In("f"),
         "--auto-faces and --vectors exclude each other"},
        {"warp --auto-faces --start " + In("face.bmp") + " --vectors " + In("p.vek") + " --out " +
             In("w.bmp"),
         "--auto-faces is not an option of the warp command"},
        {"pairs --faces --face 0" + pictures + " --out " + In("p.vek"),
         "--face needs a face number of at least 1, or two joined by a comma, not \"0\""},
        {"pairs --faces --face 1,x" + pictures + " --out " + In("p.vek"),
         "--face needs a face number of at least 1"},
        {"morph --face 1 --vectors " + In("p.vek") + pictures + " --frames 2 --prefix " + In("f"),
         "--face needs the pairs from faces"},
    };
    for (const auto& [args, message] : cases) {
        EXPECT_EQ(Run(args), 2) << args;
        EXPECT_NE(err.find(message), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(dir + "/p.vek"));
}

TEST_F(BatchFaces, OutputOverAnInputPictureIsRefused) {
    fs::create_symlink(dir + "/mirror.bmp", dir + "/link.bmp");
    const std::string pictures = " --start " + In("face.bmp") + " --end " + In("mirror.bmp");
    const std::pair<std::string, std::string> cases[] = {
        {"face.bmp", "it is the --start file " + dir + "/face.bmp"},
        {"mirror.bmp", "it is the --end file " + dir + "/mirror.bmp"},
        {"link.bmp", "it is the --end file " + dir + "/mirror.bmp"},
    };
    for (const auto& [out, reason] : cases) {
        EXPECT_EQ(Run("pairs --faces -q" + pictures + " --out " + In(out)), 1) << out;
        EXPECT_EQ(err, "zeltra-batch: Cannot write " + dir + "/" + out + ": " + reason + "\n");
    }
    EXPECT_EQ(test::ReadFile(dir + "/face.bmp"), portrait);
    EXPECT_EQ(test::ReadFile(dir + "/mirror.bmp"), mirror);
    EXPECT_TRUE(fs::is_symlink(dir + "/link.bmp"));
}

}  // namespace

// The average by the faces' own lines: copies of the portrait give it back
// byte for byte; the portrait with its mirror image gives a face that is
// its own mirror image but for the landmarks' small differences between
// the two (the face finder is not exactly mirror-symmetric: 245 of 8192
// pixels here, against over a third in the portrait).
TEST_F(BatchFaces, AverageOfCopiesIsThePortraitAndWithItsMirrorImageSymmetric) {
    ASSERT_EQ(Run("average -q --auto-faces --pictures " + In("face.bmp") + " " + In("face.bmp") +
                  " " + In("face.bmp") + " --out " + In("avg.bmp")),
              0)
        << err;
    EXPECT_EQ(test::ReadFile(dir + "/avg.bmp"), portrait);

    ASSERT_EQ(Run("average -q --auto-faces --edges extend --pictures " + In("face.bmp") + " " +
                  In("mirror.bmp") + " --out " + In("avg.bmp")),
              0)
        << err;
    const std::vector<std::uint8_t> average = test::ReadFile(dir + "/avg.bmp");
    ASSERT_EQ(average.size(), portrait.size());
    // The pixels whose mirrored pixel differs by more than 24 in a channel.
    const auto asymmetric = [&](const std::vector<std::uint8_t>& bmp) {
        int count = 0;
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width / 2; ++x) {
                const std::uint8_t* a = bmp.data() + PixelOffset(x, y, width, height);
                const std::uint8_t* b = bmp.data() + PixelOffset(width - 1 - x, y, width, height);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(a[c] - b[c]) > 24) {
                        ++count;
                        break;
                    }
            }
        return count;
    };
    const int half = width / 2 * height;
    EXPECT_GT(asymmetric(portrait), half / 3) << asymmetric(portrait);
    EXPECT_LT(asymmetric(average), half / 16) << asymmetric(average) << " of " << half;
    // Without a face in one of them, nothing is written.
    fs::remove(dir + "/avg.bmp");
    EXPECT_EQ(Run("average -q --auto-faces --pictures " + In("face.bmp") + " " + In("grey.bmp") +
                  " --out " + In("avg.bmp")),
              1);
    EXPECT_EQ(err, "zeltra-batch: No face found in " + dir + "/grey.bmp\n");
    EXPECT_FALSE(fs::exists(dir + "/avg.bmp"));
}

namespace {

// A sequence's pairs from faces are each step's own: its frames are those of
// morphing each step by --auto-faces on its own, the pictures at the joints.
TEST_F(BatchFaces, ASequencesStepsAreTheMorphsOfTheirFaces) {
    fs::create_directories(dir + "/seq");
    ASSERT_EQ(
        Run("sequence -q --pictures " + In("face.bmp") + " " + In("mirror.bmp") + " " +
            In("face.bmp") + " --auto-faces --frames 3 --sampling bilinear --with-ends --prefix " +
            In("seq/f")),
        0)
        << err;
    std::vector<std::vector<std::uint8_t>> expected{portrait};
    for (const auto& [from, to] :
         {std::pair{"face.bmp", "mirror.bmp"}, {"mirror.bmp", "face.bmp"}}) {
        fs::remove_all(dir + "/step");
        fs::create_directories(dir + "/step");
        ASSERT_EQ(Run("morph -q --start " + In(from) + " --end " + In(to) +
                      " --auto-faces --frames 3 --sampling bilinear --prefix " + In("step/f")),
                  0)
            << err;
        for (int k = 1; k <= 3; ++k)
            expected.push_back(test::ReadFile(dir + "/step/f" + std::to_string(k) + ".bmp"));
        expected.push_back(std::string(to) == "mirror.bmp" ? mirror : portrait);
    }
    ASSERT_EQ(expected.size(), 9u);
    for (std::size_t k = 1; k <= expected.size(); ++k)
        EXPECT_EQ(test::ReadFile(dir + "/seq/f" + std::to_string(k) + ".bmp"), expected[k - 1])
            << "frame " << k;
}

}  // namespace

// --match-colours measures each picture over its face (the jaw and the
// brows' outline) where one is found, over the whole picture where none is
// (and says so): the engine's frame with those statistics.
TEST_F(BatchFaces, MatchedColoursAreMeasuredOverTheFaces) {
    // The mirror image painted over: blue halved, red raised.
    std::vector<std::uint8_t> painted = mirror;
    for (std::size_t i = kBmpHeaderSize; i + 2 < painted.size(); i += 3) {
        painted[i] = static_cast<std::uint8_t>(painted[i] / 2);
        painted[i + 2] = static_cast<std::uint8_t>(std::min(255, painted[i + 2] / 2 + 120));
    }
    test::WriteFile(dir + "/painted.bmp", painted);
    ASSERT_EQ(Run("pairs --faces -q --start " + In("face.bmp") + " --end " + In("painted.bmp") +
                  " --out " + In("p.vek")),
              0)
        << err;
    const faces::FaceModel model(faces::DefaultFaceModelPath());
    const auto regionOf = [&](const std::vector<std::uint8_t>& bytes) {
        const MemoryStream picture(bytes);
        const auto face = faces::FindLargestFace(model, {picture, width, height, "p"});
        if (!face) return std::vector<souradnice>{};
        return FaceOutlineOf(std::vector<souradnice>(face->points.begin(), face->points.end()));
    };
    const auto engineFrame = [&](const std::vector<std::uint8_t>& endFile, bool faceOnEnd) {
        Project p;
        p.SetImages(MemoryStream(portrait), MemoryStream(endFile), "end");
        LoadVectorFile(dir + "/p.vek", p.Pairs);
        EngineOptions options;
        options.colourMatch = ColourMatch{
            ColourStatsOf(portrait.data() + kBmpHeaderSize, width, height, regionOf(portrait)),
            ColourStatsOf(endFile.data() + kBmpHeaderSize, width, height,
                          faceOnEnd ? regionOf(endFile) : std::vector<souradnice>{})};
        RunMorph(p, 1, dir + "/engine", {}, options);
        return test::ReadFile(dir + "/engine1.bmp");
    };
    const std::string morph = "morph -q --vectors " + In("p.vek") + " --start " + In("face.bmp") +
                              " --frames 1 --match-colours";
    ASSERT_EQ(Run(morph + " --end " + In("painted.bmp") + " --prefix " + In("m")), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(test::ReadFile(dir + "/m1.bmp"), engineFrame(painted, true));
    ASSERT_EQ(Run("morph -q --vectors " + In("p.vek") + " --start " + In("face.bmp") +
                  " --frames 1 --end " + In("painted.bmp") + " --prefix " + In("plain")),
              0)
        << err;
    EXPECT_NE(test::ReadFile(dir + "/plain1.bmp"), test::ReadFile(dir + "/m1.bmp"));

    std::vector<std::uint8_t> grey = portrait;
    std::fill(grey.begin() + kBmpHeaderSize, grey.end(), 90);
    test::WriteFile(dir + "/grey.bmp", grey);
    ASSERT_EQ(Run(morph + " --end " + In("grey.bmp") + " --prefix " + In("g")), 0) << err;
    EXPECT_EQ(err, "zeltra-batch: no face found in " + dir +
                       "/grey.bmp: its colours are measured over the whole picture\n");
    EXPECT_EQ(test::ReadFile(dir + "/g1.bmp"), engineFrame(grey, false));
}
