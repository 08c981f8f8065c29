// The batch tool's rendering options and project input: what they write is
// what the engine computes with the same options, and wrong values are told.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/morph.h"
#include "engine/picturefit.h"
#include "engine/warprun.h"
#include "jobs/morphjobrun.h"
#include "model/bmpimage.h"
#include "model/pngencode.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "model/vectorfile.h"
#include "tests/support/testutil.h"
#include "tests/support/videodecode.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

// The same pairs go into the project file in SetUp and through PairListOf into the engine, so the
// tool and the expected frames start from equal values. The coordinates stay inside the 16 x 12
// test pictures: x goes up to 14 and y up to 11.
const std::vector<PairValues> kPairs = {
    {vektor({4, 2}, {14, 3}), vektor({2, 1}, {12, 6}), 20, 1.5f, 0.5f},
    {vektor({4, 9}, {10, 11}), vektor({3, 10}, {11, 11}), 2, 1, 1},
};

// The fixture gives a test one folder with a start picture, an end picture and a project naming
// both. Run starts the tool as a process of its own, EngineFrames computes the expected files in
// this process from the same bytes, and the tests compare the two byte for byte. A change in the
// engine therefore moves both sides, while a tool that drops or misreads an option moves just one.
class Render : public testing::Test {
protected:
    void SetUp() override {
        dir = test::TempDir();
        start = test::CoordinateBmp(16, 12);
        end = test::CoordinateBmp(16, 12);
        // Starting behind the header keeps the size fields valid, so the end picture differs in
        // its pixel bytes alone. The cast keeps the low eight bits: a byte of 100 gives 301,
        // stored as 45.
        for (std::size_t i = kBmpHeaderSize; i < end.size(); ++i)
            end[i] = static_cast<std::uint8_t>(end[i] * 3 + 1);
        test::WriteFile(dir + "/s.bmp", start);
        test::WriteFile(dir + "/e.bmp", end);
        // No output settings are put in here, so a run on this project shows the tool's defaults.
        // Tests that need settings load the file, set its output and save it again.
        ProjectFileData data;
        data.startPicture = dir + "/s.bmp";
        data.endPicture = dir + "/e.bmp";
        data.pairs = kPairs;
        SaveProjectFile(dir + "/p.zeltra", data);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Gives the tool's exit code and leaves its error text in err, replacing that of the run
    // before. The arguments go through a shell as they stand, so paths in them need the quotes
    // that In adds.
    int Run(const std::string& args) {
        // The time limit keeps a hanging tool from blocking the test run; timeout then exits with
        // 124, which matches none of the codes the tests expect.
        const std::string cmd = std::string("timeout 60 '") + ZELTRA_BATCH + "' -q " + args +
                                " >/dev/null 2>'" + dir + "/err.txt'";
        const int status = std::system(cmd.c_str());
        const auto bytes = test::ReadFile(dir + "/err.txt");
        err.assign(bytes.begin(), bytes.end());
        // std::system returns a wait status, not the exit code, so it has to be unpacked before it
        // is compared. The -1 for a shell that did not exit normally can't be mistaken for an exit
        // code, which is 0 to 255.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The quotes are part of the result, for the shell. Code that opens a file itself must join
    // dir and the name instead, or it would look for a name with quotes in it.
    std::string In(const std::string& name) const { return "'" + dir + "/" + name + "'"; }

    // The engine's frames of the project's pictures and pairs with `options`.
    std::vector<std::vector<std::uint8_t>> EngineFrames(const std::vector<std::uint8_t>& endFile,
                                                        int N, const EngineOptions& options) {
        Project p;
        // The start picture is the fixture's, but the end comes from the caller, so that a test
        // can pass a picture already fitted to the start's size.
        p.SetImages(MemoryStream(start), MemoryStream(endFile), "end");
        p.Pairs = PairListOf(kPairs);
        // A folder apart from the tool's m keeps the engine's f1.bmp from overwriting the tool's
        // frame of that name before the two are compared.
        const std::string engineDir = dir + "/engine";
        // Tests call this more than once, and create_directories accepts a folder that is already
        // there. Later calls reuse the file names, which is fine as the frames are read into
        // memory before returning.
        fs::create_directories(engineDir);
        RunMorph(p, N, engineDir + "/f", {}, options);
        std::vector<std::vector<std::uint8_t>> frames;
        // Files are numbered from 1 and the vector from 0, so frame k is found at index k - 1 in
        // the tests.
        for (int k = 1; k <= N; ++k)
            frames.push_back(test::ReadFile(engineDir + "/f" + std::to_string(k) + ".bmp"));
        return frames;
    }
    // Reads what the latest run left under m/f: the test must have created the folder m and passed
    // In("m/f") as the prefix. The next run with that prefix replaces the files, so compare before
    // running again.
    std::vector<std::uint8_t> ToolFrame(int k, const char* ext = ".bmp") const {
        return test::ReadFile(dir + "/m/f" + std::to_string(k) + ext);
    }

    std::string dir, err;
    // Whole BMP files, header included, which is why they can be written to disk and loaded as
    // streams unchanged.
    std::vector<std::uint8_t> start, end;
};

// Sets these three and leaves the other options as EngineOptions has them, so a result can be
// compared with the plain {} used for the defaults.
EngineOptions Options(Edges e, Sampling s, Ease ease) {
    EngineOptions o;
    o.edges = e;
    o.sampling = s;
    o.ease = ease;
    return o;
}

}  // namespace

TEST_F(Render, UnknownValuesAndMisplacedOptionsAreUsageErrors) {
    // Both base commands are complete by themselves, so the piece a case appends is what makes it
    // wrong. The base's --frames 2 also matters: it is what clashes with --shape-t, and its
    // --project makes a second one a repeat.
    const std::string morph =
        "morph --project " + In("p.zeltra") + " --frames 2 --prefix " + In("f");
    const std::string warp = "warp --project " + In("p.zeltra") + " --out " + In("w.bmp");
    struct Case {
        std::string args, message;
    };
    // The numbers probe the edges of each check: 0 and 52 lie one outside 1 to 51, and 1.5x starts
    // as a number but does not end as one. The nan case needs care, since it can parse as a float
    // and compares false with both bounds, so a test for "below or above" alone would let it pass.
    const Case cases[] = {
        {morph + " --edges wrap", "--edges takes black|extend, not \"wrap\""},
        {morph + " --sampling cubic", "--sampling takes nearest|bilinear, not \"cubic\""},
        {morph + " --ease fast", "--ease takes linear|smooth, not \"fast\""},
        {morph + " --frame-format tiff", "--frame-format takes bmp|png, not \"tiff\""},
        {morph + " --fit crop", "--fit takes cover|contain|stretch|faces, not \"crop\""},
        {morph + " --dither floyd", "--dither takes none|bayer|sierra, not \"floyd\""},
        {morph + " --video " + In("v.mp4") + " --quality 0",
         "--quality needs a whole number from 1 to 51, not \"0\""},
        {morph + " --video " + In("v.mp4") + " --quality 52",
         "--quality needs a whole number from 1 to 51, not \"52\""},
        {morph + " --quality 20", "--quality needs --video"},
        {warp + " --ease smooth", "--ease is not an option of the warp command"},
        {warp + " --frame-format png", "--frame-format is not an option of the warp command"},
        {morph + " --shape-ease fast", "--shape-ease takes linear|smooth, not \"fast\""},
        {warp + " --colour-ease smooth", "--colour-ease is not an option of the warp command"},
        {warp + " --shape-t 1.5x", "--shape-t needs a number from -100 to 100, not \"1.5x\""},
        {warp + " --colour-t nan", "--colour-t needs a number from -100 to 100, not \"nan\""},
        {warp + " --shape-t 1e9", "--shape-t needs a number from -100 to 100, not \"1e9\""},
        {morph + " --shape-t 1.5",
         "--shape-t and --colour-t make one frame: --frames 2 does not go with them"},
        // Options that would be taken and not used.
        {morph + " --video " + In("v.gif") + " --quality 20",
         "--quality is the quality factor of an .mp4 or .webm video; a GIF takes --dither"},
        {morph + " --video " + In("v.mp4") + " --dither bayer",
         "--dither is for a GIF's palette; an .mp4 or .webm video takes --quality"},
        {morph + " --project " + In("p.zeltra"),
         "--project takes one project file for the morph command"},
        {"pairs --faces --start " + In("s.bmp") + " --end " + In("e.bmp") + " --out " +
             In("p.vek") + " --project " + In("p.zeltra"),
         "--project is not an option of the pairs command"},
        {"pairs --faces --start " + In("s.bmp") + " --end " + In("e.bmp") + " --out " +
             In("p.vek") + " --sampling bilinear",
         "--sampling is not an option of the pairs command"},
        {"pairs --faces --start " + In("s.bmp") + " --end " + In("e.bmp") + " --out " +
             In("p.vek") + " --edges extend",
         "--edges is not an option of the pairs command"},
    };
    for (const Case& c : cases) {
        // Exit code 2 stands for a wrong command line, against 1 in the tests below where the
        // arguments are well formed but a picture or project can't be used.
        EXPECT_EQ(Run(c.args), 2) << c.args;
        // Just the first line is compared, so text after it is free to change. Without a newline
        // find gives npos and substr takes the whole text.
        EXPECT_EQ(err.substr(0, err.find('\n')), "zeltra-batch: " + c.message) << c.args;
    }
    EXPECT_FALSE(fs::exists(dir + "/f1.bmp"));
    EXPECT_FALSE(fs::exists(dir + "/w.bmp"));
}

TEST_F(Render, EdgesSamplingAndEaseAreTheEnginesAndPngFramesTheSamePixels) {
    fs::create_directory(dir + "/m");
    const std::string in = " --start " + In("s.bmp") + " --end " + In("e.bmp") + " --project " +
                           In("p.zeltra") + " --frames 3 --prefix " + In("m/f");
    ASSERT_EQ(Run("morph" + in + " --edges extend --sampling bilinear --ease smooth"), 0) << err;
    const auto expected =
        EngineFrames(end, 3, Options(Edges::Extend, Sampling::Bilinear, Ease::Smooth));
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(ToolFrame(k), expected[k - 1]) << k;
    // The defaults are the original bytes.
    ASSERT_EQ(Run("morph" + in), 0) << err;
    const auto plain = EngineFrames(end, 3, {});
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(ToolFrame(k), plain[k - 1]) << k;
    // Guards the comparisons above: if the options made no difference in the engine, a tool that
    // ignored them would pass too.
    EXPECT_NE(plain[0], expected[0]);

    ASSERT_EQ(Run("morph" + in + " --frame-format png"), 0) << err;
    for (int k = 1; k <= 3; ++k) {
        const auto png = ToolFrame(k, ".png");
        // Eight bytes is the length of the PNG signature, whose second to fourth bytes spell PNG.
        // The assertion must come first, as it ends the test before a short vector is indexed.
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png[1], 'P');
        EXPECT_EQ(png[2], 'N');
    }
}

