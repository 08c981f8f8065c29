// The batch tool's average: what it writes is the engine's average of the
// same pictures and lines, copies give the picture back, and wrong input is
// told before anything is written.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/average.h"
#include "engine/picturefit.h"
#include "model/bmpimage.h"
#include "model/pngencode.h"
#include "model/radavektoru.h"
#include "model/vectorfile.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

// Runs the batch program's average command as a separate process and checks its exit status, its
// error text and the bytes it writes. Before each test the fixture fills a temporary directory
// with two pictures and three line files, and the directory is removed afterwards. Tests quote
// file names with In, hand the arguments to Run, then look at err and at the output file. Expected
// pictures come from calling the engine or the encoder directly on the same inputs, so the
// comparisons are byte for byte.
class BatchAverage : public testing::Test {
protected:
    void SetUp() override {
        dir = test::TempDir();
        picture = test::CoordinateBmp(W, H);
        other = picture;
        // Starting after the header keeps the size fields intact, so both files stay readable as
        // 28 x 22 pictures. A colour byte of 10 becomes 245. A row is 28 * 3 = 84 bytes, a
        // multiple of four, so it has no padding bytes to disturb.
        for (std::size_t i = kBmpHeaderSize; i < other.size(); ++i)
            other[i] = static_cast<std::uint8_t>(255 - other[i]);
        test::WriteFile(dir + "/a.bmp", picture);
        test::WriteFile(dir + "/b.bmp", other);
        writeLines("a.vek", {test::V(4, 3, 20, 5), test::V(6, 18, 9, 8)});
        writeLines("b.vek", {test::V(8, 4, 22, 9), test::V(5, 17, 11, 6)});
        // One pair against the two in a.vek, for the case where the line counts disagree.
        writeLines("one.vek", {test::V(8, 4, 22, 9)});
    }
    void TearDown() override { fs::remove_all(dir); }

    // A vector file whose pairs have these start lines (the end lines are
    // other, and not read).
    void writeLines(const std::string& name, const std::vector<vektor>& lines) {
        RadaVektoru* head = nullptr;
        for (const vektor& v : lines) {
            RadaVektoru* pair = PushPair(head, v, test::V(0, 0, 1, 1));
            // Every pair gets the same three parameters, so the files differ only in their lines.
            pair->ParamA = 20;
            pair->ParamB = 1.5f;
            pair->ParamP = 0.5f;
        }
        SaveVectorFile(dir + "/" + name, head);
        FreePairList(head);
    }
    // Reads the lines back from the saved file, so the engine is given what the program itself
    // would load. The values are taken out before the list is freed.
    std::vector<PairValues> linesOf(const std::string& name) {
        RadaVektoru* head = nullptr;
        LoadVectorFile(dir + "/" + name, head);
        std::vector<PairValues> lines = AllPairValues(head);
        FreePairList(head);
        return lines;
    }

    // The arguments go through a shell, so file names must come already quoted by In. Each call
    // overwrites err.txt and err, so err has to be checked before the next Run.
    int Run(const std::string& args) {
        const std::string cmd = std::string("timeout 60 '") + ZELTRA_BATCH + "' -q " + args +
                                " >/dev/null 2>'" + dir + "/err.txt'";
        const int status = std::system(cmd.c_str());
        const auto bytes = test::ReadFile(dir + "/err.txt");
        err.assign(bytes.begin(), bytes.end());
        // A shell that did not exit normally gives -1, which no real exit status (0 to 255) can
        // equal, so a crash cannot pass for an expected failure.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The shell strips these quotes, which is why the expected messages hold the bare path.
    std::string In(const std::string& name) const { return "'" + dir + "/" + name + "'"; }

    static constexpr std::int32_t W = 28, H = 22;
    std::string dir, err;
    std::vector<std::uint8_t> picture, other;
};

}  // namespace

// A weighted mean of equal bytes is that byte whatever the weights: for 200, (1 * 200 + 2.5 * 200
// + 0.5 * 200) / 4 = 200. Any rounding drift or shift by the lines would show as a changed byte.
TEST_F(BatchAverage, CopiesGiveThePictureBackAsBmpAndPng) {
    ASSERT_EQ(Run("average --pictures " + In("a.bmp") + " " + In("a.bmp") + " " + In("a.bmp") +
                  " --vectors " + In("a.vek") + " " + In("a.vek") + " " + In("a.vek") +
                  " --weights 1 2.5 0.5 --out " + In("avg.bmp")),
              0)
        << err;
    EXPECT_EQ(test::ReadFile(dir + "/avg.bmp"), picture);
    ASSERT_EQ(Run("average --pictures " + In("a.bmp") + " " + In("a.bmp") + " --vectors " +
                  In("a.vek") + " " + In("a.vek") + " --out " + In("avg.png")),
              0)
        << err;
    // The encoder takes the pixels without the BMP header, and the whole file must match, not just
    // the decoded picture.
    EXPECT_EQ(test::ReadFile(dir + "/avg.png"), EncodePng(picture.data() + kBmpHeaderSize, W, H));
}

