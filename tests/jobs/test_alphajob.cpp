// A job on transparent pictures: its PNG frames carry the morph's alpha, the
// video is given it beside the colours, the warp keeps the start's alpha,
// and the colours are the opaque job's bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs/alphanotes.h"
#include "jobs/morphjobrun.h"
#include "jobs/sequencerun.h"
#include "model/bmpimage.h"
#include "model/morphjob.h"
#include "model/pngencode.h"
#include "model/project.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

constexpr std::int32_t W = 36;
constexpr std::int32_t H = 20;
constexpr std::size_t kBytes = 3 * W * H;

// What a video was given: colours and alpha (empty where none came).
struct Given {
    std::vector<std::vector<std::uint8_t>> colours, alphas;
};
class AlphaVideo : public FrameSink {
public:
    explicit AlphaVideo(Given& given) : given_(given) {}
    void AddFrame(const std::uint8_t* pixels) override { AddFrameWithAlpha(pixels, nullptr); }
    void AddFrameWithAlpha(const std::uint8_t* pixels, const std::uint8_t* alpha) override {
        given_.colours.emplace_back(pixels, pixels + kBytes);
        given_.alphas.push_back(alpha ? std::vector<std::uint8_t>(alpha, alpha + kBytes)
                                      : std::vector<std::uint8_t>{});
    }
    void Finish(const std::function<void()>&) override {}

private:
    Given& given_;
};

// A grey picture of alpha values: a band that fades from transparent to
// opaque across the picture, clear at the left.
std::shared_ptr<const MemoryStream> Fade(int from) {
    MemoryStream m = MakeBmp(W, H);
    for (std::int32_t i = 0; i < W * H; ++i) {
        const int x = i % W;
        std::uint8_t* p = m.Data() + kBmpHeaderSize + 3 * i;
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::clamp((x - from) * 20, 0, 255));
    }
    return std::make_shared<const MemoryStream>(std::move(m));
}

class AlphaJob : public testing::Test {
protected:
    void SetUp() override {
        dir = test::TempDir();
        test::MakeTwoPictureProject(p, W, H);
        opaque = MorphJobOf(p);
        opaque.frames = 3;
        opaque.settings.withEnds = true;
        opaque.settings.sampling = Sampling::Bilinear;
        withAlpha = opaque;
        withAlpha.startAlpha = Fade(4);
        withAlpha.endAlpha = Fade(12);
        // The alpha pictures morphed as pictures of their own.
        asGrey = opaque;
        asGrey.start = withAlpha.startAlpha;
        asGrey.end = withAlpha.endAlpha;
    }
    void TearDown() override { fs::remove_all(dir); }

    Given Run(MorphJob job) {
        Given given;
        job.video = "v.webm";
        MorphJobHooks hooks;
        hooks.openVideo = [&](const MorphJob&) { return std::make_unique<AlphaVideo>(given); };
        RunMorphJob(job, hooks);
        return given;
    }

    Project p;
    std::string dir;
    MorphJob opaque, withAlpha, asGrey;
};

TEST_F(AlphaJob, FramesAndVideoCarryTheMorphOfTheAlpha) {
    const Given colours = Run(opaque);
    const Given grey = Run(asGrey);
    const Given both = Run(withAlpha);
    ASSERT_EQ(both.colours.size(), 5u);  // the two pictures and 3 frames
    // The pictures at the ends as they are; the frames' alpha the morph of
    // the alpha pictures (rounded where colours truncate, so within one).
    EXPECT_EQ(both.colours.front(), colours.colours.front());
    EXPECT_EQ(both.colours.back(), colours.colours.back());
    EXPECT_EQ(both.alphas.front(), grey.colours.front());
    ASSERT_EQ(both.alphas.size(), grey.colours.size());
    for (std::size_t f = 0; f < both.alphas.size(); ++f)
        for (std::size_t i = 0; i < both.alphas[f].size(); ++i)
            ASSERT_LE(std::abs(int{both.alphas[f][i]} - int{grey.colours[f][i]}), 1) << f;
    for (const auto& a : colours.alphas) EXPECT_TRUE(a.empty());

    // PNG frames: RGBA, the colours and the alpha of the same frame.
    MorphJob files = withAlpha;
    files.prefix = dir + "/f";
    files.settings.frameFormat = FrameFormat::Png;
    EXPECT_EQ(RunMorphJob(files, {}), 3);
    for (int k = 1; k <= 3; ++k) {
        const auto i = static_cast<std::size_t>(k);
        EXPECT_EQ(test::ReadFile(dir + "/f" + std::to_string(k) + ".png"),
                  EncodePngWithAlpha(both.colours[i].data(), both.alphas[i].data(), W, H))
            << k;
    }
    // Opaque pictures keep writing RGB frames.
    files = opaque;
    files.prefix = dir + "/o";
    files.settings.frameFormat = FrameFormat::Png;
    RunMorphJob(files, {});
    EXPECT_EQ(test::ReadFile(dir + "/o2.png"), EncodePng(colours.colours[2].data(), W, H));
}