TEST_F(Render, AProjectGivesPicturesPairsAndSettingsAndTheCommandLineWins) {
    // Loading and changing the saved project keeps its pictures and pairs, so the settings are the
    // one thing added.
    ProjectFileData data = LoadProjectFile(dir + "/p.zeltra");
    OutputSettings s;
    s.edges = Edges::Extend;
    s.sampling = Sampling::Bilinear;
    data.output = s;
    SaveProjectFile(dir + "/p.zeltra", data);
    fs::create_directory(dir + "/m");
    const std::string in = " --project " + In("p.zeltra") + " --frames 2 --prefix " + In("m/f");
    ASSERT_EQ(Run("morph" + in), 0) << err;
    const auto fromProject =
        EngineFrames(end, 2, Options(Edges::Extend, Sampling::Bilinear, Ease::Linear));
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(ToolFrame(k), fromProject[k - 1]) << k;
    // Both stored settings are overridden with the default values, so the frames must equal those
    // made with plain options; one setting still taken from the project would show.
    ASSERT_EQ(Run("morph" + in + " --sampling nearest --edges black"), 0) << err;
    const auto plain = EngineFrames(end, 2, {});
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(ToolFrame(k), plain[k - 1]) << k;

    // A warp of the project too.
    ASSERT_EQ(Run("warp --project " + In("p.zeltra") + " --out " + In("w.bmp")), 0) << err;
    Project p;
    p.SetImages(MemoryStream(start), MemoryStream(end), "end");
    p.Pairs = PairListOf(kPairs);
    // RunWarp leaves its result in the project's end picture, which is why EndBmp is read
    // afterwards.
    RunWarp(p, {}, Options(Edges::Extend, Sampling::Bilinear, Ease::Linear));
    EXPECT_EQ(test::ReadFile(dir + "/w.bmp"), p.EndBmp->Vector());
}