// Two pictures and their lines, weighted, read bilinearly, one of them of
// another size and fitted: the engine's average of the same.
TEST_F(BatchAverage, TheAverageIsTheEnginesWithTheSameOptions) {
    const std::vector<std::uint8_t> small = test::CoordinateBmp(14, 11);
    test::WriteFile(dir + "/small.bmp", small);
    const std::string args = "average --pictures " + In("a.bmp") + " " + In("small.bmp") +
                             " --vectors " + In("a.vek") + " " + In("b.vek") +
                             " --weights 3 1 --sampling bilinear --edges extend --out " +
                             In("avg.bmp");
    // The sizes differ and no fit is named, so the run must fail with 1, the status used here for
    // unsuitable files; a wrong command line gives 2.
    EXPECT_EQ(Run(args), 1);
    EXPECT_EQ(err, "zeltra-batch: Cannot average " + dir +
                       "/small.bmp: it is 14 x 11 pixels, the first picture " + dir + "/a.bmp " +
                       "28 x 22. Give --fit cover (scale and crop), --fit contain (scale and pad "
                       "with black), --fit stretch or --fit faces (laid by its face onto the "
                       "first picture's) to bring it to the first picture's size\n");
    EXPECT_FALSE(fs::exists(dir + "/avg.bmp"));
    // Only the fit is added, so the refusal above came from the size alone.
    ASSERT_EQ(Run(args + " --fit stretch"), 0) << err;

    const MemoryStream first(picture);
    const MemoryStream second = FitPicture(MemoryStream(small), W, H, Fit::Stretch);
    EngineOptions options;
    options.sampling = Sampling::Bilinear;
    options.edges = Edges::Extend;
    // The entries hold pointers to first and second, which must outlive this call. Weights 3 and 1
    // match the order of --pictures.
    MemoryStream expected = AveragePictures(
        {{&first, linesOf("a.vek"), 3}, {&second, linesOf("b.vek"), 1}}, W, H, options);
    EXPECT_EQ(test::ReadFile(dir + "/avg.bmp"), expected.Vector());
    // Guards against a match that would also hold if the second picture had no effect.
    EXPECT_NE(expected.Vector(), picture);
}

TEST_F(BatchAverage, WrongInputIsToldAndNothingWritten) {
    const std::string two = " --pictures " + In("a.bmp") + " " + In("b.bmp");
    // A complete set of inputs; most cases below add one wrong option to it or leave one part out.
    const std::string byLines = two + " --vectors " + In("a.vek") + " " + In("b.vek");
    const std::string out = " --out " + In("avg.bmp");
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"average --vectors " + In("a.vek") + out, 2, "the average command needs --pictures"},
        {"average" + byLines, 2, "the average command needs --out"},
        {"average" + two + out, 2,
         "the average command needs either --auto-faces or --vectors (the lines of each picture "
         "come from one of them)"},
        {"average" + byLines + " --auto-faces" + out, 2,
         "the average command needs either --auto-faces or --vectors (the lines of each picture "
         "come from one of them)"},
        {"average" + two + " --vectors " + In("a.vek") + out, 2,
         "--vectors names 1 files for 2 pictures: one vector file for each picture, in the same "
         "order"},
        {"average" + byLines + " --weights 1" + out, 2, "--weights gives 1 weights for 2 pictures"},
        {"average" + byLines + " --weights 1 -2" + out, 2,
         "--weights needs a number of at least 0 for each picture, not \"-2\""},
        {"average" + byLines + " --weights 0 0" + out, 2,
         "--weights needs at least one weight above 0"},
        {"average" + byLines + " --out " + In("avg.jpg"), 2,
         "--out needs a name ending in .bmp or .png, not \"" + dir + "/avg.jpg\""},
        {"average" + byLines + " --frames 3" + out, 2,
         "--frames is not an option of the average command"},
        {"average" + byLines + " --shape-t 0.5" + out, 2,
         "--shape-t is not an option of the average command"},
        {"average" + byLines + " --face 2" + out, 2,
         "--face is not an option of the average command"},
        {"morph --start " + In("a.bmp") + " --end " + In("b.bmp") + " --vectors " + In("a.vek") +
             " --pictures " + In("a.bmp") + " --frames 1 --prefix " + In("f"),
         2, "--pictures is not an option of the morph command"},
        {"warp --start " + In("a.bmp") + " --vectors " + In("a.vek") + " " + In("b.vek") + out, 2,
         "--vectors takes one vector file for the warp command"},
        {"average" + two + " --vectors " + In("a.vek") + " " + In("one.vek") + out, 1,
         "Cannot average by " + dir + "/one.vek: it holds 1 line pairs, " + dir +
             "/a.vek 2: every picture needs the same pairs in the same order"},
        {"average" + byLines + " --out " + In("a.bmp"), 1,
         "Cannot write " + dir + "/a.bmp: it is the --pictures file " + dir + "/a.bmp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.args;
        // Only the first line of the error text is compared, but it must match in full. Without a
        // newline, find gives npos and substr keeps the whole text.
        EXPECT_EQ(err.substr(0, err.find('\n')), "zeltra-batch: " + c.message) << c.args;
    }
    EXPECT_FALSE(fs::exists(dir + "/avg.bmp"));
    // The last case names a.bmp as its own output, so the input must still hold its original
    // bytes.
    EXPECT_EQ(test::ReadFile(dir + "/a.bmp"), picture);
}
