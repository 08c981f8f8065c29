#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/framefile.h"
#include "engine/morph.h"
#include "engine/progress.h"
#include "engine/warprun.h"
#include "jobs/morphjobrun.h"
#include "jobs/sequencerun.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/morphjob.h"
#include "model/project.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

// What a video was given, in order, and whether it was completed.
struct Kept {
    std::vector<std::vector<std::uint8_t>> frames;
    bool finished = false;
};
class KeptVideo : public FrameSink {
public:
    KeptVideo(const MorphJob& job, Kept& kept)
        : bytes_(3 * static_cast<std::size_t>(job.width * job.height)), kept_(kept) {}
    void AddFrame(const std::uint8_t* pixels) override {
        kept_.frames.emplace_back(pixels, pixels + bytes_);
    }
    void Finish(const std::function<void()>& checkpoint) override {
        if (checkpoint) checkpoint();
        kept_.finished = true;
    }

private:
    std::size_t bytes_;
    Kept& kept_;
};

class Job : public testing::Test {
protected:
    void SetUp() override {
        dir = test::TempDir();
        test::MakeTwoPictureProject(p, 36, 20);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The frames RunMorph (the engine on the project itself) writes for
    // these settings, by name.
    std::vector<std::vector<std::uint8_t>> engineFrames(const OutputSettings& s, int N, int first,
                                                        int last) {
        const std::string sub = dir + "/engine";
        fs::create_directory(sub);
        MorphFrames frames{first, last, true};
        frames.format = s.frameFormat;
        RunMorph(p, N, sub + "/f", {}, EngineOptionsFor(s, 1), frames);
        std::vector<std::vector<std::uint8_t>> out;
        for (int k = first; k <= last; ++k)
            out.push_back(test::ReadFile(FrameFileName(sub + "/f", k, s.frameFormat)));
        fs::remove_all(sub);
        return out;
    }
    std::vector<std::uint8_t> pixelsOf(const std::vector<std::uint8_t>& bmp) const {
        return {bmp.begin() + kBmpHeaderSize, bmp.end()};
    }

    Project p;
    std::string dir;
};

// Whatever writes them and however many at a time, the job's files and its
// video's frames are the engine's frames, in order, with the pictures at the
// ends where the slice reaches them.
TEST_F(Job, FilesAndVideoHoldTheEnginesFramesInOrder) {
    struct Case {
        FrameFormat format;
        Sampling sampling;
        Edges edges;
        int first, last;
        bool withEnds;
        int threads;
    };
    const int N = 7;
    for (const Case& c :
         {Case{FrameFormat::Bmp, Sampling::Nearest, Edges::Black, 1, 7, false, 1},
          Case{FrameFormat::Png, Sampling::Bilinear, Edges::Extend, 1, 7, true, 3},
          Case{FrameFormat::Png, Sampling::Nearest, Edges::Black, 2, 4, true, 2},
          Case{FrameFormat::Bmp, Sampling::Bilinear, Edges::Black, 5, 7, true, 0}}) {
        OutputSettings s;
        s.frameFormat = c.format;
        s.sampling = c.sampling;
        s.edges = c.edges;
        s.withEnds = c.withEnds;
        const auto expected = engineFrames(s, N, c.first, c.last);

        MorphJob job = MorphJobOf(p);
        job.settings = s;
        job.frames = N;
        job.first = c.first;
        job.last = c.last;
        job.threads = c.threads;
        job.prefix = dir + "/f";
        job.video = dir + "/v.fake";
        Kept kept;
        Kept* video = &kept;
        MorphJobHooks hooks;
        hooks.openVideo = [&](const MorphJob& j) { return std::make_unique<KeptVideo>(j, kept); };
        std::vector<std::int64_t> shown;
        hooks.showFrame = [&](const MemoryStream&, std::int64_t k) { shown.push_back(k); };
        const std::string what = std::string(NameOf(c.format)) + " " +
                                 std::string(NameOf(c.sampling)) + " " + std::to_string(c.first) +
                                 ".." + std::to_string(c.last);
        EXPECT_EQ(RunMorphJob(job, hooks), c.last - c.first + 1) << what;

        EXPECT_TRUE(video->finished) << what;
        std::vector<std::vector<std::uint8_t>> inVideo;
        if (c.withEnds && c.first == 1) inVideo.push_back(pixelsOf(p.StartBmp->Vector()));
        for (int k = c.first; k <= c.last; ++k) {
            EXPECT_EQ(test::ReadFile(FrameFileName(job.prefix, k, c.format)),
                      expected[static_cast<std::size_t>(k - c.first)])
                << what << " frame " << k;
            EXPECT_EQ(shown.at(static_cast<std::size_t>(k - c.first)), k) << what;
        }
        for (int k = c.first; k <= c.last; ++k) {
            // The pixels of the frame as the engine made them.
            MorphFrames one{k, k, false};
            one.format = c.format;
            std::vector<std::uint8_t> pixels;
            MorphCallbacks cb;
            cb.showFrame = [&](const MemoryStream& f, int) {
                const std::uint8_t* px = FramePixels(f, p);
                pixels.assign(px, px + 3 * p.ImgWidth * p.ImgHeight);
            };
            RunMorph(p, N, "", cb, EngineOptionsFor(s, 1), one);
            inVideo.push_back(pixels);
        }
        if (c.withEnds && c.last == N) inVideo.push_back(pixelsOf(p.EndBmp->Vector()));
        EXPECT_EQ(video->frames, inVideo) << what;
        // Only the frames, no file left behind under another name.
        EXPECT_EQ(test::FileNames(dir).size(), static_cast<std::size_t>(c.last - c.first + 1))
            << what;
        for (const std::string& name : test::FileNames(dir)) fs::remove(dir + "/" + name);
    }
}

// A cancel stops at the next row and says how many frames are on disk: those
// and no others are there, whole, and nothing else is left in the folder.
TEST_F(Job, ACancelTellsTheFramesOnDisk) {
    for (const FrameFormat format : {FrameFormat::Bmp, FrameFormat::Png}) {
        MorphJob job = MorphJobOf(p);
        job.settings.frameFormat = format;
        job.frames = 12;
        job.prefix = dir + "/f";
        MorphJobHooks hooks;
        hooks.progress = [](const JobProgress& at) {
            if (at.stage == JobProgress::Stage::Frame && at.frame == 9) throw Cancelled{};
        };
        std::int64_t done = -1;
        try {
            RunMorphJob(job, hooks);
        } catch (const Cancelled& c) {
            done = c.framesDone;
        }
        ASSERT_GE(done, 0) << NameOf(format);
        EXPECT_LE(done, 8);
        std::set<std::string> expected;
        for (int k = 1; k <= done; ++k)
            expected.insert(fs::path(FrameFileName(job.prefix, k, format)).filename());
        EXPECT_EQ(test::FileNames(dir), expected) << NameOf(format);
        for (const std::string& name : test::FileNames(dir)) fs::remove(dir + "/" + name);
    }
}

// Progress tells the pass, the frame and the row, every row once in order,
// and the frames that are done never go back.
TEST_F(Job, ProgressNamesPassFrameAndRow) {
    MorphJob job = MorphJobOf(p);
    job.frames = 3;
    job.prefix = dir + "/f";
    std::vector<JobProgress> seen;
    MorphJobHooks hooks;
    hooks.progress = [&](const JobProgress& at) { seen.push_back(at); };
    RunMorphJob(job, hooks);
    std::size_t i = 0;
    for (std::int64_t frame = 0; frame <= 3; ++frame)
        for (std::int32_t row = 0; row < p.ImgHeight; ++row, ++i) {
            ASSERT_LT(i, seen.size());
            EXPECT_EQ(seen[i].stage,
                      frame == 0 ? JobProgress::Stage::Map : JobProgress::Stage::Frame);
            EXPECT_EQ(seen[i].frame, frame);
            EXPECT_EQ(seen[i].row, row);
            EXPECT_EQ(seen[i].percent, RowPercent(row, p.ImgHeight));
            EXPECT_EQ(seen[i].frames, 3);
            if (i > 0) {
                EXPECT_GE(seen[i].framesDone, seen[i - 1].framesDone);
            }
        }
    for (; i < seen.size(); ++i) EXPECT_EQ(seen[i].stage, JobProgress::Stage::Finishing);
}

// A frame that cannot be written fails the run with its name; a video is
// then not completed.
TEST_F(Job, AFailedWriteNamesTheFrameAndLeavesNoVideo) {
    MorphJob job = MorphJobOf(p);
    job.frames = 4;
    job.prefix = dir + "/missing/f";
    job.video = dir + "/v.fake";
    Kept kept;
    Kept* video = &kept;
    MorphJobHooks hooks;
    hooks.openVideo = [&](const MorphJob& j) { return std::make_unique<KeptVideo>(j, kept); };
    try {
        RunMorphJob(job, hooks);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(dir + "/missing/f1.bmp"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(video->finished);
}

// The job is a copy: the project may change (or go) while it runs, and the
// warp comes back as a picture for the caller, RunWarp's bytes.
TEST_F(Job, AJobIsACopyAndTheWarpComesBackAsAPicture) {
    const MorphJob job = MorphJobOf(p);
    Project reference;
    test::MakeTwoPictureProject(reference, 36, 20);
    RunWarp(reference, {}, EngineOptions{});
    const std::vector<std::uint8_t> endBefore = p.EndBmp->Vector();
    p.FreePairs();
    p.EndBmp->Vector().assign(p.EndBmp->Size(), 0);
    MemoryStream warped = RunWarpJob(job, {});
    EXPECT_EQ(warped.Vector(), reference.EndBmp->Vector());
    EXPECT_TRUE(std::equal(endBefore.begin(), endBefore.end(), job.end->Bytes().begin(),
                           job.end->Bytes().end()));
}

}  // namespace

namespace {

// A sequence of two steps into one run of files and one video: the pictures
// once at their joints, each step's frames those of its own morph, numbered
// through the whole sequence; a cancel in the second step tells the frames
// on disk.
TEST_F(Job, ASequenceIsItsStepsWithThePicturesAtTheJoints) {
    Project second;
    test::MakeTwoPictureProject(second, 36, 20);
    for (std::size_t b = kBmpHeaderSize; b < second.StartBmp->Size(); ++b)
        second.StartBmp->Data()[b] = static_cast<std::uint8_t>(second.StartBmp->Data()[b] ^ 0x5a);
    std::vector<MorphJob> steps{MorphJobOf(p), MorphJobOf(second)};
    for (MorphJob& step : steps) {
        step.frames = 2;
        step.settings.withEnds = true;
    }
    steps.front().prefix = dir + "/f";
    steps.front().video = dir + "/v.fake";
    steps.front().threads = 3;
    Kept kept;
    MorphJobHooks hooks;
    hooks.openVideo = [&](const MorphJob& j) { return std::make_unique<KeptVideo>(j, kept); };
    EXPECT_EQ(SequenceLength(steps), 7);
    EXPECT_EQ(RunSequenceJob(steps, hooks), 7);

    std::vector<std::vector<std::uint8_t>> expected{p.StartBmp->Vector()};
    for (Project* step : {&p, &second}) {
        fs::create_directories(dir + "/step");
        RunMorph(*step, 2, dir + "/step/f", {}, EngineOptions{1, Isa::Best});
        for (int k = 1; k <= 2; ++k)
            expected.push_back(test::ReadFile(dir + "/step/f" + std::to_string(k) + ".bmp"));
        fs::remove_all(dir + "/step");
        expected.push_back(step->EndBmp->Vector());
    }
    ASSERT_EQ(kept.frames.size(), 7u);
    for (std::size_t k = 1; k <= 7; ++k) {
        EXPECT_EQ(test::ReadFile(dir + "/f" + std::to_string(k) + ".bmp"), expected[k - 1]) << k;
        EXPECT_EQ(kept.frames[k - 1], pixelsOf(expected[k - 1])) << k;
    }
    EXPECT_TRUE(kept.finished);

    for (const std::string& name : test::FileNames(dir)) fs::remove(dir + "/" + name);
    hooks.progress = [](const JobProgress& at) {
        if (at.step == 2 && at.stage == JobProgress::Stage::Frame) throw Cancelled{};
    };
    std::int64_t done = -1;
    try {
        RunSequenceJob(steps, hooks);
    } catch (const Cancelled& c) {
        done = c.framesDone;
    }
    ASSERT_GE(done, 0);
    EXPECT_LE(done, 4);
    EXPECT_EQ(test::FileNames(dir).size(), static_cast<std::size_t>(done));
}

}  // namespace
