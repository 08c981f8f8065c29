#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/morph.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/project.h"
#include "tests/support/testutil.h"

using namespace zeltra;
using test::AddPair;
using test::V;
namespace fs = std::filesystem;

namespace {

// A w x h image in which every byte of pixel i (counted along the buffer)
// is value(i).
template <class F>
MemoryStream Uniform(std::int32_t w, std::int32_t h, F value) {
    MemoryStream m = MakeBmp(w, h);
    for (std::int32_t i = 0; i < w * h; ++i)
        std::memset(m.Data() + kBmpHeaderSize + 3 * i, value(i), 3);
    return m;
}

class MorphRun : public testing::Test {
protected:
    void SetUp() override { dir = test::TempDir(); }
    void TearDown() override { fs::remove_all(dir); }

    std::set<std::string> Files() const { return test::FileNames(dir); }
    std::vector<std::uint8_t> Frame(int k) const {
        return test::ReadFile(dir + "/f" + std::to_string(k) + ".bmp");
    }
    std::string Prefix() const { return dir + "/f"; }

    std::string dir;
};

// Uniform images 0 (start) and 200 (end) with identity pairs: frame k of N is
// 200 * k / (N + 1) everywhere, so the byte tells t.
TEST_F(MorphRun, NamesAndCountOfTheFrames) {
    struct Case {
        std::int32_t N;
        std::vector<int> bytes;
    };
    for (const Case& c : {Case{1, {100}}, Case{3, {50, 100, 150}}}) {
        Project p;
        p.SetStartImage(Uniform(8, 4, [](int) { return 0; }));
        p.SetEndImage(Uniform(8, 4, [](int) { return 200; }), "end");
        AddPair(p, V(1, 1, 6, 3), V(1, 1, 6, 3));
        std::vector<int> shown;
        MorphCallbacks cb;
        cb.showFrame = [&](const MemoryStream& frame, int k) {
            shown.push_back(k);
            EXPECT_EQ(frame.Data()[kBmpHeaderSize], c.bytes[k - 1]) << "N " << c.N << " k " << k;
        };
        RunMorph(p, c.N, Prefix(), cb);
        std::set<std::string> expectNames;
        for (int k = 1; k <= c.N; ++k) {
            expectNames.insert(FrameFileName("f", k));
            const auto file = Frame(k);
            ASSERT_EQ(file.size(), p.StartBmp->Size());
            for (std::size_t i = kBmpHeaderSize; i < file.size(); ++i)
                ASSERT_EQ(file[i], c.bytes[k - 1]) << "N " << c.N << " k " << k;
        }
        EXPECT_EQ(Files(), expectNames);
        EXPECT_EQ(shown.size(), static_cast<std::size_t>(c.N));
        for (const auto& name : expectNames) fs::remove(dir + "/" + name);
    }
}

// Start and end byte both v: with N = 1 the blend keeps v; with N = 2 frame 1
// (t = 1/3 in single precision) gives v - 1 for every v from 1 to 255.
TEST_F(MorphRun, BlendOfEqualBytes) {
    for (const std::int32_t N : {1, 2}) {
        Project p;
        p.SetStartImage(Uniform(16, 16, [](int i) { return i; }));
        AddPair(p, V(0, 0, 15, 15), V(0, 0, 15, 15));
        RunMorph(p, N, Prefix(), {});
        const auto file = Frame(1);
        ASSERT_EQ(file.size(), kBmpHeaderSize + 16 * 16 * 3);
        for (int v = 0; v < 256; ++v) {
            const int expect = N == 1 || v == 0 ? v : v - 1;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(file[kBmpHeaderSize + 3 * v + c], expect) << "N " << N << " v " << v;
        }
    }
}

// Start vektors move by (2, -2) to the end vektors. Frame 1 of 1 (t = 1/2):
// frame pixel (x, y) comes from start pixel (x - 1, y + 1), whose map entry is
// end pixel (x + 1, y - 1), or the end's top-left pixel where that lies off
// the end image; black where the start pixel is off the start image. N = 1
// blends exactly: (a + b) / 2 truncated.
TEST_F(MorphRun, FramePixelsBlendTheStartPixelAndItsMappedEndPixel) {
    const std::int32_t W = 12, H = 8;
    Project p;
    p.SetStartImage(MemoryStream(test::CoordinateBmp(W, H)));
    MemoryStream end = MemoryStream(test::CoordinateBmp(W, H));
    for (std::size_t i = kBmpHeaderSize; i < end.Size(); ++i)
        end.Data()[i] = static_cast<std::uint8_t>(255 - end.Data()[i]);
    end.Data()[38] = 0x44;  // the frame's header comes from the end image
    p.SetEndImage(std::move(end), "end");
    AddPair(p, V(2, 3, 9, 5), V(4, 1, 11, 3));
    std::vector<int> progress;
    RunMorph(p, 1, Prefix(), {[&](int percent) { progress.push_back(percent); }, {}});

    const auto file = Frame(1);
    ASSERT_EQ(file.size(), p.StartBmp->Size());
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 54, p.EndBmp->Vector().begin()));
    EXPECT_EQ(file[38], 0x44);
    auto at = [&](const std::uint8_t* base, std::int32_t x, std::int32_t y) {
        return base + PixelOffset(x, y, W, H);
    };
    for (std::int32_t y = 0; y < H; ++y)
        for (std::int32_t x = 0; x < W; ++x) {
            const std::int32_t sx = x - 1, sy = y + 1;
            std::int32_t ex = sx + 2, ey = sy - 2;
            std::uint8_t expect[3] = {0, 0, 0};
            if (sx >= 0 && sy < H) {
                if (ex >= W || ey < 0) ex = ey = 0;
                for (int c = 0; c < 3; ++c)
                    expect[c] = static_cast<std::uint8_t>(
                        (at(p.StartBmp->Data(), sx, sy)[c] + at(p.EndBmp->Data(), ex, ey)[c]) / 2);
            }
            EXPECT_EQ(std::memcmp(at(file.data(), x, y), expect, 3), 0) << x << ", " << y;
        }
    EXPECT_EQ(progress.size(), 2u * H);  // the map pass, then the frame
    EXPECT_EQ(progress[H - 1], 100);
    EXPECT_EQ(progress[H], 0);
}

