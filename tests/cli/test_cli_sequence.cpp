// zeltra-batch sequence: a morph through several pictures in one run, run as
// a program; its frames compared with the two-picture morphs of its steps.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/framefile.h"
#include "model/bmpimage.h"
#include "model/projectedits.h"
#include "model/projectfile.h"
#include "model/radavektoru.h"
#include "model/sequencefile.h"
#include "model/vectorfile.h"
#include "tests/support/testutil.h"
#include "tests/support/videodecode.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Picture i: a gradient of its own, so that every frame tells where it lies.
Bytes Picture(int i, int w = 40, int h = 24) {
    MemoryStream bmp = MakeBmp(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = bmp.Data() + PixelOffset(x, y, w, h);
            p[0] = static_cast<std::uint8_t>(20 + 60 * i + x);
            p[1] = static_cast<std::uint8_t>(200 - 50 * i + y);
            p[2] = static_cast<std::uint8_t>((x * 7 + y * 3 + 40 * i) % 256);
        }
    return bmp.Vector();
}

// Two pairs that move by `d` pixels, so the steps bend their pictures.
Bytes Vectors(float d) {
    const float rows[][11] = {
        {5, 5, 30, 6, 5 + d, 6, 31, 8 + d, 20, 1.5f, 0.5f},
        {10, 20, 28, 12, 11, 19 - d, 27 + d, 12, 10, 1, 1},
    };
    Bytes out;
    for (const auto& r : rows)
        for (const float v : r) {
            const auto bits = std::bit_cast<std::uint32_t>(v);
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    return out;
}

class Sequence : public testing::Test {
protected:
    void SetUp() override {
        dir = test::TempDir();
        for (int i = 1; i <= 3; ++i) test::WriteFile(In(i), Picture(i));
        test::WriteFile(dir + "/v12.vek", Vectors(2));
        test::WriteFile(dir + "/v23.vek", Vectors(-3));
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string In(int i) const { return dir + "/p" + std::to_string(i) + ".bmp"; }
    int Run(const std::string& args) {
        const std::string cmd = std::string("'") + ZELTRA_BATCH + "' " + args + " -q 2>'" + dir +
                                "/err.txt' >/dev/null";
        const int status = std::system(cmd.c_str());
        const Bytes bytes = test::ReadFile(dir + "/err.txt");
        fs::remove(dir + "/err.txt");
        err.assign(bytes.begin(), bytes.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Pictures() const {
        return "--pictures '" + In(1) + "' '" + In(2) + "' '" + In(3) + "' --vectors '" + dir +
               "/v12.vek' '" + dir + "/v23.vek'";
    }
    // The frames of the two-picture morph from picture a to b.
    std::vector<Bytes> Step(int a, int b, const std::string& vectors, int N,
                            const std::string& options = "") {
        const std::string sub = dir + "/step" + std::to_string(a);
        fs::create_directory(sub);
        EXPECT_EQ(Run("morph --start '" + In(a) + "' --end '" + In(b) + "' --vectors '" + dir +
                      "/" + vectors + "' --frames " + std::to_string(N) + " --prefix '" + sub +
                      "/f' " + options),
                  0)
            << err;
        std::vector<Bytes> frames;
        for (int k = 1; k <= N; ++k) frames.push_back(test::ReadFile(FrameFileName(sub + "/f", k)));
        fs::remove_all(sub);
        return frames;
    }
    std::set<std::string> Frames(const std::string& folder) const {
        return test::FileNames(folder);
    }

    std::string dir, err;
};

// With --with-ends every picture is a frame once, at its joint, and the
// frames are numbered through the whole sequence: PREFIX1 is the first
// picture, PREFIX(K + (K - 1) N) the last; between them each step's own
// morph. Without it, the steps' frames follow each other from 1.
TEST_F(Sequence, JointsOnceAndFramesNumberedThroughTheSequence) {
    const int N = 2;
    const std::vector<Bytes> step1 = Step(1, 2, "v12.vek", N, "--sampling bilinear");
    const std::vector<Bytes> step2 = Step(2, 3, "v23.vek", N, "--sampling bilinear");
    for (const bool ends : {true, false}) {
        SCOPED_TRACE(ends ? "with ends" : "without ends");
        const std::string out = dir + (ends ? "/ends" : "/plain");
        fs::create_directory(out);
        ASSERT_EQ(Run("sequence " + Pictures() + " --frames 2 --sampling bilinear --prefix '" +
                      out + "/f'" + (ends ? " --with-ends" : "")),
                  0)
            << err;
        std::vector<Bytes> expected;
        if (ends) expected.push_back(test::ReadFile(In(1)));
        expected.insert(expected.end(), step1.begin(), step1.end());
        if (ends) expected.push_back(test::ReadFile(In(2)));
        expected.insert(expected.end(), step2.begin(), step2.end());
        if (ends) expected.push_back(test::ReadFile(In(3)));
        const std::size_t count = ends ? 3 + 2 * N : 2 * N;
        ASSERT_EQ(expected.size(), count);
        EXPECT_EQ(Frames(out).size(), count);
        for (std::size_t k = 1; k <= count; ++k)
            EXPECT_EQ(test::ReadFile(FrameFileName(out + "/f", static_cast<std::int64_t>(k))),
                      expected[k - 1])
                << "frame " << k;
    }
}

// Project files give each step its pictures, pairs and settings: the same
// frames as the pictures and vector files do; the video holds every frame.
TEST_F(Sequence, FromProjectsAndIntoAVideo) {
    // A project of two pictures and the pairs of a vector file.
    const auto project = [&](int a, int b, const std::string& vectors, const std::string& name) {
        RadaVektoru* head = nullptr;
        LoadVectorFile(dir + "/" + vectors, head);
        ProjectFileData data;
        data.startPicture = In(a);
        data.endPicture = In(b);
        data.pairs = AllPairValues(head);
        FreePairList(head);
        SaveProjectFile(dir + "/" + name, data);
    };
    project(1, 2, "v12.vek", "a.zeltra");
    project(2, 3, "v23.vek", "b.zeltra");
    fs::create_directory(dir + "/pr");
    fs::create_directory(dir + "/pi");
    ASSERT_EQ(Run("sequence --project '" + dir + "/a.zeltra' --project '" + dir +
                  "/b.zeltra' --frames 3 --with-ends --prefix '" + dir + "/pr/f' --video '" + dir +
                  "/s.gif'"),
              0)
        << err;
    ASSERT_EQ(Run("sequence " + Pictures() + " --frames 3 --with-ends --prefix '" + dir + "/pi/f'"),
              0)
        << err;
    for (int k = 1; k <= 3 + 2 * 3; ++k)
        EXPECT_EQ(test::ReadFile(FrameFileName(dir + "/pr/f", k)),
                  test::ReadFile(FrameFileName(dir + "/pi/f", k)))
            << k;
    EXPECT_EQ(test::DecodeVideo(dir + "/s.gif").frames.size(), 9u);
    // A sequence file names the same projects and the frames of each step.
    SequenceFileData sequence;
    sequence.projects = {dir + "/a.zeltra", dir + "/b.zeltra"};
    sequence.frames = 3;
    SaveSequenceFile(dir + "/s.zeltraseq", sequence);
    fs::create_directory(dir + "/sf");
    ASSERT_EQ(Run("sequence --sequence '" + dir + "/s.zeltraseq' --with-ends --prefix '" + dir +
                  "/sf/f'"),
              0)
        << err;
    for (int k = 1; k <= 3 + 2 * 3; ++k)
        EXPECT_EQ(test::ReadFile(FrameFileName(dir + "/sf/f", k)),
                  test::ReadFile(FrameFileName(dir + "/pi/f", k)))
            << k;
}

TEST_F(Sequence, WrongArgumentsAreUsageErrors) {
    struct Case {
        std::string args, message;
    };
    for (const Case& c : {
             Case{
                 "--pictures '" + In(1) + "' --vectors '" + dir + "/v12.vek' --frames 2 --prefix f",
                 "the sequence command needs --pictures with at least two pictures"},
             Case{"--pictures '" + In(1) + "' '" + In(2) + "' '" + In(3) + "' --vectors '" + dir +
                      "/v12.vek' --frames 2 --prefix f",
                  "--vectors needs one file for each step: 2 for 3 pictures, not 1"},
             Case{Pictures() + " --frames 2 --prefix f --first 2",
                  "--first is not an option of the sequence command (it renders every frame)"},
             Case{Pictures() + " --prefix f", "the sequence command needs --frames"},
         }) {
        EXPECT_EQ(Run("sequence " + c.args), 2) << c.args;
        EXPECT_EQ(err.substr(0, err.find('\n')), "zeltra-batch: " + c.message) << c.args;
    }
}

}  // namespace