TEST_F(Render, AProjectWithAMissingPictureIsRefusedNamingIt) {
    // The project was saved while the picture still existed, so it goes on naming a path that no
    // longer leads to a file.
    fs::remove(dir + "/e.bmp");
    EXPECT_EQ(Run("morph --project " + In("p.zeltra") + " --frames 2 --prefix " + In("f")), 1);
    // The whole error text is compared here, final newline included, so nothing may be printed
    // before or after the message.
    EXPECT_EQ(err, "zeltra-batch: Cannot open project " + dir + "/p.zeltra: its end picture " +
                       dir + "/e.bmp is missing\n");
    EXPECT_FALSE(fs::exists(dir + "/f1.bmp"));
}

// A project without pairs (or whose pairs a later "pairs" key emptied)
// would warp nothing and morph nothing: refused as an empty vector file is,
// and nothing is written.
TEST_F(Render, AProjectWithoutPairsIsRefused) {
    ProjectFileData data = LoadProjectFile(dir + "/p.zeltra");
    data.pairs.clear();
    SaveProjectFile(dir + "/p.zeltra", data);
    const std::string refusal =
        "zeltra-batch: Cannot use project " + dir + "/p.zeltra: it holds no line pairs\n";
    for (const std::string& command :
         {"morph --project " + In("p.zeltra") + " --frames 2 --prefix " + In("f"),
          "warp --project " + In("p.zeltra") + " --out " + In("w.bmp")}) {
        EXPECT_EQ(Run(command), 1) << command;
        EXPECT_EQ(err, refusal) << command;
    }
    EXPECT_FALSE(fs::exists(dir + "/f1.bmp"));
    EXPECT_FALSE(fs::exists(dir + "/w.bmp"));
    // Pairs given beside the project are used.
    RadaVektoru* list = PairListOf(kPairs);
    test::WriteFile(dir + "/v.vek", SerializePairs(list));
    FreePairList(list);
    // The pictures still come from the project, and the vector file fills in for the pairs it
    // lacks. The same project was refused just above without it.
    EXPECT_EQ(Run("warp --project " + In("p.zeltra") + " --vectors " + In("v.vek") + " --out " +
                  In("w.bmp")),
              0)
        << err;
}

