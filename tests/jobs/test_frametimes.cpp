// The shape and the colour of a morph on their own: one frame at a shape t
// and a colour t of its own, and an easing for each. Without them every
// frame is as before (the other tests).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/morphframe.h"
#include "jobs/morphjobrun.h"
#include "model/bmpimage.h"
#include "model/morphjob.h"
#include "model/project.h"
#include "tests/support/testutil.h"

using namespace zeltra;

namespace {

using Pixels = std::vector<std::uint8_t>;

// The frames a job computes (no files, no video), by their pixels.
std::vector<Pixels> framesOf(const MorphJob& job) {
    std::vector<Pixels> frames;
    MorphJobHooks hooks;
    hooks.showFrame = [&](const MemoryStream& frame, std::int64_t) {
        const std::uint8_t* pixels = frame.Data() + kBmpHeaderSize;
        frames.emplace_back(pixels, pixels + 3 * static_cast<std::size_t>(job.width * job.height));
    };
    RunMorphJob(job, hooks);
    return frames;
}

Pixels warpOf(const MorphJob& job) {
    const MemoryStream warped = RunWarpJob(job, {});
    return {warped.Data() + kBmpHeaderSize,
            warped.Data() + kBmpHeaderSize + 3 * static_cast<std::size_t>(job.width * job.height)};
}

MorphJob oneFrame(MorphJob job, std::optional<float> shapeT, std::optional<float> colourT) {
    job.frames = 1;
    job.shapeT = shapeT;
    job.colourT = colourT;
    return job;
}

float smooth(float t) {
    const double d = t;
    return static_cast<float>(d * d * (3.0 - 2.0 * d));
}

class FrameTimes : public testing::Test {
protected:
    void SetUp() override {
        test::MakeTwoPictureProject(p, 36, 20);
        job = MorphJobOf(p);
        job.threads = 2;
    }
    Project p;
    MorphJob job;
};

// A picture W x H, black, with a bar of `value` over columns x0 .. x0 + 3.
MemoryStream barPicture(std::int32_t W, std::int32_t H, std::int32_t x0, std::uint8_t value) {
    MemoryStream bmp = MakeBmp(W, H);
    for (std::int32_t y = 0; y < H; ++y)
        for (std::int32_t x = x0; x < x0 + 4; ++x)
            std::memset(bmp.Data() + PixelOffset(x, y, W, H), value, 3);
    return bmp;
}

// The columns of a middle row that hold `value` in every channel.
std::vector<std::int32_t> columnsOf(const Pixels& pixels, std::int32_t W, std::int32_t H,
                                    std::uint8_t value) {
    std::vector<std::int32_t> columns;
    for (std::int32_t x = 0; x < W; ++x) {
        const std::uint8_t* px = pixels.data() + PixelOffset(x, H / 2, W, H) - kBmpHeaderSize;
        if (px[0] == value && px[1] == value && px[2] == value) columns.push_back(x);
    }
    return columns;
}

}  // namespace

