#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "engine/morph.h"
#include "engine/morphframe.h"
#include "engine/morphpreview.h"
#include "engine/previewworker.h"
#include "engine/reducedpreview.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/project.h"
#include "tests/support/testutil.h"

using namespace zeltra;
using test::AddPair;
using test::V;

namespace {

// A project with two different pictures and pairs that bend, stretch and
// cross, so that every frame differs from every other.
void MakeProject(Project& p, std::int32_t w, std::int32_t h) {
    test::MakeTwoPictureProject(p, w, h);
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    AddPair(p, V(W - 4, H - 2, W - 9, 5.5f), V(W - 2, H - 5, W - 12, 3), 2, 2.0f, 0.2f);
}

std::shared_ptr<const PreviewPicture> Pixels(const MemoryStream& bmp, const Project& p) {
    return std::make_shared<const PreviewPicture>(
        PreviewPicture::FromBuffer(bmp, p.ImgWidth, p.ImgHeight));
}

// The pixel areas of the frames RunMorph shows.
std::vector<std::vector<std::uint8_t>> ShownFrames(Project& p, std::int32_t N, int threads) {
    std::vector<std::vector<std::uint8_t>> frames;
    MorphCallbacks cb;
    cb.showFrame = [&](const MemoryStream& f, int) {
        frames.emplace_back(f.Data() + kBmpHeaderSize, f.Data() + f.Size());
    };
    MorphFrames which;
    which.saveFiles = false;
    RunMorph(p, N, "", cb, EngineOptions{threads, Isa::Best}, which);
    return frames;
}

// What the project keeps of runs: LengthP and the perpendiculars.
std::vector<float> RunState(const Project& p) {
    std::vector<float> s{p.CurPoint.x, p.CurPoint.y, p.SumPoint.x, p.SumPoint.y};
    for (const RadaVektoru* r = p.Pairs; r != nullptr; r = r->Next)
        for (const vektor* v : {&r->StartVec, &r->EndVec})
            s.insert(s.end(),
                     {r->LengthP, static_cast<float>(v->PerpX), static_cast<float>(v->PerpY)});
    return s;
}

}  // namespace

// At t = k / (N + 1) the preview is frame k of RunMorph, on any number of
// threads, in any order of t, and again after the pairs change; the project's
// run state stays as it was.
TEST(MorphPreview, FramesAreTheMorphsFramesByteForByte) {
    Project p;
    MakeProject(p, 64, 40);
    const std::int32_t N = 6;
    for (const int threads : {1, 3}) {
        MorphPreview preview(EngineOptions{threads, Isa::Best});
        preview.SetPictures(Pixels(*p.StartBmp, p), Pixels(*p.EndBmp, p));
        preview.SetPairs(PairList(p.Pairs));
        const std::vector<float> before = RunState(p);
        std::vector<std::uint8_t> frame;
        auto expected = ShownFrames(p, N, threads);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(N));
        for (const int k : {4, 1, 6, 2}) {
            ASSERT_TRUE(preview.Render(FrameWeightsOf(k, N).t, frame));
            EXPECT_EQ(frame, expected[static_cast<std::size_t>(k - 1)])
                << "k " << k << " threads " << threads;
        }
        EXPECT_EQ(frame, expected[1]);
        EXPECT_NE(expected[0], expected[1]);

        // Moving one end point changes the map: the next frame follows it.
        p.Pairs->EndVec.Q = souradnice(50, 33);
        p.Pairs->EndVec.UpdateGeometry();
        const std::vector<float> moved = RunState(p);
        preview.SetPairs(PairList(p.Pairs));
        ASSERT_TRUE(preview.Render(FrameWeightsOf(3, N).t, frame));
        EXPECT_EQ(RunState(p), moved);
        expected = ShownFrames(p, N, threads);
        EXPECT_EQ(frame, expected[2]);
        EXPECT_NE(RunState(p), before);

        p.Pairs->EndVec = V(6, 2, 61, 10);  // back, for the next round
    }
}