TEST_F(MorphRun, NegativeFrameCountRunsTheMapPassOnly) {
    Project p;
    p.SetStartImage(MemoryStream(test::CoordinateBmp(8, 3)));
    AddPair(p, V(0, 0, 7, 2), V(1, 0, 7, 1));
    std::vector<int> progress;
    int shown = 0;
    RunMorph(p, -2, Prefix(),
             {[&](int percent) { progress.push_back(percent); },
              [&](const MemoryStream&, int) { ++shown; }});
    EXPECT_EQ(progress, (std::vector<int>{0, 50, 100}));
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(Files().empty());
}

TEST_F(MorphRun, LeavesBothImagesAndDoesNothingWithoutPairs) {
    Project p;
    p.SetStartImage(MemoryStream(test::CoordinateBmp(8, 3)));
    const auto start = p.StartBmp->Vector();
    const auto endBefore = p.EndBmp->Vector();
    RunMorph(p, 2, Prefix(), {});
    EXPECT_TRUE(Files().empty());
    AddPair(p, V(0, 0, 7, 2), V(1, 0, 7, 1));
    RunMorph(p, 2, Prefix(), {});
    EXPECT_EQ(Files().size(), 2u);
    EXPECT_EQ(p.StartBmp->Vector(), start);
    EXPECT_EQ(p.EndBmp->Vector(), endBefore);
}