// Each way of placing a frame against the frame it must equal.
TEST_F(FrameTimes, OneFrameAtItsOwnTimesIsTheFrameThereAndTheWarpAtTheEnd) {
    MorphJob warpOnly = job;
    const Pixels warped = warpOf(warpOnly);
    // Shape at the end, colour at the start: the start picture on the end
    // lines, which is the warp.
    EXPECT_EQ(framesOf(oneFrame(job, 1.0f, 0.0f)).at(0), warped);
    // Both at 1/2: the one frame of a one-frame morph.
    EXPECT_EQ(framesOf(oneFrame(job, 0.5f, 0.5f)).at(0), framesOf(oneFrame(job, {}, {})).at(0));
    // The colour is clamped, the shape is not.
    EXPECT_EQ(framesOf(oneFrame(job, 0.3f, 2.0f)), framesOf(oneFrame(job, 0.3f, 1.0f)));
    EXPECT_EQ(framesOf(oneFrame(job, 0.3f, -1.0f)), framesOf(oneFrame(job, 0.3f, 0.0f)));
    EXPECT_NE(framesOf(oneFrame(job, 1.5f, 0.0f)), framesOf(oneFrame(job, 1.0f, 0.0f)));
    // A shape and a colour apart: one frame of (shape 0.25, colour 0.75)
    // is neither frame at 0.25 nor at 0.75.
    const Pixels apart = framesOf(oneFrame(job, 0.25f, 0.75f)).at(0);
    EXPECT_NE(apart, framesOf(oneFrame(job, 0.25f, 0.25f)).at(0));
    EXPECT_NE(apart, framesOf(oneFrame(job, 0.75f, 0.75f)).at(0));

    // The warp at a shape t is the morph's frame there with the start's
    // colour; at t = 1 it is the plain warp, byte for byte.
    EXPECT_EQ(warpOf(oneFrame(job, 1.0f, {})), warped);
    for (const float t : {0.4f, 1.5f, -0.5f})
        EXPECT_EQ(warpOf(oneFrame(job, t, {})), framesOf(oneFrame(job, t, 0.0f)).at(0)) << t;
    // With a colour t the warp is that frame.
    EXPECT_EQ(warpOf(oneFrame(job, 0.7f, 0.6f)), framesOf(oneFrame(job, 0.7f, 0.6f)).at(0));
}

// The shape eased and the colour linear: frame k of N has the shape at
// smooth(k / (N + 1)) and the colour at k / (N + 1).
TEST_F(FrameTimes, ShapeAndColourEaseEachOnTheirOwn) {
    const int N = 4;
    struct Case {
        std::optional<Ease> shape, colour;
    };
    for (const Case& c : {Case{Ease::Smooth, Ease::Linear}, Case{Ease::Linear, Ease::Smooth}}) {
        MorphJob eased = job;
        eased.frames = N;
        eased.settings.shapeEase = c.shape;
        eased.settings.colourEase = c.colour;
        const std::vector<Pixels> frames = framesOf(eased);
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(N));
        for (int k = 1; k <= N; ++k) {
            const float t = FrameWeightsOf(k, N).t;
            const float shapeT = c.shape == Ease::Smooth ? smooth(t) : t;
            const float colourT = c.colour == Ease::Smooth ? smooth(t) : t;
            EXPECT_EQ(frames[k - 1], framesOf(oneFrame(job, shapeT, colourT)).at(0)) << k;
        }
        // Not the frames with both eased.
        MorphJob both = eased;
        both.settings.shapeEase.reset();
        both.settings.colourEase.reset();
        both.settings.ease = Ease::Smooth;
        EXPECT_NE(framesOf(both)[0], frames[0]);
    }
}

// A bar at column 10 in the start picture and at 20 in the end picture, one
// pair of lines along it: the shape at 1.5 puts it at 25 (the end's
// difference from the start half again), at -0.5 at 5; the colour is the
// end's bar at colour 1 and the start's at 0.
TEST_F(FrameTimes, AShapeBeyondTheEndsExaggeratesTheDifference) {
    const std::int32_t W = 40, H = 16;
    MorphJob bars;
    bars.width = W;
    bars.height = H;
    bars.start = std::make_shared<const MemoryStream>(barPicture(W, H, 10, 255));
    bars.end = std::make_shared<const MemoryStream>(barPicture(W, H, 20, 100));
    PairValues pair;
    pair.start = test::V(10, 2, 10, 13);
    pair.end = test::V(20, 2, 20, 13);
    pair.A = 20;
    pair.B = 1.5f;
    pair.P = 0.5f;
    bars.pairs = {pair};
    bars.threads = 1;
    const std::vector<std::int32_t> at25 = {25, 26, 27, 28}, at5 = {5, 6, 7, 8};
    EXPECT_EQ(columnsOf(framesOf(oneFrame(bars, 1.5f, 1.0f)).at(0), W, H, 100), at25);
    EXPECT_EQ(columnsOf(framesOf(oneFrame(bars, -0.5f, 0.0f)).at(0), W, H, 255), at5);
    EXPECT_EQ(columnsOf(warpOf(oneFrame(bars, 1.5f, {})), W, H, 255), at25);
}
