// Runs the built zeltra-batch and compares its files with the engine called
// directly on the same input.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/morph.h"
#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/project.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

// One line pair in file order: f[0] to f[3] are the start P and Q, f[4] to f[7] the end P and Q,
// f[8] to f[10] ParamA, ParamB and ParamP.
struct Record {
    float f[11];
};

// Encodes the records by hand instead of calling SerializePairs, so an error shared by the
// program's writer and reader cannot cancel out here. Three records give 132 bytes.
std::vector<std::uint8_t> VectorFile(const std::vector<Record>& records) {
    std::vector<std::uint8_t> out;
    for (const Record& r : records)
        for (float v : r.f) {
            const auto bits = std::bit_cast<std::uint32_t>(v);
            // Low byte first: 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F.
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    return out;
}

// Used both for p.vek and for the engine's project, so the two sides work on the same pairs. All
// points lie inside the 16 x 12 test pictures.
const std::vector<Record> kRecords = {
    {{1, 1, 14, 3, 2, 2, 12, 6, 20, 1.5f, 0.5f}},
    {{4, 9, 10, 2, 3, 10, 11, 1, 2, 1, 1}},
    {{15, 11, 2, 11, 15, 10, 1, 11, 10, 2, 0}},
};

// The project the tool builds from the files: records pushed to the head in
// file order.
void EngineProject(Project& p, const std::vector<std::uint8_t>& start,
                   const std::vector<std::uint8_t>& end) {
    p.SetStartImage(MemoryStream(start));
    p.SetEndImage(MemoryStream(end), "end");
    for (const Record& r : kRecords) {
        RadaVektoru* pair = PushPair(p.Pairs, vektor({r.f[0], r.f[1]}, {r.f[2], r.f[3]}),
                                     vektor({r.f[4], r.f[5]}, {r.f[6], r.f[7]}));
        // PushPair takes only the two vektors, so the parameters are set on the pair it returns.
        pair->ParamA = r.f[8];
        pair->ParamB = r.f[9];
        pair->ParamP = r.f[10];
    }
}

// Gives each test its own folder with a start picture, an end picture and a vector file, and runs
// the tool on them through the shell. The members start and end hold the same bytes as s.bmp and
// e.bmp, so a test can feed the engine without reading the files back.
class Batch : public testing::Test {
protected:
    void SetUp() override {
        dir = test::TempDir();
        start = test::CoordinateBmp(16, 12);
        end = test::CoordinateBmp(16, 12);
        // Only pixel bytes change, modulo 256: 0 becomes 1, and 100 becomes 301 - 256 = 45. No
        // byte maps to itself, so the end picture differs from the start in every pixel byte, and
        // a mix-up of the two shows in the results.
        for (std::size_t i = kBmpHeaderSize; i < end.size(); ++i)
            end[i] = static_cast<std::uint8_t>(end[i] * 3 + 1);
        test::WriteFile(dir + "/s.bmp", start);
        test::WriteFile(dir + "/e.bmp", end);
        test::WriteFile(dir + "/p.vek", VectorFile(kRecords));
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the tool with the arguments (already quoted for the shell) and
    // returns its exit status; standard error goes to `err`.
    int Run(const std::string& args) {
        // A tool that hangs is ended after 60 seconds and gives an exit status no test expects.
        // The paths stand in single quotes, so dir must not contain one.
        const std::string cmd = std::string("timeout 60 '") + ZELTRA_BATCH + "' " + args + " >'" +
                                dir + "/out.txt' 2>'" + dir + "/err.txt'";
        // This is a wait status, not an exit code, and has to be unpacked with the macros below;
        // -1 stands for a shell that did not exit normally.
        const int status = std::system(cmd.c_str());
        const auto bytes = test::ReadFile(dir + "/err.txt");
        err.assign(bytes.begin(), bytes.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Standard output of the latest Run; the next Run overwrites it.
    std::string Out() const {
        const auto bytes = test::ReadFile(dir + "/out.txt");
        return {bytes.begin(), bytes.end()};
    }
    // The quotes are for the shell behind Run. Code that opens the file itself, or starts the tool
    // without a shell, has to use the bare path.
    std::string In(const std::string& name) const { return "'" + dir + "/" + name + "'"; }
    // The start picture with its rows stored top down (a negative height), a
    // BMP layout that goes through the picture converter: topdown.bmp.
    void WriteTopDownStart() const {
        std::vector<std::uint8_t> topDown = start;
        const std::size_t row = 3 * 16;
        // File row 0 receives stored row 11, which begins 528 bytes into the pixel data, so the
        // picture looks the same once the height is negated.
        for (std::size_t y = 0; y < 12; ++y)
            std::copy_n(
                start.begin() + static_cast<std::ptrdiff_t>(kBmpHeaderSize + row * (11 - y)), row,
                topDown.begin() + static_cast<std::ptrdiff_t>(kBmpHeaderSize + row * y));
        const std::int32_t negative = -12;
        std::memcpy(topDown.data() + kOffHeight, &negative, 4);
        test::WriteFile(dir + "/topdown.bmp", topDown);
    }

    // err holds the standard error of the latest run only, so it has to be checked before the next
    // one.
    std::string dir, err;
    std::vector<std::uint8_t> start, end;
};

TEST_F(Batch, WarpWritesWhatTheEngineComputes) {
    Project p;
    EngineProject(p, start, end);
    // The expected picture is computed in this process and left in EndBmp.
    RunWarpReference(p, {});
    // The number of threads must not change a single byte of the result; the empty string leaves
    // the choice to the tool.
    for (const std::string threads : {"", " --threads 1", " --threads 3"}) {
        ASSERT_EQ(Run("warp --start " + In("s.bmp") + " --end " + In("e.bmp") + " --vectors " +
                      In("p.vek") + " --out " + In("w.bmp") + threads),
                  0)
            << err;
        EXPECT_EQ(test::ReadFile(dir + "/w.bmp"), p.EndBmp->Vector()) << threads;
        EXPECT_EQ(err, "");  // no progress bar when standard error is not a terminal
    }
}

TEST_F(Batch, MorphWritesWhatTheEngineComputes) {
    ASSERT_EQ(Run("morph -q --start " + In("s.bmp") + " --end " + In("e.bmp") + " --vectors " +
                  In("p.vek") + " --frames 2 --prefix " + In("m/f")),
              1);  // the folder m does not exist yet: told before the run
    // The whole text is compared, so the message has to name the first frame's full path and
    // nothing else may be printed.
    EXPECT_EQ(err,
              "zeltra-batch: Cannot create file " + dir + "/m/f1.bmp: no such file or directory\n");
    fs::create_directory(dir + "/m");
    ASSERT_EQ(Run("morph --start " + In("s.bmp") + " --end " + In("e.bmp") + " --vectors " +
                  In("p.vek") + " --frames 2 --threads 2 --prefix " + In("m/f")),
              0)
        << err;
    Project p;
    EngineProject(p, start, end);
    const std::string engineDir = dir + "/engine";
    fs::create_directory(engineDir);
    // Writes f1.bmp and f2.bmp into a folder of its own, to be compared with the tool's files of
    // the same names.
    RunMorphReference(p, 2, engineDir + "/f", {});
    for (int k = 1; k <= 2; ++k) {
        const std::string name = "/f" + std::to_string(k) + ".bmp";
        const auto got = test::ReadFile(dir + "/m" + name);
        // Without this, two empty reads would compare equal and pass.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got, test::ReadFile(engineDir + name)) << k;
    }
    // Exactly the two frames: a temporary file left beside them would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/m"), fs::directory_iterator()), 2);
}

TEST_F(Batch, CheckReportsWhatThePairsReadFromOffThePictures) {
    // One pair moved 4 pixels to the right: the morph's map reads the start
    // picture's right 4 columns from off the end picture, the t = 1/2 frame
    // its left 2 columns from off the start picture; nothing folds.
    test::WriteFile(dir + "/shift.vek", VectorFile({{{4, 2, 4, 9, 8, 2, 8, 9, 2, 2, 0.5f}}}));
    ASSERT_EQ(Run("check --start " + In("s.bmp") + " --end " + In("e.bmp") + " --vectors " +
                  In("shift.vek")),
              0)
        << err;
    const std::string expected =
        "pairs: 1\n"
        "t = 0.5 frame: 12.500 % of its pixels from off the start picture, 0.000 % folded over\n"
        "morph map: 25.000 % of the start picture's pixels from off the end picture, 0.000 % "
        "folded over\n"
        "pairs whose lines point opposite ways (over 90 degrees apart): none\n";
    const std::string out = Out();
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    // These pictures are too small for a face (or the tool has no face
    // detection): said, not measured.
    EXPECT_EQ(out.substr(expected.size()).rfind("landmark errors not measured: ", 0), 0u) << out;

    // Pairs drawn the other way round on the end picture are named by the
    // window's numbers, which are the records' places in the vector file.
    test::WriteFile(dir + "/turned.vek", VectorFile({{{4, 2, 4, 9, 8, 9, 8, 2, 2, 2, 0.5f}},
                                                     {{1, 1, 6, 1, 1, 1, 6, 2, 2, 2, 0.5f}},
                                                     {{1, 5, 6, 5, 1, 6, 6, 5, 2, 2, 0.5f}}}));
    ASSERT_EQ(Run("check --start " + In("s.bmp") + " --end " + In("e.bmp") + " --vectors " +
                  In("turned.vek")),
              0)
        << err;
    EXPECT_NE(Out().find("\npairs whose lines point opposite ways (over 90 degrees apart): 1\n"),
              std::string::npos)
        << Out();

    // Without pairs there is nothing to check.
    test::WriteFile(dir + "/none.vek", {});
    EXPECT_EQ(Run("check --start " + In("s.bmp") + " --end " + In("e.bmp") + " --vectors " +
                  In("none.vek")),
              1);
    EXPECT_NE(err.find("none.vek: it holds no line pairs"), std::string::npos) << err;
    EXPECT_EQ(Run("check --start " + In("s.bmp") + " --vectors " + In("p.vek")), 2);
    EXPECT_NE(err.find("the check command needs --end"), std::string::npos) << err;
}

TEST_F(Batch, UsageErrorsExitWith2) {
    // There is no --end here because warp runs without one; for morph its absence is an error,
    // which the last case checks.
    const std::string warpIn = " --start " + In("s.bmp") + " --vectors " + In("p.vek");
    const std::string morphIn = " --start " + In("s.bmp") + " --end " + In("e.bmp") +
                                " --vectors " + In("p.vek") + " --prefix " + In("f");
    // Each case spoils one thing in an otherwise usable command line, apart from the first two,
    // which have no valid command at all.
    const std::string cases[] = {
        "",
        "frobnicate",
        "warp" + warpIn,  // no --out
        "warp" + warpIn + " --out " + In("o.bmp") + " --frames 3",
        "warp" + warpIn + " --out " + In("o.bmp") + " extra",
        "warp" + warpIn + " --out " + In("o.bmp") + " --bogus",
        "morph" + morphIn,  // no --frames
        "morph" + morphIn + " --frames 0",
        "morph" + morphIn + " --frames -3",
        "morph" + morphIn + " --frames many",
        "morph" + morphIn + " --frames 2 --threads 0",
        "warp" + warpIn + " --out " + In("o.bmp") + " --threads two",
        "morph --start " + In("s.bmp") + " --vectors " + In("p.vek") + " --frames 2 --prefix x",
    };
    for (const std::string& args : cases) {
        EXPECT_EQ(Run(args), 2) << args;
        // The exit status alone could come from the shell as well; the prefix shows that the tool
        // itself refused.
        EXPECT_NE(err.find("zeltra-batch: "), std::string::npos) << args << ": " << err;
    }
    // Some of the refused command lines named these outputs, so a run begun before all arguments
    // were checked could have left them behind.
    EXPECT_FALSE(fs::exists(dir + "/o.bmp"));
    EXPECT_FALSE(fs::exists(dir + "/f1.bmp"));
}

// The spellings a command line may use, and what a wrong one is told.
TEST_F(Batch, OptionSpellings) {
    // One reference serves all the spellings, since each of them asks for the same warp.
    Project p;
    EngineProject(p, start, end);
    RunWarpReference(p, {});
    const std::string in = " --vectors=" + In("p.vek") + " --end " + In("e.bmp");
    // --name=value, one-letter options run together, the last value of an
    // option counting, and "--" ending the options.
    for (const std::string& args :
         {"warp --start=" + In("s.bmp") + in + " --out=" + In("w.bmp"),
          "-q warp --start " + In("x.bmp") + " --start " + In("s.bmp") + in + " --out " +
              In("w.bmp"),
          "--start " + In("s.bmp") + in + " --out " + In("w.bmp") + " -- warp"}) {
        // Removed before each run so that the file compared below comes from this spelling. The
        // second command line names x.bmp, which does not exist, so it succeeds only if the
        // earlier --start is dropped without being opened.
        fs::remove(dir + "/w.bmp");
        ASSERT_EQ(Run(args), 0) << args << ": " << err;
        EXPECT_EQ(test::ReadFile(dir + "/w.bmp"), p.EndBmp->Vector()) << args;
    }
    struct Case {
        std::string args, says;
    };
    // Option names are not completed: --sta is unknown although --start begins with it. In -qx the
    // q is accepted and only the x reported, and the number's message repeats the value with its
    // leading space.
    const Case cases[] = {
        {"warp --start", "Missing value after '--start'."},
        {"warp --quiet=yes", "Unexpected value after '--quiet'."},
        {"warp -qx", "Unknown option 'x'."},
        {"warp --sta " + In("s.bmp"), "Unknown option 'sta'."},
        {"warp -- --start " + In("s.bmp"), "unexpected argument \"--start\""},
        {"morph --start " + In("s.bmp") + in + " --prefix f --frames ' 2x'",
         "--frames needs a whole number of at least 1, not \" 2x\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 2) << c.args;
        // rfind with position 0 matches only at the very start, so the first line is fixed while
        // further text may follow it.
        EXPECT_EQ(err.rfind("zeltra-batch: " + c.says + "\n", 0), 0u) << c.args << ": " << err;
    }
}

TEST_F(Batch, HelpAndVersionExitWith0) {
    EXPECT_EQ(Run("--help"), 0);
    // Help asked for is a result, not an error, so it is looked for on standard output.
    EXPECT_NE(Out().find("zeltra-batch"), std::string::npos);
    EXPECT_NE(Out().find("--frames"), std::string::npos);
    EXPECT_EQ(Run("--version"), 0);
    EXPECT_EQ(Out().rfind("zeltra-batch ", 0), 0u) << Out();
}

// Runtime errors: exit 1, a message naming the file, and no output file.
TEST_F(Batch, UnreadableInputsExitWith1AndWriteNothing) {
    // A file of no bytes holds no incomplete record, yet the tool has to refuse it because there
    // would be no pairs to work with.
    test::WriteFile(dir + "/empty.vek", {});
    auto partial = VectorFile(kRecords);
    // 131 bytes are two complete records and a tail of 43 bytes. The tool must refuse the file
    // instead of going on with the two good pairs.
    partial.resize(partial.size() - 1);
    test::WriteFile(dir + "/partial.vek", partial);
    test::WriteFile(dir + "/junk.bmp", {'n', 'o', 'p', 'e'});
    // A valid picture by itself; it fails only because its 8 x 12 pixels do not match the 16 x 12
    // start picture.
    test::WriteFile(dir + "/small.bmp", test::CoordinateBmp(8, 12));
    struct Case {
        // named is the file the message has to mention, the one at fault among the three inputs.
        std::string start, end, vectors, named;
    };
    const Case cases[] = {
        {"missing.bmp", "e.bmp", "p.vek", "missing.bmp"},
        {"junk.bmp", "e.bmp", "p.vek", "junk.bmp"},
        {"s.bmp", "small.bmp", "p.vek", "small.bmp"},
        {"s.bmp", "e.bmp", "missing.vek", "missing.vek"},
        {"s.bmp", "e.bmp", "empty.vek", "empty.vek"},
        {"s.bmp", "e.bmp", "partial.vek", "partial.vek"},
    };
    // Both commands have to refuse the same inputs, so each case runs twice.
    for (const Case& c : cases) {
        const std::string in =
            " --start " + In(c.start) + " --end " + In(c.end) + " --vectors " + In(c.vectors);
        EXPECT_EQ(Run("warp" + in + " --out " + In("o.bmp")), 1) << c.named;
        EXPECT_NE(err.find(dir + "/" + c.named), std::string::npos) << err;
        EXPECT_EQ(Run("morph" + in + " --frames 2 --prefix " + In("f")), 1) << c.named;
        EXPECT_NE(err.find(dir + "/" + c.named), std::string::npos) << err;
    }
    // Here the inputs are good and the output folder is missing, so the message has to name the
    // output path.
    EXPECT_EQ(Run("warp --start " + In("s.bmp") + " --vectors " + In("p.vek") + " --out " +
                  In("nofolder/o.bmp")),
              1);
    EXPECT_NE(err.find(dir + "/nofolder/o.bmp"), std::string::npos) << err;
    for (const auto& e : fs::directory_iterator(dir)) {
        // Comparing just the beginning also catches a leftover whose name is f1 with something
        // added.
        const std::string name = e.path().filename();
        EXPECT_TRUE(name != "o.bmp" && name.rfind("f1", 0) != 0) << name;
    }
}

// Outputs that would destroy an input or fail halfway are refused before
// any work: exit 1, the file and the reason named, the inputs and every
// file there as they were, no frame written.
TEST_F(Batch, OutputsAreCheckedBeforeTheRun) {
    fs::create_symlink(dir + "/s.bmp", dir + "/link.bmp");
    fs::create_symlink(dir + "/loop.bmp", dir + "/loop.bmp");
    test::WriteFile(dir + "/f1.bmp", start);  // a start picture named like frame 1
    const std::string longPrefix = dir + "/" + std::string(250, 'a');  // frame 10: 256 bytes
    const std::string warp = "warp --start " + In("s.bmp") + " --vectors " + In("p.vek");
    const std::string morph =
        "morph --start " + In("s.bmp") + " --end " + In("e.bmp") + " --vectors " + In("p.vek");
    struct Case {
        std::string args, says;
    };
    const Case cases[] = {
        {warp + " --out " + In("p.vek"),
         "Cannot write " + dir + "/p.vek: it is the --vectors file " + dir + "/p.vek"},
        {warp + " --out " + In("link.bmp"),
         "Cannot write " + dir + "/link.bmp: it is the --start file " + dir + "/s.bmp"},
        {warp + " --end " + In("e.bmp") + " --out " + In("e.bmp"),
         "Cannot write " + dir + "/e.bmp: it is the --end file " + dir + "/e.bmp"},
        {"morph --start " + In("f1.bmp") + " --end " + In("e.bmp") + " --vectors " + In("p.vek") +
             " --frames 3 --prefix " + In("f"),
         "Cannot write " + dir + "/f1.bmp: it is the --start file " + dir + "/f1.bmp"},
        {morph + " --frames 3 --prefix " + In("s") + " --first 2 --last 3",
         ""},  // s2.bmp, s3.bmp: no input among them
        {warp + " --out " + In("loop.bmp"),
         "Cannot create file " + dir + "/loop.bmp: too many levels of symbolic links"},
        {morph + " --frames 10 --prefix '" + longPrefix + "'",
         "Cannot create file " + longPrefix + "10.bmp: file name too long"},
        // The check of the last possible frame ends (its counter wrapped and
        // went on for ever); the missing vector file is found after it.
        {"morph --start " + In("s.bmp") + " --end " + In("e.bmp") + " --vectors " + In("none.vek") +
             " --frames 2147483647 --first 2147483647 --prefix " + In("f"),
         "Cannot read vector file " + dir + "/none.vek: Cannot open file " + dir +
             "/none.vek: no such file or directory"},
    };
    for (const Case& c : cases) {
        const int status = Run(c.args);
        if (c.says.empty()) {
            EXPECT_EQ(status, 0) << c.args << ": " << err;
            fs::remove(dir + "/s2.bmp");
            fs::remove(dir + "/s3.bmp");
            continue;
        }
        EXPECT_EQ(status, 1) << c.args;
        EXPECT_EQ(err, "zeltra-batch: " + c.says + "\n") << c.args;
    }
    EXPECT_EQ(test::ReadFile(dir + "/s.bmp"), start);
    EXPECT_EQ(test::ReadFile(dir + "/e.bmp"), end);
    EXPECT_EQ(test::ReadFile(dir + "/f1.bmp"), start);
    EXPECT_EQ(test::ReadFile(dir + "/p.vek"), VectorFile(kRecords));
    EXPECT_TRUE(fs::is_symlink(dir + "/loop.bmp"));
    EXPECT_FALSE(fs::exists(longPrefix + "1.bmp"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 8);  // inputs, links, out/err

    // A frame the user may not replace is found before frame 1 is written.
    if (::geteuid() != 0) {
        test::WriteFile(dir + "/g3.bmp", {'o', 'l', 'd'});
        fs::permissions(dir + "/g3.bmp", fs::perms::owner_read);
        EXPECT_EQ(Run(morph + " --frames 3 --prefix " + In("g")), 1);
        EXPECT_EQ(err, "zeltra-batch: Cannot create file " + dir + "/g3.bmp: permission denied\n");
        EXPECT_FALSE(fs::exists(dir + "/g1.bmp"));
    }
}

// Pictures in the own layout are read by the tool itself, any other through
// the converter module: a top-down BMP gives the bytes of the bottom-up one,
// and the own layout's refusals name the file and the problem.
TEST_F(Batch, OtherPictureLayoutsAreConvertedAndBrokenOnesRefused) {
    WriteTopDownStart();
    // The result keeps the end image's header, so the whole files compare.
    const std::string rest =
        " --end " + In("e.bmp") + " --vectors " + In("p.vek") + " --out " + In("w.bmp");
    ASSERT_EQ(Run("warp -q --start " + In("s.bmp") + rest), 0) << err;
    // Kept in memory because the next run writes to the same w.bmp.
    const auto own = test::ReadFile(dir + "/w.bmp");
    ASSERT_EQ(Run("warp -q --start " + In("topdown.bmp") + rest), 0) << err;
    EXPECT_EQ(test::ReadFile(dir + "/w.bmp"), own);

    std::vector<std::uint8_t> cut = start;
    // The header survives, with 46 of the 576 pixel bytes. The size needed follows from it: 54 +
    // 16 * 12 * 3 = 630.
    cut.resize(100);
    test::WriteFile(dir + "/cut.bmp", cut);
    EXPECT_EQ(Run("warp -q --start " + In("cut.bmp") + rest), 1);
    // The exact text shows that the refusal comes from the tool's own check of the layout and not
    // from a failed attempt to decode the file.
    EXPECT_EQ(err, "zeltra-batch: Cannot load picture " + dir +
                       "/cut.bmp: the file is truncated (16 x 12 pixels need 630 bytes, the file "
                       "has 100)\n");
}

// Installed, the tool finds its modules in the module folder: a top-down
// BMP goes through the picture module and comes out as from the build tree.
TEST_F(Batch, AnInstalledToolFindsItsModules) {
    WriteTopDownStart();
    // Inside the test folder, so TearDown removes the installation too.
    const std::string prefix = dir + "/installed";
    // Installs only the batch component from the finished build tree, so a file missing from that
    // component's install rules shows up below.
    const std::string install = std::string("'") + CMAKE_COMMAND + "' --install '" +
                                ZELTRA_BUILD_DIR + "' --component batch --prefix '" + prefix +
                                "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);
    const std::string tool = prefix + "/bin/zeltra-batch";
    ASSERT_TRUE(fs::exists(tool));
    // The module must not lie beside the program, or the run below would not show that the module
    // folder is searched.
    EXPECT_FALSE(fs::exists(prefix + "/bin/zeltra-batch-pictures.so"));
    const std::string rest =
        " --end " + In("e.bmp") + " --vectors " + In("p.vek") + " --out " + In("w.bmp");
    ASSERT_EQ(Run("warp -q --start " + In("s.bmp") + rest), 0) << err;
    const auto own = test::ReadFile(dir + "/w.bmp");
    // The build tree's result must be gone, or a run that wrote nothing would still compare equal.
    fs::remove(dir + "/w.bmp");
    // Run always starts the tool from the build tree, so the installed one gets its own command
    // line; err and Out() do not reflect this run.
    const std::string run = "'" + tool + "' warp -q --start " + In("topdown.bmp") + rest;
    EXPECT_EQ(std::system(run.c_str()), 0);
    EXPECT_EQ(test::ReadFile(dir + "/w.bmp"), own);
}

// File names are bytes: names that are not UTF-8 are read and written as
// given.
TEST_F(Batch, NamesThatAreNotUtf8AreKeptByteForByte) {
    // The byte 0xFF occurs in no valid UTF-8 text, so a conversion of the name on the way would
    // change it and the file would not be found.
    fs::rename(dir + "/s.bmp", dir + "/in\xff.bmp");
    ASSERT_EQ(Run("morph -q --start " + In("in\xff.bmp") + " --end " + In("e.bmp") + " --vectors " +
                  In("p.vek") + " --frames 2 --prefix " + In("\xff\xfe")),
              0)
        << err;
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the 1
    // would become part of the escape.
    EXPECT_TRUE(fs::exists(dir + "/\xff\xfe"
                                 "1.bmp"));
    EXPECT_TRUE(fs::exists(dir + "/\xff\xfe"
                                 "2.bmp"));
    EXPECT_EQ(Run("warp -q --start " + In("in\xff.bmp") + " --vectors " + In("none\xfe.vek") +
                  " --out " + In("o.bmp")),
              1);
    // Messages have to carry the name's bytes unchanged as well, not just the file calls.
    EXPECT_NE(err.find(dir + "/none\xfe.vek"), std::string::npos) << err;
}

TEST_F(Batch, InputsThatAreNoRegularFilesAndHugeFilesAreRefused) {
    // Opening a pipe for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0644), 0);
    test::WriteFile(dir + "/big.vek", {});
    // 44 * 4194304 bytes is the largest size accepted; this is one whole record more, so only the
    // limit and not an incomplete tail can be the cause. Being sparse, the file takes up hardly
    // any disk space.
    fs::resize_file(dir + "/big.vek", (std::uint64_t{44} << 22) + 44);  // sparse
    struct Case {
        std::string start, vectors, message;
    };
    // A pipe is tried both as a picture and as a vector file. The message differs: for vectors the
    // tool puts its own words in front of the reason.
    const Case cases[] = {
        {"pipe", "p.vek", "Cannot open file " + dir + "/pipe: not a regular file"},
        {"s.bmp", "pipe",
         "Cannot read vector file " + dir + "/pipe: Cannot open file " + dir +
             "/pipe: not a regular file"},
        {"s.bmp", "big.vek",
         "Cannot use vector file " + dir + "/big.vek: it holds more than 4194304 line pairs"},
    };
    for (const Case& c : cases) {
        // `timeout` turns a reader that blocks into a failure, not a hang.
        EXPECT_EQ(Run("warp -q --start " + In(c.start) + " --vectors " + In(c.vectors) + " --out " +
                      In("o.bmp")),
                  1);
        EXPECT_EQ(err, "zeltra-batch: " + c.message + "\n");
    }
    EXPECT_FALSE(fs::exists(dir + "/o.bmp"));
}

TEST_F(Batch, ThreadsAreCappedAtFourPerCore) {
    // A number that is too high is lowered and the run succeeds, unlike --threads 0, which is a
    // usage error. The notice appears in spite of -q.
    ASSERT_EQ(Run("warp -q --start " + In("s.bmp") + " --vectors " + In("p.vek") + " --out " +
                  In("w.bmp") + " --threads 100000"),
              0);
    // hardware_concurrency may return 0 when the count is unknown, which counts as one core here.
    // With 8 cores the cap is 32.
    const int most = 4 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(err, "zeltra-batch: --threads 100000 is more than 4 per core; using " +
                       std::to_string(most) + "\n");
    EXPECT_TRUE(fs::exists(dir + "/w.bmp"));
}

// Ctrl+C or SIGTERM during a run: the frames written so far are complete,
// nothing else is left, and the exit status tells the signal.
class Interrupt : public Batch {
protected:
    // Starts the tool with standard error to err.txt.
    pid_t Start(const std::vector<std::string>& args) {
        // Forks directly instead of using Run because the signal has to reach the tool itself, and
        // Run would put a shell and timeout in between. The caller has to pass the returned pid to
        // Wait, which collects the process and reads err.txt.
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open((dir + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 2);
            // execv wants non-const pointers but does not write through them. The strings belong
            // to args, which stays alive in the child until the program is replaced. Should that
            // fail, _exit leaves without running the test program's own exit handlers.
            std::vector<char*> argv{const_cast<char*>(ZELTRA_BATCH)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(ZELTRA_BATCH, argv.data());
            ::_exit(127);
        }
        return pid;
    }
    // Whether the process has its signal handlers in place.
    static bool catches(pid_t pid, int signal) {
        // Linux lists the caught signals as a hex mask in which signal n has bit n - 1: SIGTERM is
        // 15, so its bit is 0x4000. A process that cannot be looked up counts as not catching.
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
        return false;
    }
    int Wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        const auto bytes = test::ReadFile(dir + "/err.txt");
        err.assign(bytes.begin(), bytes.end());
        // A tool killed by the signal gives 1000 plus its number, 1015 for SIGTERM. That keeps it
        // apart from one that caught the signal, cleaned up and exited with 143.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    // A picture and pairs that take a while: seconds for the whole run.
    void BigInput() {
        test::WriteFile(dir + "/big.bmp", test::CoordinateBmp(1200, 900));
        std::vector<Record> many;
        // The 40 pairs are shifted by 20 pixels each; the last begins at x = 780 and reaches 1080,
        // still inside the width of 1200.
        for (int i = 0; i < 40; ++i) {
            const float d = static_cast<float>(i * 20);
            many.push_back({{d, 10, d + 300, 800, d + 5, 12, d + 290, 790, 20, 1.5f, 0.5f}});
        }
        test::WriteFile(dir + "/many.vek", VectorFile(many));
    }
};

TEST_F(Interrupt, AMorphStopsAfterItsLastCompleteFrame) {
    BigInput();
    fs::create_directory(dir + "/m");
    const pid_t pid =
        Start({"morph", "--start", dir + "/big.bmp", "--end", dir + "/big.bmp", "--vectors",
               dir + "/many.vek", "--frames", "500", "--threads", "1", "--prefix", dir + "/m/f"});
    // The first frame appears whole (it is renamed in when complete).
    for (int i = 0; i < 6000 && !fs::exists(dir + "/m/f1.bmp"); ++i) ::usleep(10000);
    // The wait above lasts at most 60 seconds, so a tool that never writes a frame fails here
    // instead of blocking the test.
    ASSERT_TRUE(fs::exists(dir + "/m/f1.bmp"));
    ::kill(pid, SIGINT);
    // 128 plus the signal number, as shells report it: SIGINT is 2.
    EXPECT_EQ(Wait(pid), 130);
    // Counts every file in the folder, so a half-written one left behind would make the number
    // differ from the one in the message below.
    const std::size_t frames =
        static_cast<std::size_t>(std::distance(fs::directory_iterator(dir + "/m"), {}));
    EXPECT_EQ(err, "zeltra-batch: interrupted after frame " + std::to_string(frames) + " of 500\n");
    // Frames must be numbered from 1 without gaps, as file_size throws for a missing one, and each
    // must have the full length of a picture of the same dimensions.
    for (std::size_t k = 1; k <= frames; ++k)
        EXPECT_EQ(fs::file_size(dir + "/m/f" + std::to_string(k) + ".bmp"),
                  fs::file_size(dir + "/big.bmp"))
            << k;
}

TEST_F(Interrupt, AWarpStopsWithoutOutput) {
    BigInput();
    const pid_t pid = Start({"warp", "--start", dir + "/big.bmp", "--vectors", dir + "/many.vek",
                             "--threads", "1", "--out", dir + "/w.bmp"});
    // A warp shows no file while it runs, so the signal waits for the handler instead, for about 6
    // seconds at least. Sent earlier, SIGTERM would simply kill the process and Wait would return
    // 1015.
    for (int i = 0; i < 6000 && !catches(pid, SIGTERM); ++i) ::usleep(1000);
    ::kill(pid, SIGTERM);
    // 128 + 15 for SIGTERM, chosen by the tool's own exit.
    EXPECT_EQ(Wait(pid), 143);
    EXPECT_EQ(err, "zeltra-batch: interrupted; nothing written\n");
    EXPECT_FALSE(fs::exists(dir + "/w.bmp"));
}

}  // namespace