// A sequence with one transparent picture has alpha throughout: each step's
// frames as that step's job gives them, the key pictures with their own
// alpha.
TEST_F(AlphaJob, ASequenceCarriesTheAlphaOfAnyPicture) {
    MorphJob first = opaque, second = opaque;
    second.start = opaque.end;
    second.end = opaque.start;
    second.startAlpha = Fade(12);
    first.endAlpha = second.startAlpha;
    first.video = "v.webm";
    Given given;
    MorphJobHooks hooks;
    hooks.openVideo = [&](const MorphJob& job) {
        EXPECT_TRUE(job.HasAlpha());
        return std::make_unique<AlphaVideo>(given);
    };
    RunSequenceJob({first, second}, hooks);
    ASSERT_EQ(given.alphas.size(), 9u);  // 3 pictures, 2 x 3 frames
    // The opaque pictures come without alpha (null: opaque to the video).
    EXPECT_TRUE(given.alphas[0].empty());
    EXPECT_EQ(given.alphas[4], std::vector<std::uint8_t>(second.startAlpha->Data() + 54,
                                                         second.startAlpha->Data() + 54 + kBytes));
    EXPECT_TRUE(given.alphas[8].empty());
    const Given one = Run(first), two = Run(second);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(given.alphas[static_cast<std::size_t>(k)],
                  one.alphas[static_cast<std::size_t>(k)]);
        EXPECT_EQ(given.alphas[static_cast<std::size_t>(4 + k)],
                  two.alphas[static_cast<std::size_t>(k)]);
    }
}

TEST_F(AlphaJob, TheWarpKeepsTheStartAlpha) {
    for (const bool colourT : {false, true}) {
        MorphJob job = withAlpha, plain = opaque, grey = asGrey;
        // The nearest pixel's colours are copied as they are; blended (a
        // colour t) they are weighed by their alpha.
        if (colourT)
            job.colourT = plain.colourT = grey.colourT = 0.25f;
        else
            job.settings.sampling = plain.settings.sampling = grey.settings.sampling =
                Sampling::Nearest;
        const WarpedPicture warped = RunWarpJobWithAlpha(job, {});
        const MemoryStream plainWarp = RunWarpJob(plain, {});
        if (!colourT) {
            EXPECT_TRUE(std::equal(warped.picture.Bytes().begin(), warped.picture.Bytes().end(),
                                   plainWarp.Bytes().begin(), plainWarp.Bytes().end()));
        }
        ASSERT_TRUE(warped.alpha.has_value());
        // The alpha is the warp of the alpha picture (blended, rounded where
        // colours truncate); the header is the end's.
        const MemoryStream greyWarp = RunWarpJob(grey, {});
        for (std::size_t i = 0; i < kBytes; ++i)
            ASSERT_LE(std::abs(int{warped.alpha->Data()[kBmpHeaderSize + i]} -
                               int{greyWarp.Data()[kBmpHeaderSize + i]}),
                      colourT ? 1 : 0)
                << colourT << " " << i;
        EXPECT_FALSE(RunWarpJobWithAlpha(opaque, {}).alpha.has_value());
    }
}

TEST_F(AlphaJob, WhatCannotKeepTheAlphaIsNoted) {
    MorphJob job = withAlpha;
    job.prefix = "f";
    job.video = "v.mp4";
    EXPECT_EQ(AlphaNotes(job),
              (std::vector<std::string>{
                  "The video v.mp4 is an MP4 (H.264), which has no transparency: it shows the "
                  "colours alone (a .webm or a .gif keeps the transparency)",
                  "The frames f1.bmp ... are 24-bit BMPs, which keep no transparency: they show "
                  "the colours alone (PNG frames keep it)"}));
    job.video = "v.webm";
    job.settings.frameFormat = FrameFormat::Png;
    EXPECT_TRUE(AlphaNotes(job).empty());
    job = opaque;
    job.prefix = "f";
    job.video = "v.mp4";
    EXPECT_TRUE(AlphaNotes(job).empty());
}

}  // namespace
