// zeltra-batch's video output and slices: the tool is run as a program, its
// videos decoded again, its frame files compared with the engine's.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/morph.h"
#include "model/bmpimage.h"
#include "model/project.h"
#include "tests/support/testutil.h"
#include "tests/support/videodecode.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A smooth w x h BMP file: start and end run their gradients in opposite
// directions, so every frame differs.
Bytes GradientBmp(int w, int h, bool end) {
    MemoryStream bmp = MakeBmp(w, h);
    const std::size_t row = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int u = end ? w - 1 - x : x, v = end ? h - 1 - y : y;
            std::uint8_t* p = bmp.Data() + kBmpHeaderSize +
                              row * static_cast<std::size_t>(h - 1 - y) +
                              3 * static_cast<std::size_t>(x);
            p[0] = static_cast<std::uint8_t>(30 + u * 180 / (w - 1));
            p[1] = static_cast<std::uint8_t>(40 + v * 160 / (h - 1));
            p[2] = static_cast<std::uint8_t>(60 + (u + v) * 120 / (w + h - 2));
        }
    return bmp.Vector();
}

// Three pairs whose lines stay where they are: the frames blend the two
// gradients and stay smooth. (Lines that move leave one-pixel seams of black
// or of the end's corner colour at the picture's edges, which yuv420p's
// shared chroma cannot hold within the quality asked of the codec.)
// With `moving`, they move a few pixels instead.
Bytes VectorFile(bool moving = false) {
    const float still[][11] = {
        {10, 10, 50, 12, 10, 10, 50, 12, 20, 1.5f, 0.5f},
        {8, 40, 30, 30, 8, 40, 30, 30, 10, 1, 1},
        {55, 20, 55, 44, 55, 20, 55, 44, 15, 2, 0},
    };
    const float moved[][11] = {
        {10, 10, 50, 12, 12, 9, 52, 14, 20, 1.5f, 0.5f},
        {8, 40, 30, 30, 10, 38, 31, 28, 10, 1, 1},
        {55, 20, 55, 44, 53, 22, 54, 45, 15, 2, 0},
    };
    Bytes out;
    for (const auto& r : moving ? moved : still)
        for (const float v : r) {
            const auto bits = std::bit_cast<std::uint32_t>(v);
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    return out;
}

class BatchVideo : public testing::Test {
protected:
    void SetUp() override {
        dir = test::TempDir();
        Inputs(64, 48);
        test::WriteFile(dir + "/p.vek", VectorFile());
    }
    void TearDown() override { fs::remove_all(dir); }

    void Inputs(int w, int h) {
        test::WriteFile(dir + "/s.bmp", GradientBmp(w, h, false));
        test::WriteFile(dir + "/e.bmp", GradientBmp(w, h, true));
    }
    int Run(const std::string& args) {
        const std::string cmd = std::string("'") + ZELTRA_BATCH + "' morph -q --start '" + dir +
                                "/s.bmp' --end '" + dir + "/e.bmp' --vectors '" + dir + "/p.vek' " +
                                args + " >/dev/null 2>'" + dir + "/err.txt'";
        const int status = std::system(cmd.c_str());
        const Bytes bytes = test::ReadFile(dir + "/err.txt");
        fs::remove(dir + "/err.txt");
        err.assign(bytes.begin(), bytes.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string In(const std::string& name) const { return "'" + dir + "/" + name + "'"; }
    // The files the tool left, without its inputs.
    std::set<std::string> Outputs(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
        for (const char* input : {"s.bmp", "e.bmp", "p.vek"}) names.erase(input);
        return names;
    }
    // The pixels of a BMP file the tool wrote or read, top-down.
    static Bytes Pixels(const Bytes& bmp, int w, int h) {
        return test::TopDown(bmp.data() + kBmpHeaderSize, w, h);
    }

    std::string dir, err;
};

// With --video the frames still come as BMP files, the same as without, and
// the video holds them: count, size, rate, duration, and the first and last
// picture within H.264's loss. An odd height is padded to even.
TEST_F(BatchVideo, VideoBesideTheFrames) {
    struct Case {
        int w, h;  // the width is widened to a multiple of 4 on loading
        int loadedW, videoW, videoH;
    };
    for (const Case& c : {Case{64, 48, 64, 64, 48}, Case{63, 47, 64, 64, 48}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Inputs(c.w, c.h);
        const int N = 5;
        ASSERT_EQ(Run("--frames 5 --prefix " + In("f") + " --video " + In("v.mp4")), 0) << err;
        std::set<std::string> expect{"v.mp4"};
        for (int k = 1; k <= N; ++k) expect.insert(FrameFileName("f", k));
        EXPECT_EQ(Outputs(dir), expect);

        fs::create_directory(dir + "/plain");
        ASSERT_EQ(Run("--frames 5 --prefix " + In("plain/f")), 0) << err;
        for (int k = 1; k <= N; ++k) {
            const std::string name = "/f" + std::to_string(k) + ".bmp";
            EXPECT_EQ(test::ReadFile(dir + name), test::ReadFile(dir + "/plain" + name)) << k;
        }
        const test::DecodedVideo v = test::DecodeVideo(dir + "/v.mp4");
        EXPECT_EQ(v.codec, "h264");
        EXPECT_EQ(v.width, c.videoW);
        EXPECT_EQ(v.height, c.videoH);
        EXPECT_EQ(v.rateNum * 1.0 / v.rateDen, 25);
        EXPECT_NEAR(v.seconds, N / 25.0, 0.011);
        ASSERT_EQ(v.frames.size(), static_cast<std::size_t>(N));
        for (const int k : {1, N}) {
            const Bytes bmp = test::ReadFile(dir + "/f" + std::to_string(k) + ".bmp");
            EXPECT_GE(test::Psnr(v.frames[k - 1], c.videoW, Pixels(bmp, c.loadedW, c.h), c.loadedW,
                                 c.loadedW, c.h),
                      35)
                << "frame " << k;
        }
        fs::remove_all(dir + "/plain");
        for (const auto& name : expect) fs::remove(dir + "/" + name);
    }
}

// What the video holds with the start and end pictures added and played
// back; with --no-frames nothing else is written.
TEST_F(BatchVideo, EndsBounceAndRateOfAGif) {
    struct Case {
        std::string flags;
        int frames, fps;
        bool startsWithStart;
    };
    const Case cases[] = {
        {"", 3, 25, false},
        {"--with-ends", 5, 25, true},
        {"--bounce", 5, 25, false},
        {"--with-ends --bounce --fps 10", 9, 10, true},
    };
    const Bytes start = Pixels(test::ReadFile(dir + "/s.bmp"), 64, 48);
    const Bytes end = Pixels(test::ReadFile(dir + "/e.bmp"), 64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(Run("--frames 3 --no-frames --video " + In("v.gif") + " " + c.flags), 0) << err;
        EXPECT_EQ(Outputs(dir), std::set<std::string>{"v.gif"});
        const test::DecodedVideo v = test::DecodeVideo(dir + "/v.gif");
        ASSERT_EQ(v.frames.size(), static_cast<std::size_t>(c.frames));
        EXPECT_EQ(v.rateNum * 1.0 / v.rateDen, c.fps);
        EXPECT_NEAR(v.seconds, c.frames * 1.0 / c.fps, 0.011);
        const double first = test::Psnr(v.frames.front(), 64, start, 64, 64, 48);
        EXPECT_EQ(first >= 30, c.startsWithStart) << first;
        if (c.flags == "--with-ends") {
            EXPECT_GE(test::Psnr(v.frames.back(), 64, end, 64, 64, 48), 30);
        }
        if (c.flags.find("bounce") != std::string::npos) {
            EXPECT_EQ(v.frames.front(), v.frames.back());  // back where it began
        }
        fs::remove(dir + "/v.gif");
    }
}

// A slice writes exactly those frames of the full run, named by their number
// in it; its video holds only them.
TEST_F(BatchVideo, SliceWritesThoseFramesOfTheFullRun) {
    test::WriteFile(dir + "/p.vek", VectorFile(true));
    fs::create_directory(dir + "/full");
    ASSERT_EQ(Run("--frames 6 --prefix " + In("full/f")), 0) << err;
    ASSERT_EQ(Run("--frames 6 --first 3 --last 4 --prefix " + In("f") + " --video " + In("v.webm")),
              0)
        << err;
    EXPECT_EQ(Outputs(dir), (std::set<std::string>{"f3.bmp", "f4.bmp", "full", "v.webm"}));
    for (const char* name : {"/f3.bmp", "/f4.bmp"})
        EXPECT_EQ(test::ReadFile(dir + name), test::ReadFile(dir + "/full" + name)) << name;
    EXPECT_EQ(test::DecodeVideo(dir + "/v.webm").frames.size(), 2u);
}

// Three slices at once under GNU parallel, as a cluster would run them,
// give the files of one full run byte for byte.
TEST_F(BatchVideo, SlicesRunInParallelMakeTheFullRun) {
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is not installed (Debian package parallel)";
    test::WriteFile(dir + "/p.vek", VectorFile(true));
    fs::create_directory(dir + "/full");
    fs::create_directory(dir + "/sliced");
    ASSERT_EQ(Run("--frames 8 --prefix " + In("full/f")), 0) << err;
    const std::string cmd = "parallel --will-cite --halt now,fail=1 --colsep ' ' '" +
                            std::string(ZELTRA_BATCH) + "' morph -q --start " + In("s.bmp") +
                            " --end " + In("e.bmp") + " --vectors " + In("p.vek") +
                            " --frames 8 --first {1} --last {2} --prefix " + In("sliced/f") +
                            " ::: '1 3' '4 6' '7 8' 2>'" + dir + "/err.txt'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(Outputs(dir + "/sliced"), Outputs(dir + "/full"));
    for (int k = 1; k <= 8; ++k) {
        const std::string name = "/f" + std::to_string(k) + ".bmp";
        const Bytes full = test::ReadFile(dir + "/full" + name);
        ASSERT_FALSE(full.empty());
        EXPECT_EQ(test::ReadFile(dir + "/sliced" + name), full) << k;
    }
}

TEST_F(BatchVideo, WrongValuesAreUsageErrors) {
    struct Case {
        std::string args, says;
    };
    const Case cases[] = {
        {"--frames 5 --first 0 --last 2 --prefix x", "--first needs a frame number of at least 1"},
        {"--frames 5 --first 2 --last 6 --prefix x", "--last 6 lies beyond the 5 frames"},
        {"--frames 5 --first 4 --last 3 --prefix x", "--first 4 comes after --last 3"},
        {"--frames 5 --first two --prefix x", "--first needs a whole number"},
        {"--frames 5 --prefix x --video v.mp4 --fps 0", "--fps needs a whole number from 1"},
        {"--frames 5 --prefix x --video v.mp4 --fps -2", "--fps needs a whole number from 1"},
        {"--frames 5 --prefix x --fps 10", "--fps needs --video"},
        {"--frames 5 --prefix x --bounce", "--bounce needs --video"},
        {"--frames 5 --no-frames", "--no-frames needs --video"},
        {"--frames 5 --video v.mp4", "the morph command needs --prefix"},
        {"--frames 5 --no-frames --video v.mp4 --prefix x", "--no-frames writes no frame files"},
        {"--frames 5 --no-frames --video v.avi", "Cannot write video v.avi: unknown video format"},
        {"--frames 5 --first 2 --no-frames --video v.gif --bounce", "--bounce needs the whole"},
        // Told before the run rather than after it, or never.
        {"--frames 5 --prefix ''", "--prefix needs the beginning of the frame file names"},
        {"--frames 5 --prefix x --end ''", "--end needs a file name, not an empty text"},
        {"--frames 5 --no-frames --video v.gif --fps 101",
         "--fps for a GIF can be at most 100 (it times its frames in hundredths of a second), "
         "not 101"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 2) << c.args;
        EXPECT_NE(err.find("zeltra-batch: " + c.says), std::string::npos) << c.args << ": " << err;
    }
    // The warp has none of these options.
    const std::string warp = std::string("'") + ZELTRA_BATCH + "' warp --start " + In("s.bmp") +
                             " --vectors " + In("p.vek") + " --out " + In("o.bmp") + " --video " +
                             In("v.mp4") + " 2>/dev/null";
    const int status = std::system(warp.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    EXPECT_TRUE(Outputs(dir).empty());
}

// A video that cannot be written fails before any frame is computed: exit
// 1, the file named, nothing written.
TEST_F(BatchVideo, UnwritableVideoWritesNothing) {
    EXPECT_EQ(Run("--frames 3 --prefix " + In("f") + " --video " + In("nofolder/v.mp4")), 1);
    EXPECT_NE(err.find(dir + "/nofolder/v.mp4"), std::string::npos) << err;
    EXPECT_TRUE(Outputs(dir).empty());
}

}  // namespace