// Frame 2 cannot be written (a folder has its name): the run stops with an
// error naming it, frame 1 stays, frame 3 is never made, an existing frame 1
// is replaced.
TEST_F(MorphRun, FailedFrameWriteStopsTheRun) {
    Project p;
    p.SetStartImage(MemoryStream(test::CoordinateBmp(8, 3)));
    AddPair(p, V(0, 0, 7, 2), V(1, 0, 7, 1));
    test::WriteFile(dir + "/f1.bmp", {'o', 'l', 'd'});
    fs::create_directory(dir + "/f2.bmp");
    try {
        RunMorph(p, 3, Prefix(), {});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(dir + "/f2.bmp"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Frame(1).size(), p.StartBmp->Size());
    EXPECT_EQ(Files(), (std::set<std::string>{"f1.bmp", "f2.bmp"}));
}

// A pair whose end vektor runs opposite to its start vektor collapses to a
// point at t = 1/2: it adds nothing to the frame, so with no other pair every
// frame pixel is the blend of the start pixel at its own place with that
// pixel's mapped end pixel.
TEST_F(MorphRun, CollapsedFrameVektorAddsNothing) {
    Project p;
    p.SetStartImage(Uniform(8, 2, [](int i) { return 10 * i; }));
    p.SetEndImage(Uniform(8, 2, [](int i) { return 100 + i; }), "end");
    AddPair(p, V(0, 0, 7, 1), V(7, 1, 0, 0));
    RunMorph(p, 1, Prefix(), {});
    const auto file = Frame(1);
    // The map pass reverses the pair: start pixel (x, y) maps to end pixel
    // (7 - x, 1 - y), which is buffer index 15 - i.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(file[kBmpHeaderSize + 3 * i], (10 * i + 100 + (15 - i)) / 2) << i;
}

// After a rotation the width need not be a multiple of 4; frames are then
// written as valid padded BMP files.
TEST_F(MorphRun, UnalignedRowsArePaddedInTheFile) {
    Project p;
    MemoryStream img = MakeBmp(3, 2);  // rows of 9 bytes padded to 12 in the file
    p.StartBmp = std::make_unique<MemoryStream>();
    p.EndBmp = std::make_unique<MemoryStream>();
    // The unpadded buffer layout of a rotated 3 x 2 image.
    std::vector<std::uint8_t> bytes(img.Vector().begin(), img.Vector().begin() + 54);
    for (int i = 0; i < 18; ++i) bytes.push_back(static_cast<std::uint8_t>(40 + i));
    *p.StartBmp = MemoryStream(bytes);
    *p.EndBmp = MemoryStream(bytes);
    p.ImgWidth = 3;
    p.ImgHeight = 2;
    AddPair(p, V(0, 0, 2, 1), V(0, 0, 2, 1));
    RunMorph(p, 1, Prefix(), {});
    const auto file = Frame(1);
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(InspectBmp(file).kind, BmpInspection::Canonical);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 9; ++i) EXPECT_EQ(file[54 + 12 * row + i], 40 + 9 * row + i);
}

}  // namespace

namespace {

// Buffers that do not hold the pixels the project claims (60000 x 60000, as
// no loader makes) are refused before the per-pixel map of the morph
// (28.8 GB here) or any frame is allocated; the sanitizer build would abort
// on such an allocation.
TEST_F(MorphRun, BuffersTooSmallForTheSizeAreRefusedBeforeAnyAllocation) {
    Project p;
    p.SetStartImage(MemoryStream(test::CoordinateBmp(8, 3)));
    AddPair(p, V(0, 0, 7, 2), V(1, 0, 7, 1));
    p.ImgWidth = 60000;
    p.ImgHeight = 60000;
    const std::string expect = "The image buffers do not hold 60000 x 60000 pixels";
    try {
        RunMorph(p, 2, Prefix(), {});
        ADD_FAILURE() << "morph ran";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), expect);
    }
    try {
        RunWarp(p, {});
        ADD_FAILURE() << "warp ran";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), expect);
    }
    EXPECT_TRUE(Files().empty());
}

}  // namespace