// t = 0 and t = 1 are the pictures themselves (not a pass that maps every
// pixel onto itself up to rounding); outside [0, 1] and NaN clamp.
TEST(MorphPreview, EndsAreThePicturesExactly) {
    Project p;
    MakeProject(p, 24, 16);
    MorphPreview preview;
    preview.SetPictures(Pixels(*p.StartBmp, p), Pixels(*p.EndBmp, p));
    preview.SetPairs(PairList(p.Pairs));
    const std::vector<std::uint8_t> start(p.StartBmp->Data() + kBmpHeaderSize,
                                          p.StartBmp->Data() + p.StartBmp->Size());
    const std::vector<std::uint8_t> end(p.EndBmp->Data() + kBmpHeaderSize,
                                        p.EndBmp->Data() + p.EndBmp->Size());
    std::vector<std::uint8_t> frame;
    struct Case {
        float t;
        const std::vector<std::uint8_t>* expect;
    };
    for (const Case& c :
         {Case{0.0f, &start}, Case{1.0f, &end}, Case{-0.5f, &start}, Case{7.0f, &end},
          Case{std::numeric_limits<float>::quiet_NaN(), &start}}) {
        ASSERT_TRUE(preview.Render(c.t, frame));
        EXPECT_EQ(frame, *c.expect) << "t " << c.t;
    }
    EXPECT_FALSE(preview.MapReady());  // the ends need no map pass

    // Pictures of two sizes are refused and change nothing.
    auto small =
        std::make_shared<const PreviewPicture>(PreviewPicture{2, 2, std::vector<std::uint8_t>(12)});
    EXPECT_THROW(preview.SetPictures(Pixels(*p.StartBmp, p), small), Error);
    ASSERT_TRUE(preview.Render(1.0f, frame));
    EXPECT_EQ(frame, end);
}

// A frame abandoned part way (in the map pass or in the frame pass) reports
// it; the next frame is whole and right.
TEST(MorphPreview, AnAbandonedFrameLeavesNothingHalfDone) {
    Project p;
    MakeProject(p, 48, 30);
    const auto expected = ShownFrames(p, 3, 2);
    MorphPreview preview(EngineOptions{2, Isa::Best});
    preview.SetPictures(Pixels(*p.StartBmp, p), Pixels(*p.EndBmp, p));
    preview.SetPairs(PairList(p.Pairs));
    std::vector<std::uint8_t> frame;
    for (const int stopAfter : {5, 30 + 5}) {  // rows: into the map pass, into the frame pass
        preview.SetPairs(PairList());          // a change, so that the map pass runs again
        preview.SetPairs(PairList(p.Pairs));
        int rows = 0;
        EXPECT_FALSE(
            preview.Render(FrameWeightsOf(2, 3).t, frame, [&] { return ++rows > stopAfter; }));
        EXPECT_EQ(preview.MapReady(), stopAfter > 30);
        ASSERT_TRUE(preview.Render(FrameWeightsOf(2, 3).t, frame));
        EXPECT_EQ(frame, expected[1]);
    }
}

// A newer request abandons the frame under way: request 2 arrives while
// request 1's exact frame starts, so 1 gets only its first look.
TEST(PreviewWorker, ANewerRequestSupersedesTheOneUnderWay) {
    Project p;
    MakeProject(p, 64, 40);
    auto start = Pixels(*p.StartBmp, p);
    auto end = Pixels(*p.EndBmp, p);
    auto pairs = std::make_shared<const PairList>(p.Pairs);
    const float t = FrameWeightsOf(2, 4).t;

    std::mutex m;
    std::vector<std::pair<std::uint64_t, bool>> delivered;
    std::vector<std::uint8_t> exact;
    PreviewWorker::Settings settings;
    settings.firstLook = PreviewWorker::FirstLook::Always;
    PreviewWorker* self = nullptr;
    std::atomic<bool> asked{false};
    PreviewWorker worker(
        [&](PreviewFrame f) {
            {
                std::lock_guard<std::mutex> lock(m);
                delivered.emplace_back(f.request, f.reduced);
                if (!f.reduced) exact = f.pixels;
                if (f.reduced) {
                    EXPECT_LT(f.width, p.ImgWidth);
                    EXPECT_EQ(f.pixels.size(), 3u * static_cast<std::size_t>(f.width * f.height));
                }
            }
            if (f.request == 1 && !asked.exchange(true)) self->Request(start, end, pairs, t);
        },
        settings);
    self = &worker;
    EXPECT_EQ(worker.Request(start, end, pairs, 0.3f), 1u);
    // Request 2 is made while request 1 is served, so one wait covers both.
    worker.WaitIdle();
    std::lock_guard<std::mutex> lock(m);
    const std::vector<std::pair<std::uint64_t, bool>> expect{{1, true}, {2, true}, {2, false}};
    EXPECT_EQ(delivered, expect);
    EXPECT_EQ(worker.AbandonedCount(), 1u);
    EXPECT_EQ(exact, ShownFrames(p, 4, 0)[1]);
}