// A project's frame rate too high for a GIF is told before the run, not
// after it.
TEST_F(Render, AProjectsRateTooHighForAGifIsToldFirst) {
    ProjectFileData data = LoadProjectFile(dir + "/p.zeltra");
    OutputSettings s;
    // A GIF delay of one hundredth of a second gives 100 frames a second; 150 would need two
    // thirds of a hundredth, which the format can't hold.
    s.fps = 150;
    data.output = s;
    SaveProjectFile(dir + "/p.zeltra", data);
    EXPECT_EQ(
        Run("morph --project " + In("p.zeltra") + " --frames 2 --no-frames --video " + In("v.gif")),
        2);
    EXPECT_EQ(err.substr(0, err.find('\n')),
              "zeltra-batch: The project's frame rate for a GIF can be at most 100 (it times its "
              "frames in hundredths of a second), not 150");
    EXPECT_FALSE(fs::exists(dir + "/v.gif"));
}

TEST_F(Render, AnEndPictureOfAnotherSizeNeedsFit) {
    const std::vector<std::uint8_t> small = test::CoordinateBmp(10, 7);
    test::WriteFile(dir + "/small.bmp", small);
    fs::create_directory(dir + "/m");
    // The pictures named here take the place of the project's own, while its pairs still apply.
    const std::string in = " --start " + In("s.bmp") + " --end " + In("small.bmp") + " --project " +
                           In("p.zeltra") + " --frames 1 --prefix " + In("m/f");
    EXPECT_EQ(Run("morph" + in), 1);
    EXPECT_EQ(err, "zeltra-batch: Cannot use " + dir +
                       "/small.bmp as the end picture: it is 10 x 7 pixels, the start picture 16 "
                       "x 12. Give --fit cover (scale and crop), --fit contain (scale and pad "
                       "with black), --fit stretch or --fit faces (laid by its face onto the "
                       "start picture's) to bring it to the start picture's size\n");
    EXPECT_FALSE(fs::exists(dir + "/m/f1.bmp"));
    // These three modes follow from the picture and the target size alone, so FitPicture can give
    // the expected end picture directly.
    for (Fit fit : {Fit::Cover, Fit::Contain, Fit::Stretch}) {
        // Each pass writes the same m/f1.bmp, so the frame has to be compared before the next mode
        // runs.
        ASSERT_EQ(Run("morph" + in + " --fit " + std::string(NameOf(fit))), 0) << err;
        MemoryStream fitted = FitPicture(MemoryStream(small), 16, 12, fit);
        EXPECT_EQ(ToolFrame(1), EngineFrames(fitted.Vector(), 1, {})[0]) << NameOf(fit);
    }
}