namespace {

// A slice renders exactly those frames of the full run, byte for byte and
// under the same names, after one map pass; without files the frames reach
// only showFrame. Both engines, several slices including ones that reach past
// 1..N.
TEST_F(MorphRun, SliceRendersTheSameFramesAsTheFullRun) {
    const std::int32_t N = 6;
    auto project = [](Project& p) {
        p.SetStartImage(MemoryStream(test::CoordinateBmp(12, 8)));
        MemoryStream end = MemoryStream(test::CoordinateBmp(12, 8));
        for (std::size_t i = kBmpHeaderSize; i < end.Size(); ++i)
            end.Data()[i] = static_cast<std::uint8_t>(255 - end.Data()[i]);
        p.SetEndImage(std::move(end), "end");
        AddPair(p, V(2, 3, 9, 5), V(4, 1, 11, 3));
        AddPair(p, V(1, 7, 10, 6), V(0, 6, 11, 7), 2, 1, 1);
    };
    Project full;
    project(full);
    RunMorphReference(full, N, Prefix(), {});
    std::vector<std::vector<std::uint8_t>> want;
    for (int k = 1; k <= N; ++k) want.push_back(Frame(k));
    for (int k = 1; k <= N; ++k) fs::remove(dir + "/f" + std::to_string(k) + ".bmp");

    struct Case {
        std::int32_t first, last;
        int from, to;  // the frames expected
    };
    const Case cases[] = {{1, 2, 1, 2}, {3, 5, 3, 5}, {6, 6, 6, 6}, {-4, 1, 1, 1}, {5, 99, 5, 6}};
    for (const bool reference : {true, false})
        for (const bool save : {true, false})
            for (const Case& c : cases) {
                const std::string what = std::string(reference ? "reference " : "fast ") +
                                         (save ? "files " : "no files ") + std::to_string(c.first) +
                                         ".." + std::to_string(c.last);
                Project p;
                project(p);
                std::vector<int> shown;
                int rows = 0;
                MorphCallbacks cb;
                cb.progress = [&](int) { ++rows; };
                cb.showFrame = [&](const MemoryStream& frame, int k) {
                    shown.push_back(k);
                    EXPECT_EQ(std::vector<std::uint8_t>(frame.Data(), frame.Data() + frame.Size()),
                              want[static_cast<std::size_t>(k - 1)])
                        << what << " frame " << k;
                };
                const MorphFrames frames{c.first, c.last, save};
                if (reference)
                    RunMorphReference(p, N, Prefix(), cb, frames);
                else
                    RunMorph(p, N, Prefix(), cb, EngineOptions{2, Isa::Best}, frames);
                std::vector<int> expectShown;
                std::set<std::string> expectFiles;
                for (int k = c.from; k <= c.to; ++k) {
                    expectShown.push_back(k);
                    if (save) expectFiles.insert(FrameFileName("f", k));
                }
                EXPECT_EQ(shown, expectShown) << what;
                EXPECT_EQ(rows, 8 * (1 + c.to - c.from + 1)) << what;  // one map pass
                EXPECT_EQ(Files(), expectFiles) << what;
                for (const auto& name : expectFiles) {
                    const int k = std::stoi(name.substr(1));
                    EXPECT_EQ(Frame(k), want[static_cast<std::size_t>(k - 1)]) << what;
                    fs::remove(dir + "/" + name);
                }
            }
}

}  // namespace