// Requests made faster than frames are made: only the last one is answered
// for sure, and exactly.
TEST(PreviewWorker, TheLastOfManyRequestsIsAnsweredExactly) {
    Project p;
    MakeProject(p, 64, 40);
    auto start = Pixels(*p.StartBmp, p);
    auto end = Pixels(*p.EndBmp, p);
    std::mutex m;
    PreviewFrame last;
    PreviewWorker worker([&](PreviewFrame f) {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_GT(f.request, last.request);  // never an older one after a newer
        last = std::move(f);
    });
    std::uint64_t id = 0;
    for (int k = 1; k <= 9; ++k) {
        p.Pairs->EndVec.P.x = static_cast<float>(2 + k);
        p.Pairs->EndVec.UpdateGeometry();
        id = worker.Request(start, end, std::make_shared<const PairList>(p.Pairs),
                            FrameWeightsOf(k, 9).t);
    }
    worker.WaitIdle();
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(last.request, id);
    EXPECT_FALSE(last.reduced);
    EXPECT_EQ(last.pixels, ShownFrames(p, 9, 0)[8]);
}

// Shrinking: each small pixel is the rounded mean of its block, edge blocks
// cut short; pairs land on the small pixels' centres.
TEST(ReducedPreview, ShrinksPicturesAndPairs) {
    PreviewPicture big{5, 3, {}};
    // Pixel (x, y) from the top holds 10 * x + y in every byte; rows bottom first.
    for (int y = 2; y >= 0; --y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c) big.pixels.push_back(static_cast<std::uint8_t>(10 * x + y));
    const PreviewPicture small = ShrinkPicture(big, 2);
    ASSERT_EQ(small.width, 3);
    ASSERT_EQ(small.height, 2);
    // Top row (stored last): blocks x 0-1, 2-3, 4 over y 0-1; bottom row: y 2.
    const std::vector<std::uint8_t> top{6, 26, 41};  // (0+1+10+11)/4 = 5.5 -> 6, ...
    const std::vector<std::uint8_t> bottom{7, 27, 42};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(small.pixels[3 * (3 + i)], top[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(small.pixels[3 * i], bottom[static_cast<std::size_t>(i)]) << i;
    }

    Project p;
    AddPair(p, V(0.5f, 2.5f, 8.5f, 2.5f), V(4.5f, 6.5f, 4.5f, 0.5f), 20, 1, 0.5f);
    const PairList shrunk = ShrinkPairs(PairList(p.Pairs), 2);
    const RadaVektoru& r = *shrunk.Head();
    EXPECT_EQ(r.StartVec.P.x, 0.0f);
    EXPECT_EQ(r.StartVec.P.y, 1.0f);
    EXPECT_EQ(r.StartVec.Q.x, 4.0f);
    EXPECT_EQ(r.EndVec.Q.y, 0.0f);
    EXPECT_EQ(r.StartVec.Dx, 4);  // geometry recomputed
    EXPECT_EQ(r.ParamA, 10.0f);
    EXPECT_EQ(r.LengthP, 4.0f);
    EXPECT_EQ(p.Pairs->StartVec.P.x, 0.5f);  // the original untouched

    EXPECT_EQ(ReductionFor(100, 30), 2);
    EXPECT_EQ(ReductionFor(100, 10), 4);
    EXPECT_EQ(ReductionFor(1e9, 1), 16);
}