// The project's video settings apply where the command line says nothing;
// the quality factor reaches the encoder.
TEST_F(Render, AProjectsVideoSettingsAndTheQualityReachTheVideo) {
    ProjectFileData data = LoadProjectFile(dir + "/p.zeltra");
    OutputSettings s;
    s.fps = 10;
    s.withEnds = true;
    data.output = s;
    SaveProjectFile(dir + "/p.zeltra", data);
    const std::string in = "morph --project " + In("p.zeltra") + " --frames 3 --no-frames";
    ASSERT_EQ(Run(in + " --video " + In("v.gif")), 0) << err;
    test::DecodedVideo v = test::DecodeVideo(dir + "/v.gif");
    EXPECT_EQ(v.frames.size(), 5u);  // the two ends and three frames
    // The factor 1.0 makes this a floating-point division; in integers a rate of 21/2 would pass
    // as 10. Exact equality works because 10 and 20 frames a second are whole delays of 10 and 5
    // hundredths.
    EXPECT_EQ(v.rateNum * 1.0 / v.rateDen, 10);
    ASSERT_EQ(Run(in + " --video " + In("v.gif") + " --fps 20"), 0) << err;
    v = test::DecodeVideo(dir + "/v.gif");
    EXPECT_EQ(v.rateNum * 1.0 / v.rateDen, 20);

    ASSERT_EQ(Run(in + " --video " + In("fine.mp4") + " --quality 5"), 0) << err;
    ASSERT_EQ(Run(in + " --video " + In("coarse.mp4") + " --quality 45"), 0) << err;
    // A lower quality factor means finer coding and more bytes. Comparing sizes shows that the
    // value reached the encoder without depending on its exact output.
    EXPECT_GT(fs::file_size(dir + "/fine.mp4"), fs::file_size(dir + "/coarse.mp4"));
}

