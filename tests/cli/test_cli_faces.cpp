// The batch tool's pairs from faces, on the small public-domain portrait of
// tests/faces and its mirror image, compared with the face layer called
// directly.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "faces/facepairs.h"
#include "model/bmpimage.h"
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

    // The suggestion of the face layer with the program's parameters for
    // new pairs, as a vector file holds it.
    const faces::FaceModel model(faces::DefaultFaceModelPath());
    const MemoryStream start(portrait), end(mirror);
    const faces::FacePairSuggestion s = faces::SuggestFacePairs(
        model, {start, width, height, "s"}, {end, width, height, "e"}, {20.0f, 1.5f, 0.5f});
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
