// The preview's comparisons: the onion skin, the difference from the end
// picture and the warp they start from, on exact pixel values.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "engine/morphpreview.h"
#include "engine/previewcompare.h"
#include "engine/previewworker.h"
#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/project.h"
#include "tests/support/testutil.h"

using namespace zeltra;

namespace {

PreviewPicture picture(std::int32_t w, std::int32_t h, std::vector<std::uint8_t> pixels) {
    return PreviewPicture{w, h, std::move(pixels)};
}

// One of the project's pictures, shared as the preview takes it.
std::shared_ptr<const PreviewPicture> sharedPicture(const MemoryStream& bmp, const Project& p) {
    return std::make_shared<const PreviewPicture>(
        PreviewPicture::FromBuffer(bmp, p.ImgWidth, p.ImgHeight));
}

std::vector<std::uint8_t> pixelsOf(const MemoryStream& bmp, const Project& p) {
    return PreviewPicture::FromBuffer(bmp, p.ImgWidth, p.ImgHeight).pixels;
}

}  // namespace

// trunc(a * (1 - t) + b * t) per byte, as a morph frame blends; the ends are
// the pictures, and with no pairs it is the morph's cross-dissolve.
TEST(PreviewCompare, OnionSkinBlendsEachByteAsAMorphFrame) {
    const PreviewPicture a = picture(2, 1, {200, 0, 255, 10, 100, 7});
    const PreviewPicture b = picture(2, 1, {100, 255, 0, 10, 101, 250});
    EXPECT_EQ(BlendPictures(a, b, 0.25f), (std::vector<std::uint8_t>{175, 63, 191, 10, 100, 67}));
    EXPECT_EQ(BlendPictures(a, b, 0.0f), a.pixels);
    EXPECT_EQ(BlendPictures(a, b, 1.0f), b.pixels);
    // Smooth ease keeps 1/2 where it is and moves 1/4 to 0.15625.
    EXPECT_EQ(BlendPictures(a, b, 0.25f, Ease::Smooth),
              (std::vector<std::uint8_t>{184, 39, 215, 10, 100, 44}));

    Project p;
    test::MakeTwoPictureProject(p, 20, 12);
    auto start = sharedPicture(*p.StartBmp, p);
    auto end = sharedPicture(*p.EndBmp, p);
    MorphPreview still;
    still.SetPictures(start, end);
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(still.Render(0.375f, frame));
    EXPECT_EQ(BlendPictures(*start, *end, 0.375f), frame);

    EXPECT_THROW(BlendPictures(a, picture(1, 2, b.pixels), 0.5f), Error);
}

TEST(PreviewCompare, DifferenceIsTheAbsoluteDifferenceOfEachChannel) {
    const PreviewPicture b = picture(2, 1, {30, 100, 0, 255, 7, 7});
    EXPECT_EQ(DifferenceOfPictures({10, 200, 0, 0, 7, 9}, b),
              (std::vector<std::uint8_t>{20, 100, 0, 255, 0, 2}));
    EXPECT_EQ(DifferenceOfPictures(b.pixels, b), std::vector<std::uint8_t>(6, 0));
    EXPECT_THROW(DifferenceOfPictures({1, 2, 3}, b), Error);
}

// The warp of bare pixels is the project's warp byte for byte, with every
// sampling and edge setting; a stop abandons it.
TEST(PreviewCompare, WarpedPictureIsTheProjectsWarp) {
    for (const Sampling sampling : {Sampling::Nearest, Sampling::Bilinear})
        for (const Edges edges : {Edges::Black, Edges::Extend}) {
            Project p;
            test::MakeTwoPictureProject(p, 31, 17);
            const PreviewPicture start =
                PreviewPicture::FromBuffer(*p.StartBmp, p.ImgWidth, p.ImgHeight);
            const PairList pairs(p.Pairs);
            EngineOptions o;
            o.threads = 2;
            o.sampling = sampling;
            o.edges = edges;
            std::vector<std::uint8_t> warped;
            ASSERT_TRUE(WarpPicture(start, pairs, o, warped));
            RunWarp(p, {}, o);
            EXPECT_EQ(warped, pixelsOf(*p.EndBmp, p)) << NameOf(sampling) << " " << NameOf(edges);
            EXPECT_NE(warped, start.pixels);
        }
    Project p;
    test::MakeTwoPictureProject(p, 31, 17);
    const PreviewPicture start = PreviewPicture::FromBuffer(*p.StartBmp, p.ImgWidth, p.ImgHeight);
    std::vector<std::uint8_t> out;
    int rows = 0;
    EXPECT_FALSE(WarpPicture(start, PairList(p.Pairs), {}, out, [&] { return ++rows > 3; }));
    ASSERT_TRUE(WarpPicture(start, PairList(), {}, out));
    EXPECT_EQ(out, start.pixels);
}

// The worker answers each mode: the onion skin at t, the difference of the
// warp from the end picture (zero where the end is that warp), the morph as
// before.
TEST(PreviewWorker, ServesEachMode) {
    Project p;
    test::MakeTwoPictureProject(p, 24, 14);
    auto start = sharedPicture(*p.StartBmp, p);
    auto end = sharedPicture(*p.EndBmp, p);
    auto pairs = std::make_shared<const PairList>(p.Pairs);
    std::mutex m;
    std::vector<PreviewFrame> got;
    PreviewWorker::Settings s;
    s.firstLook = PreviewWorker::FirstLook::Never;
    PreviewWorker worker(
        [&](PreviewFrame f) {
            std::lock_guard<std::mutex> lock(m);
            got.push_back(std::move(f));
        },
        s);
    auto last = [&] {
        worker.WaitIdle();
        std::lock_guard<std::mutex> lock(m);
        return got.back().pixels;
    };
    worker.Request(start, end, pairs, 0.5f, PreviewMode::Onion);
    EXPECT_EQ(last(), BlendPictures(*start, *end, 0.5f));

    std::vector<std::uint8_t> warped;
    ASSERT_TRUE(WarpPicture(*start, *pairs, {}, warped));
    worker.Request(start, end, pairs, 0.5f, PreviewMode::Difference);
    EXPECT_EQ(last(), DifferenceOfPictures(warped, *end));
    // An end that is the warp itself: black everywhere.
    auto warpedEnd = std::make_shared<const PreviewPicture>(picture(24, 14, warped));
    worker.Request(start, warpedEnd, pairs, 0.1f, PreviewMode::Difference);
    EXPECT_EQ(last(), std::vector<std::uint8_t>(warped.size(), 0));

    MorphPreview direct;
    direct.SetPictures(start, end);
    direct.SetPairs(*pairs);
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(direct.Render(0.5f, frame));
    worker.Request(start, end, pairs, 0.5f);
    EXPECT_EQ(last(), frame);
}