// One frame at a shape and a colour t of its own, from the morph and from
// the warp, and the shape's own easing: the engine's frames with the same
// options.
TEST_F(Render, ShapeAndColourTimesAndEasesAreTheEngines) {
    fs::create_directory(dir + "/m");
    const std::string in =
        " --start " + In("s.bmp") + " --end " + In("e.bmp") + " --project " + In("p.zeltra");
    // No --frames is given: a shape or colour t of its own makes a single frame, and the usage
    // test shows that --frames 2 is refused beside it.
    ASSERT_EQ(Run("morph" + in + " --shape-t 1.5 --colour-t 0.25 --prefix " + In("m/f")), 0) << err;
    EngineOptions caricature;
    // A t above 1 carries the lines past their end position, while the colours stay a quarter of
    // the way from start to end.
    caricature.shapeT = 1.5f;
    caricature.colourT = 0.25f;
    const auto expected = EngineFrames(end, 1, caricature);
    EXPECT_EQ(ToolFrame(1), expected[0]);
    EXPECT_NE(expected[0], EngineFrames(end, 1, {})[0]);
    EXPECT_FALSE(fs::exists(dir + "/m/f2.bmp"));

    // The warp with both t's is that frame; with the shape alone, the start
    // picture's colours on the lines at 1.5.
    ASSERT_EQ(Run("warp" + in + " --shape-t 1.5 --colour-t 0.25 --out " + In("w.bmp")), 0) << err;
    EXPECT_EQ(test::ReadFile(dir + "/w.bmp"), expected[0]);
    ASSERT_EQ(Run("warp" + in + " --shape-t 1.5 --out " + In("w.bmp")), 0) << err;
    // The warp above was given no --colour-t, and its colours must then be those of the start
    // picture, which is t = 0.
    caricature.colourT = 0.0f;
    EXPECT_EQ(test::ReadFile(dir + "/w.bmp"), EngineFrames(end, 1, caricature)[0]);

    ASSERT_EQ(Run("morph" + in + " --frames 3 --prefix " + In("m/f") + " --shape-ease smooth"), 0)
        << err;
    EngineOptions shapeEased;
    // The general ease stays at its default, so the shape alone is eased. The last check below
    // compares this with easing set for the whole morph, to show that the two options are not the
    // same.
    shapeEased.shapeEase = Ease::Smooth;
    const auto eased = EngineFrames(end, 3, shapeEased);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(ToolFrame(k), eased[k - 1]) << k;
    EXPECT_NE(eased[0],
              EngineFrames(end, 3, Options(Edges::Black, Sampling::Nearest, Ease::Smooth))[0]);
}

namespace {

// An alpha picture of the fixture's size: a disc on a transparent ground.
std::vector<std::uint8_t> DiscAlpha(float cx, float cy, float r) {
    std::vector<std::uint8_t> a = test::CoordinateBmp(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
            // The comparison is strict, so a pixel exactly r away is transparent: for the disc at
            // (7, 6) with r = 5, x = 11 on row 6 gives 16 < 25 and 255, x = 12 gives 25 and 0.
            const std::uint8_t v = dx * dx + dy * dy < r * r ? 255 : 0;
            // BMP rows are stored from the bottom up behind a 54-byte header, hence 11 - y: pixel
            // (0, 0) starts at 54 + 3 * 176 = 582. A row of 16 pixels is 48 bytes, a multiple of
            // four, so there is no padding to count. All three channels get the alpha value.
            std::fill_n(a.begin() + static_cast<std::ptrdiff_t>(54 + 3 * ((11 - y) * 16 + x)), 3,
                        v);
        }
    return a;
}

}  // namespace