namespace {

// A w x h picture whose pixel (x, y) has channel c = value(x, y, c).
template <class F>
MemoryStream Painted(std::int32_t w, std::int32_t h, F value) {
    MemoryStream m = MakeBmp(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                m.Data()[PixelOffset(x, y, w, h) + c] = static_cast<std::uint8_t>(value(x, y, c));
    return m;
}

}  // namespace

// The start a checkerboard, the end vertical stripes, of other means and
// spreads in each channel. Matched, in the t = 1/2 frame both are brought to
// the mean of the two means and the mean of the two spreads: where the
// patterns disagree the frame holds the mean itself, where they agree the
// mean plus or minus that spread. Unmatched, the end's larger spread shows
// through (four values). A polygon measures only the pixels inside it.
TEST_F(MorphRun, MatchedColoursMeetHalfwayInMeanAndSpread) {
    const std::int32_t W = 8, H = 8;
    const int startMean[3] = {40, 100, 200}, startSpread[3] = {20, 10, 30};
    const int endMean[3] = {200, 60, 20}, endSpread[3] = {40, 30, 10};
    Project p;
    p.SetStartImage(Painted(W, H, [&](int x, int y, int c) {
        return startMean[c] + ((x + y) % 2 ? startSpread[c] : -startSpread[c]);
    }));
    p.SetEndImage(Painted(W, H,
                          [&](int x, int, int c) {
                              return endMean[c] + (x % 2 ? endSpread[c] : -endSpread[c]);
                          }),
                  "end");
    AddPair(p, V(0, 0, 7, 7), V(0, 0, 7, 7));
    const std::uint8_t* startPixels = p.StartBmp->Data() + kBmpHeaderSize;
    const std::uint8_t* endPixels = p.EndBmp->Data() + kBmpHeaderSize;
    const auto frameOf = [&](const EngineOptions& options) {
        std::vector<std::uint8_t> frame;
        MorphCallbacks cb;
        cb.showFrame = [&](const MemoryStream& f, int) {
            frame.assign(f.Data() + kBmpHeaderSize, f.Data() + f.Size());
        };
        RunMorph(p, 1, Prefix(), cb, options);
        return frame;
    };
    EngineOptions matched;
    matched.colourMatch =
        ColourMatch{ColourStatsOf(startPixels, W, H), ColourStatsOf(endPixels, W, H)};
    for (int c = 0; c < 3; ++c) {
        EXPECT_DOUBLE_EQ(matched.colourMatch->start.mean[static_cast<std::size_t>(c)],
                         startMean[c]);
        EXPECT_DOUBLE_EQ(matched.colourMatch->end.spread[static_cast<std::size_t>(c)],
                         endSpread[c]);
    }
    const std::vector<std::uint8_t> frame = frameOf(matched);
    const std::vector<std::uint8_t> plain = frameOf({});
    ASSERT_EQ(frame.size(), 3u * W * H);
    for (int c = 0; c < 3; ++c) {
        const int mean = (startMean[c] + endMean[c]) / 2;
        const int spread = (startSpread[c] + endSpread[c]) / 2;
        std::set<int> values, plainValues;
        for (std::size_t i = 0; i < W * H; ++i) {
            values.insert(frame[3 * i + static_cast<std::size_t>(c)]);
            plainValues.insert(plain[3 * i + static_cast<std::size_t>(c)]);
        }
        EXPECT_EQ(values, (std::set<int>{mean - spread, mean, mean + spread})) << "channel " << c;
        EXPECT_EQ(plainValues.size(), 4u) << "channel " << c;
    }
    // Equal statistics on both sides move nothing: the frame is the plain one.
    EngineOptions same;
    same.colourMatch = ColourMatch{matched.colourMatch->start, matched.colourMatch->start};
    const MemoryStream startCopy = *p.StartBmp;
    p.SetEndImage(MemoryStream(startCopy), "end");
    EXPECT_EQ(frameOf(same), frameOf({}));

    // The left half measured alone, through a polygon around its pixels.
    const MemoryStream halves =
        Painted(W, H, [](int x, int, int c) { return x < 4 ? 10 * (c + 1) : 250; });
    const ColourStats left =
        ColourStatsOf(halves.Data() + kBmpHeaderSize, W, H,
                      {{-0.5f, -0.5f}, {3.5f, -0.5f}, {3.5f, 7.5f}, {-0.5f, 7.5f}});
    EXPECT_DOUBLE_EQ(left.mean[2], 30);
    EXPECT_DOUBLE_EQ(left.spread[2], 0);
    EXPECT_DOUBLE_EQ(ColourStatsOf(halves.Data() + kBmpHeaderSize, W, H).mean[0], 130);
    // A polygon holding no pixel centre (far off the picture) measures the
    // whole picture.
    EXPECT_DOUBLE_EQ(ColourStatsOf(halves.Data() + kBmpHeaderSize, W, H,
                                   {{1e30f, 1e30f}, {2e30f, 1e30f}, {1e30f, 2e30f}})
                         .mean[0],
                     130);
}