// Transparent PNG pictures through the tool: PNG frames and a PNG warp carry
// the engine's alpha, an MP4 and BMP frames are noted once, and a PNG whose
// alpha is 255 everywhere gives the opaque picture's bytes.
TEST_F(Render, TransparentPicturesKeepTheirAlpha) {
    // The two discs differ in place and size, so a mix-up of start and end alpha would change the
    // result.
    const auto startAlpha = DiscAlpha(7, 6, 5), endAlpha = DiscAlpha(9, 5, 4);
    // Both pointers skip the BMP header, since the encoder is handed pixel rows and takes the size
    // as arguments.
    test::WriteFile(dir + "/s.png",
                    EncodePngWithAlpha(start.data() + 54, startAlpha.data() + 54, 16, 12));
    test::WriteFile(dir + "/e.png",
                    EncodePngWithAlpha(end.data() + 54, endAlpha.data() + 54, 16, 12));
    RadaVektoru* list = PairListOf(kPairs);
    test::WriteFile(dir + "/v.vek", SerializePairs(list));
    FreePairList(list);
    const std::string pictures =
        " --start " + In("s.png") + " --end " + In("e.png") + " --vectors " + In("v.vek");
    fs::create_directories(dir + "/m");
    ASSERT_EQ(Run("morph" + pictures +
                  " --frames 2 --frame-format png --sampling bilinear "
                  "--prefix " +
                  In("m/f") + " --video " + In("v.mp4")),
              0)
        << err;
    // The note must come through although Run passes -q. Matching its beginning leaves the rest of
    // the wording free.
    EXPECT_NE(err.find("zeltra-batch: note: The video " + dir +
                       "/v.mp4 is an MP4 (H.264), which has no transparency"),
              std::string::npos)
        << err;
    // The frames and the warp the job gives for the same pictures.
    MorphJob job;
    job.start = std::make_shared<const MemoryStream>(std::vector<std::uint8_t>(start));
    job.end = std::make_shared<const MemoryStream>(std::vector<std::uint8_t>(end));
    job.startAlpha = std::make_shared<const MemoryStream>(std::vector<std::uint8_t>(startAlpha));
    job.endAlpha = std::make_shared<const MemoryStream>(std::vector<std::uint8_t>(endAlpha));
    job.width = 16;
    job.height = 12;
    job.pairs = kPairs;
    job.frames = 2;
    job.settings.sampling = Sampling::Bilinear;
    job.settings.frameFormat = FrameFormat::Png;
    // Another prefix than the tool's m/f, so both sets of frames exist side by side for the
    // comparison.
    job.prefix = dir + "/g";
    // The job returns the number of frames it made, so this also stops the test before files that
    // were not written are read.
    ASSERT_EQ(RunMorphJob(job, {}), 2);
    for (int k = 1; k <= 2; ++k)
        EXPECT_EQ(ToolFrame(k, ".png"), test::ReadFile(dir + "/g" + std::to_string(k) + ".png"))
            << k;

    ASSERT_EQ(Run("warp" + pictures + " --out " + In("w.png")), 0) << err;
    // The job is reused from the morph, which was bilinear, but the warp command was given no
    // --sampling and so uses the default.
    job.settings.sampling = Sampling::Nearest;
    const WarpedPicture warped = RunWarpJobWithAlpha(job, {});
    // Must hold before the alpha is dereferenced below.
    ASSERT_TRUE(warped.alpha.has_value());
    EXPECT_EQ(test::ReadFile(dir + "/w.png"),
              EncodePngWithAlpha(warped.picture.Data() + 54, warped.alpha->Data() + 54, 16, 12));

    // 255 everywhere: the frames of the opaque picture, and no note.
    const std::vector<std::uint8_t> solid(startAlpha.size(), 255);
    // The files are overwritten under their old names, so the arguments in pictures now lead to
    // the solid versions.
    test::WriteFile(dir + "/s.png",
                    EncodePngWithAlpha(start.data() + 54, solid.data() + 54, 16, 12));
    test::WriteFile(dir + "/e.png", EncodePngWithAlpha(end.data() + 54, solid.data() + 54, 16, 12));
    ASSERT_EQ(Run("morph" + pictures + " --frames 2 --prefix " + In("m/o")), 0) << err;
    EXPECT_EQ(err.find("note"), std::string::npos) << err;
    // The engine is given the plain BMP pictures without any alpha, so equal bytes show that an
    // alpha of 255 throughout leaves no trace in the frames.
    const auto opaque = EngineFrames(end, 2, {});
    EXPECT_EQ(test::ReadFile(dir + "/m/o2.bmp"), opaque[1]);
}
