// The rendering options: edges, sampling and easing in the warp, the morph
// and the preview, PNG frames, and fitting a picture to another size.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/fieldmapping.h"
#include "engine/morph.h"
#include "engine/morphframe.h"
#include "engine/morphpreview.h"
#include "engine/picturefit.h"
#include "engine/pictureplacement.h"
#include "engine/sampling.h"
#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/project.h"
#include "tests/support/memorylimit.h"
#include "tests/support/testutil.h"

using namespace zeltra;
using test::AddPair;
using test::V;
namespace fs = std::filesystem;

namespace {

// A w x h picture with no black pixel: every byte is 1 + something of its place.
MemoryStream Bright(std::int32_t w, std::int32_t h, int salt) {
    MemoryStream m = MakeBmp(w, h);
    for (std::int32_t i = 0; i < 3 * w * h; ++i)
        m.Data()[kBmpHeaderSize + i] = static_cast<std::uint8_t>(1 + (i * 7 + salt) % 250);
    return m;
}

std::size_t BlackPixels(const std::uint8_t* pixels, std::int32_t w, std::int32_t h) {
    std::size_t n = 0;
    for (std::int32_t i = 0; i < w * h; ++i)
        if (pixels[3 * i] == 0 && pixels[3 * i + 1] == 0 && pixels[3 * i + 2] == 0) ++n;
    return n;
}

// A project whose pairs pull the picture in and turn it, so that a good part
// of every frame maps off the pictures.
void TurnedProject(Project& p, std::int32_t w, std::int32_t h) {
    p.SetImages(Bright(w, h, 0), Bright(w, h, 99), "end");
    AddPair(p, V(4, 4, 28, 6), V(10, 2, 30, 16));
    AddPair(p, V(4, 20, 30, 28), V(2, 14, 20, 30));
}

std::vector<std::uint8_t> WarpPixels(Project& p, const EngineOptions& o) {
    RunWarp(p, {}, o);
    return {p.EndBmp->Data() + kBmpHeaderSize,
            p.EndBmp->Data() + kBmpHeaderSize + 3 * p.ImgWidth * p.ImgHeight};
}

// Frame k of an N-frame morph, from showFrame (no files).
std::vector<std::uint8_t> MorphFrame(Project& p, std::int32_t N, std::int32_t k,
                                     const EngineOptions& o) {
    std::vector<std::uint8_t> out;
    MorphCallbacks cb;
    cb.showFrame = [&](const MemoryStream& f, int at) {
        if (at == k) {
            const std::uint8_t* px = FramePixels(f, p);
            out.assign(px, px + 3 * p.ImgWidth * p.ImgHeight);
        }
    };
    RunMorph(p, N, "", cb, o, MorphFrames{k, k, false});
    return out;
}

EngineOptions With(Edges e, Sampling s, Ease ease = Ease::Linear, int threads = 0) {
    EngineOptions o;
    o.threads = threads;
    o.edges = e;
    o.sampling = s;
    o.ease = ease;
    return o;
}

}  // namespace

TEST(Sampling, BilinearWeighsTheFourNeighboursAndRoundsHalfUp) {
    // 3 x 2 pixels, one value per pixel in all three bytes (top row first).
    const std::uint8_t values[2][3] = {{10, 21, 200}, {40, 60, 0}};
    std::vector<std::uint8_t> px(18);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            std::memset(px.data() + 3 * PixelIndex(x, y, 3, 2), values[y][x], 3);
    const PixelGrid grid{px.data(), 3, 2};
    struct Case {
        float x, y;  // the point read; S carries the added half
        int expect;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 60},  // on a pixel: the pixel
        {0.5f, 0.5f, (10 + 21 + 40 + 60 + 2) / 4},
        {1.5f, 0.0f, 111},  // (21 + 200) / 2 = 110.5, rounded up
        // wx = 64, wy = 192: ((10 * 192 + 21 * 64) * 64 + (40 * 192 + 60 * 64) * 192
        // + 32768) >> 16
        {0.25f, 0.75f, 37},
        {2.5f, 1.5f, 0},    // beyond the last pixel's middle: that pixel
        {-0.4f, 0.0f, 10},  // before the first pixel's middle: that pixel
    };
    for (const Case& c : cases) {
        std::uint8_t out[3] = {};
        ASSERT_TRUE(
            SamplePixel(grid, {c.x + 0.5f, c.y + 0.5f}, Edges::Extend, Sampling::Bilinear, out));
        EXPECT_EQ(out[0], c.expect) << c.x << ", " << c.y;
        EXPECT_EQ(out[0], out[2]);
    }
    // Off the picture: black edges give nothing, extended ones the edge pixel.
    std::uint8_t out[3] = {7, 7, 7};
    EXPECT_FALSE(SamplePixel(grid, {-3.0f, 1.0f}, Edges::Black, Sampling::Nearest, out));
    EXPECT_EQ(out[0], 7);
    ASSERT_TRUE(SamplePixel(grid, {-3.0f, 9.0f}, Edges::Extend, Sampling::Nearest, out));
    EXPECT_EQ(out[0], 40);
    ASSERT_TRUE(SamplePixel(grid, {NAN, 0.5f}, Edges::Extend, Sampling::Nearest, out));
    EXPECT_EQ(out[0], 10);
}

// Pairs that move nothing read every pixel itself.
TEST(Sampling, BilinearWarpThatMovesNothingKeepsThePicture) {
    Project p;
    p.SetStartImage(Bright(16, 12, 5));
    AddPair(p, V(3, 1, 3, 11), V(3, 1, 3, 11));
    AddPair(p, V(2, 2, 14, 9), V(2, 2, 14, 9));
    const std::vector<std::uint8_t> start(p.StartBmp->Data() + kBmpHeaderSize,
                                          p.StartBmp->Data() + kBmpHeaderSize + 3 * 16 * 12);
    EXPECT_EQ(WarpPixels(p, With(Edges::Extend, Sampling::Bilinear)), start);
}

// Pairs moved by half a pixel: every pixel whose S falls halfway between two
// columns is their average, rounded up.
TEST(Sampling, BilinearWarpOfAHalfPixelShiftIsTheAverage) {
    Project p;
    p.SetStartImage(Bright(16, 12, 5));
    AddPair(p, V(3.5f, 1, 3.5f, 11), V(3, 1, 3, 11));
    const std::vector<std::uint8_t> start(p.StartBmp->Data() + kBmpHeaderSize,
                                          p.StartBmp->Data() + kBmpHeaderSize + 3 * 16 * 12);
    const std::vector<std::uint8_t> warped = WarpPixels(p, With(Edges::Black, Sampling::Bilinear));
    PrepareLengthP(p.Pairs, Pass::Warp);
    int halves = 0;
    for (int y = 1; y < 11; ++y)
        for (int x = 1; x < 14; ++x) {
            // The point read is S less WarpPoint's added half.
            const souradnice S = WarpPoint(p.Pairs, Pass::Warp, {float(x), float(y)});
            const float px = S.x - 0.5f;
            if (px - static_cast<float>(static_cast<int>(px)) != 0.5f || S.y != float(y) + 0.5f)
                continue;
            ++halves;
            const auto sx = static_cast<int>(px);
            for (int c = 0; c < 3; ++c) {
                const int a = start[3 * PixelIndex(sx, y, 16, 12) + c];
                const int b = start[3 * PixelIndex(sx + 1, y, 16, 12) + c];
                EXPECT_EQ(warped[3 * PixelIndex(x, y, 16, 12) + c], (a + b + 1) / 2)
                    << x << ", " << y;
            }
        }
    EXPECT_GT(halves, 50);
}

TEST(Sampling, ExtendedEdgesLeaveNoBlackWhereBlackEdgesLeftSome) {
    Project p;
    TurnedProject(p, 36, 32);
    const auto W = p.ImgWidth, H = p.ImgHeight;
    for (Sampling s : {Sampling::Nearest, Sampling::Bilinear}) {
        EXPECT_GT(BlackPixels(WarpPixels(p, With(Edges::Black, s)).data(), W, H), 20u);
        EXPECT_EQ(BlackPixels(WarpPixels(p, With(Edges::Extend, s)).data(), W, H), 0u);
        for (int k : {1, 2}) {
            EXPECT_GT(BlackPixels(MorphFrame(p, 2, k, With(Edges::Black, s)).data(), W, H), 20u);
            EXPECT_EQ(BlackPixels(MorphFrame(p, 2, k, With(Edges::Extend, s)).data(), W, H), 0u);
        }
    }
}

// Every option combination: the same bytes on one thread as on several, and
// the preview's frame is the morph's.
TEST(Sampling, OptionsGiveTheSameBytesOnAnyThreadsAndInThePreview) {
    Project p;
    TurnedProject(p, 36, 32);
    auto picture = [&](const MemoryStream& m) {
        return std::make_shared<const PreviewPicture>(
            PreviewPicture::FromBuffer(m, p.ImgWidth, p.ImgHeight));
    };
    for (Edges e : {Edges::Black, Edges::Extend})
        for (Sampling s : {Sampling::Nearest, Sampling::Bilinear})
            for (Ease ease : {Ease::Linear, Ease::Smooth}) {
                const auto one = MorphFrame(p, 3, 1, With(e, s, ease, 1));
                EXPECT_EQ(one, MorphFrame(p, 3, 1, With(e, s, ease, 3)));
                MorphPreview preview(With(e, s, ease, 2));
                preview.SetPictures(picture(*p.StartBmp), picture(*p.EndBmp));
                preview.SetPairs(PairList(p.Pairs));
                std::vector<std::uint8_t> frame;
                ASSERT_TRUE(preview.Render(FrameWeightsOf(1, 3).t, frame));
                EXPECT_EQ(frame, one) << NameOf(e) << " " << NameOf(s) << " " << NameOf(ease);
            }
    // The shape and the colour eased apart, in the preview as in the morph.
    EngineOptions apart = With(Edges::Extend, Sampling::Bilinear, Ease::Linear, 2);
    apart.shapeEase = Ease::Smooth;
    const auto one = MorphFrame(p, 3, 1, apart);
    EXPECT_NE(one, MorphFrame(p, 3, 1, With(Edges::Extend, Sampling::Bilinear, Ease::Smooth, 2)));
    MorphPreview preview(apart);
    preview.SetPictures(picture(*p.StartBmp), picture(*p.EndBmp));
    preview.SetPairs(PairList(p.Pairs));
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(preview.Render(FrameWeightsOf(1, 3).t, frame));
    EXPECT_EQ(frame, one);
}

TEST(Sampling, SmoothEaseKeepsTheMiddleAndMovesTheOthers) {
    EXPECT_EQ(FrameWeightsOf(1, 1, Ease::Smooth).t, 0.5f);
    EXPECT_EQ(FrameWeightsOf(1, 3, Ease::Smooth).t, 0.15625f);  // 1/16 * (3 - 1/2)
    EXPECT_EQ(FrameWeightsOf(3, 3, Ease::Smooth).t, 0.84375f);
    Project p;
    TurnedProject(p, 36, 32);
    EXPECT_EQ(MorphFrame(p, 1, 1, With(Edges::Black, Sampling::Nearest, Ease::Smooth)),
              MorphFrame(p, 1, 1, {}));
    EXPECT_NE(MorphFrame(p, 3, 1, With(Edges::Black, Sampling::Nearest, Ease::Smooth)),
              MorphFrame(p, 3, 1, {}));
}

TEST(FrameFiles, PngFramesHoldTheFramesPixels) {
    const std::string dir = test::TempDir();
    Project p;
    TurnedProject(p, 37, 32);  // widened to 40: rows that a BMP pads
    std::vector<std::vector<std::uint8_t>> shown;
    MorphCallbacks cb;
    cb.showFrame = [&](const MemoryStream& f, int) {
        const std::uint8_t* px = FramePixels(f, p);
        shown.emplace_back(px, px + 3 * p.ImgWidth * p.ImgHeight);
    };
    MorphFrames frames;
    frames.format = FrameFormat::Png;
    RunMorph(p, 2, dir + "/f", cb, EngineOptions{}, frames);
    EXPECT_EQ(test::FileNames(dir), (std::set<std::string>{"f1.png", "f2.png"}));
    for (int k = 1; k <= 2; ++k) {
        const std::vector<std::uint8_t> file =
            test::ReadFile(FrameFileName(dir + "/f", k, FrameFormat::Png));
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
        ASSERT_EQ(image.width, 40u);
        ASSERT_EQ(image.height, 32u);
        image.format = PNG_FORMAT_BGR;
        std::vector<std::uint8_t> bgr(PNG_IMAGE_SIZE(image));
        // A negative stride reads the bottom row first, as the buffers hold them.
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, bgr.data(), -40 * 3, nullptr));
        EXPECT_EQ(bgr, shown[static_cast<std::size_t>(k - 1)]) << "frame " << k;
    }
    fs::remove_all(dir);
}

namespace {

// A canonical BMP of w x h whose left half is one colour and right half another.
MemoryStream Halves(std::int32_t w, std::int32_t h) {
    MemoryStream m = MakeBmp(w, h);
    const std::size_t stride = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            std::memset(m.Data() + kBmpHeaderSize + stride * y + 3 * x, x < w / 2 ? 60 : 180, 3);
    return m;
}

std::uint8_t At(const MemoryStream& m, std::int32_t x, std::int32_t y) {
    const std::int32_t w = m.ReadInt32At(kOffWidth), h = m.ReadInt32At(kOffHeight);
    const std::size_t stride = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    return m.Data()[kBmpHeaderSize + stride * (h - 1 - y) + 3 * x];
}

}  // namespace

TEST(PictureFit, CoverCropsContainPadsStretchFills) {
    // 40 x 20 into 20 x 20.
    const MemoryStream source = Halves(40, 20);
    const MemoryStream cover = FitPicture(source, 20, 20, Fit::Cover);
    const MemoryStream contain = FitPicture(source, 20, 20, Fit::Contain);
    const MemoryStream stretch = FitPicture(source, 20, 20, Fit::Stretch);
    for (const MemoryStream* m : {&cover, &contain, &stretch}) {
        EXPECT_EQ(m->ReadInt32At(kOffWidth), 20);
        EXPECT_EQ(m->ReadInt32At(kOffHeight), 20);
        EXPECT_EQ(InspectBmp(m->Bytes()).kind, BmpInspection::Canonical);
    }
    // Cover: the middle 20 x 20 of the picture, the edge at its middle.
    EXPECT_EQ(At(cover, 2, 10), 60);
    EXPECT_EQ(At(cover, 17, 10), 180);
    // Contain: the picture at 20 x 10 between black bands of 5 rows.
    for (int x : {0, 10, 19}) {
        EXPECT_EQ(At(contain, x, 0), 0);
        EXPECT_EQ(At(contain, x, 4), 0);
        EXPECT_EQ(At(contain, x, 15), 0);
    }
    EXPECT_EQ(At(contain, 2, 5), 60);
    EXPECT_EQ(At(contain, 17, 14), 180);
    // Stretch: the two halves side by side, every row.
    EXPECT_EQ(At(stretch, 2, 0), 60);
    EXPECT_EQ(At(stretch, 17, 19), 180);
    // A flat colour stays exactly that colour at any scale.
    MemoryStream flat = MakeBmp(13, 7);
    std::memset(flat.Data() + kBmpHeaderSize, 77, flat.Size() - kBmpHeaderSize);
    for (auto [w, h] : {std::pair{5, 3}, {64, 40}, {13, 30}}) {
        const MemoryStream f = FitPicture(flat, w, h, Fit::Stretch);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(At(f, x, y), 77) << w << "x" << h;
    }
}

namespace {

// The picture turned about its diagonal: pixel (x, y) becomes (y, x).
MemoryStream Transposed(const MemoryStream& m) {
    const std::int32_t w = m.ReadInt32At(kOffWidth), h = m.ReadInt32At(kOffHeight);
    MemoryStream t = MakeBmp(h, w);
    const std::size_t from = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    const std::size_t to = (3 * static_cast<std::size_t>(h) + 3) & ~std::size_t{3};
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            std::memcpy(t.Data() + kBmpHeaderSize + to * static_cast<std::size_t>(w - 1 - x) +
                            3 * static_cast<std::size_t>(y),
                        m.Data() + kBmpHeaderSize + from * static_cast<std::size_t>(h - 1 - y) +
                            3 * static_cast<std::size_t>(x),
                        3);
    return t;
}

MemoryStream Noise(std::int32_t w, std::int32_t h) {
    MemoryStream m = MakeBmp(w, h);
    std::uint32_t seed = 7;
    for (std::size_t i = kBmpHeaderSize; i < m.Size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        m.Data()[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    return m;
}

}  // namespace

// A fit that changes the picture's shape by a factor of four or more
// resamples down the columns first; its turn about the diagonal then
// resamples across the rows first. The two orders are one computation
// turned, so the fit of the turned picture must be the turned fit, byte for
// byte (with one order for both, the rounding between the passes differs).
TEST(PictureFit, DownFirstIsAcrossFirstTurnedAboutTheDiagonal) {
    struct Case {
        std::int32_t w, h, toW, toH;
        Fit fit;
    };
    const Case cases[] = {
        {3, 200, 100, 5, Fit::Stretch},  {3, 200, 100, 5, Fit::Cover},
        {3, 200, 100, 5, Fit::Contain},  {40, 20, 300, 7, Fit::Stretch},
        {40, 20, 300, 7, Fit::Cover},    {17, 33, 100, 5, Fit::Cover},
        {1, 300, 50, 1, Fit::Stretch},   {1, 300, 50, 1, Fit::Contain},
        {120, 90, 7, 300, Fit::Stretch},
    };
    for (const Case& c : cases) {
        const MemoryStream p = Noise(c.w, c.h);
        EXPECT_EQ(Transposed(FitPicture(p, c.toW, c.toH, c.fit)).Vector(),
                  FitPicture(Transposed(p), c.toH, c.toW, c.fit).Vector())
            << c.w << "x" << c.h << " to " << c.toW << "x" << c.toH << " fit "
            << static_cast<int>(c.fit);
    }
}

// Stretching 1 x 65536 to 10000 x 1 took 1.9 GB between the passes (and
// 13 s); down first it is a single pixel.
TEST(PictureFit, ATallPictureStretchedFlatNeedsLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
    MemoryStream tall = MakeBmp(1, 65536);
    for (std::int32_t y = 0; y < 65536; ++y) {
        std::uint8_t* px = tall.Data() + kBmpHeaderSize + 4 * static_cast<std::size_t>(y);
        px[0] = 10;
        px[1] = static_cast<std::uint8_t>(y < 32768 ? 100 : 200);  // the mean: 150
        px[2] = 250;
    }
    const std::size_t used = test::AddressSpaceUsed();
    ASSERT_GT(used, 0u);
    test::AddressSpaceLimit limit(used + (64u << 20));
    std::optional<MemoryStream> flat;
    try {
        flat = FitPicture(tall, 10000, 1, Fit::Stretch);
    } catch (const std::bad_alloc&) {
    }
    limit.Lift();
    ASSERT_TRUE(flat) << "out of memory";
    ASSERT_EQ(flat->ReadInt32At(kOffWidth), 10000);
    ASSERT_EQ(flat->ReadInt32At(kOffHeight), 1);
    for (std::int32_t x = 0; x < 10000; x += 999) {
        const std::uint8_t* px = flat->Data() + kBmpHeaderSize + 3 * static_cast<std::size_t>(x);
        EXPECT_EQ(px[0], 10);
        EXPECT_EQ(px[1], 150);
        EXPECT_EQ(px[2], 250);
    }
}

namespace {

// The three bytes of pixel (x, y), counted from the top-left pixel.
std::array<std::uint8_t, 3> Pixel(const MemoryStream& m, std::int32_t x, std::int32_t y) {
    const std::int32_t w = m.ReadInt32At(kOffWidth), h = m.ReadInt32At(kOffHeight);
    const std::size_t stride = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    const std::uint8_t* p = m.Data() + kBmpHeaderSize +
                            stride * static_cast<std::size_t>(h - 1 - y) +
                            3 * static_cast<std::size_t>(x);
    return {p[0], p[1], p[2]};
}

}  // namespace

// Laying a picture on another canvas by a scale, a turn and a shift: whole
// pixels land on whole pixels exactly, the edge pixel fills what lies past
// the picture, and shrinking resamples as fitting does.
TEST(PicturePlacement, MovesTurnsAndShrinksThePictureAsTheMapSays) {
    const MemoryStream source = Noise(13, 9);
    // The same map and size: the same pixels.
    const MemoryStream same = PlacePicture(source, 13, 9, {});
    for (std::int32_t y = 0; y < 9; ++y)
        for (std::int32_t x = 0; x < 13; ++x)
            ASSERT_EQ(Pixel(same, x, y), Pixel(source, x, y)) << x << "," << y;

    // Shifted by (3, -2) on a wider canvas: pixel (x, y) shows the picture's
    // (x + 3, y - 2). Off the picture, beyond one edge, it shows the mean of
    // that edge's pixels within its distance of the foot of the point (the
    // farther, the more of them).
    const MemoryStream shifted = PlacePicture(source, 20, 12, {1, 0, 3, -2});
    EXPECT_EQ(InspectBmp(shifted.Bytes()).kind, BmpInspection::Canonical);
    // The right edge (column 12) or the top or bottom row (0 or 8).
    const auto edgeMean = [&](bool column, std::int32_t edge, std::int32_t foot,
                              std::int32_t reach) {
        const std::int32_t n = column ? 9 : 13;
        std::array<double, 3> sum{};
        int count = 0;
        for (std::int32_t i = std::max(foot - reach, 0); i <= std::min(foot + reach, n - 1); ++i) {
            const auto p = column ? Pixel(source, edge, i) : Pixel(source, i, edge);
            for (std::size_t c = 0; c < 3; ++c) sum[c] += p[c];
            ++count;
        }
        std::array<std::uint8_t, 3> mean{};
        for (std::size_t c = 0; c < 3; ++c)
            mean[c] = static_cast<std::uint8_t>(std::lround(sum[c] / count));
        return mean;
    };
    for (std::int32_t y = 0; y < 12; ++y)
        for (std::int32_t x = 0; x < 20; ++x) {
            const std::int32_t sx = x + 3, sy = y - 2;
            if (sx > 12 && (sy < 0 || sy > 8)) continue;  // beyond a corner
            std::array<std::uint8_t, 3> expected =
                Pixel(source, std::min(sx, 12), std::clamp(sy, 0, 8));
            if (sx > 12) expected = edgeMean(true, 12, sy, sx - 12);
            if (sy < 0) expected = edgeMean(false, 0, sx, -sy);
            if (sy > 8) expected = edgeMean(false, 8, sx, sy - 8);
            ASSERT_EQ(Pixel(shifted, x, y), expected) << x << "," << y;
        }

    // A quarter turn: canvas pixel (x, y) shows the picture's (y, 8 - x),
    // so the canvas is 9 x 13 and the picture's top row its right column.
    const MemoryStream turned = PlacePicture(source, 9, 13, {0, -1, 0, 8});
    for (std::int32_t y = 0; y < 13; ++y)
        for (std::int32_t x = 0; x < 9; ++x)
            ASSERT_EQ(Pixel(turned, x, y), Pixel(source, y, 8 - x)) << x << "," << y;

    // Half the size: pixel x shows the middle of the picture's 2x and
    // 2x + 1, as fitting the picture to half its size gives it.
    MemoryStream big = Noise(40, 24);
    EXPECT_EQ(PlacePicture(big, 20, 12, {2, 0, 0.5, 0.5}).Vector(),
              FitPicture(big, 20, 12, Fit::Stretch).Vector());
    // A flat colour stays that colour however it is laid.
    MemoryStream flat = MakeBmp(11, 7);
    std::memset(flat.Data() + kBmpHeaderSize, 77, flat.Size() - kBmpHeaderSize);
    const MemoryStream laid = PlacePicture(flat, 30, 20, {0.3, 0.9, -40, 7});
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(Pixel(laid, x, y), (std::array<std::uint8_t, 3>{77, 77, 77}));
}

TEST(PicturePlacement, RefusesWhatCannotBeLaid) {
    const MemoryStream source = Noise(8, 8);
    const double nan = std::nan("");
    const Similarity refused[] = {
        {nan, 0, 0, 0}, {1, 0, nan, 0}, {0, 0, 0, 0}, {1e308, 1e308, 0, 0}};
    for (const Similarity& m : refused) EXPECT_THROW(PlacePicture(source, 8, 8, m), Error);
    EXPECT_THROW(PlacePicture(source, 0, 8, {}), Error);
    MemoryStream cut(std::vector<std::uint8_t>(source.Data(), source.Data() + 100));
    EXPECT_THROW(PlacePicture(cut, 8, 8, {}), Error);
    // A map far off the picture is no fault: every pixel is beyond the same
    // corner, the mean of the two edges there.
    const MemoryStream far = PlacePicture(source, 4, 4, {1, 0, 1e300, 1e300});
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 4; ++x) ASSERT_EQ(Pixel(far, x, y), Pixel(far, 0, 0));
    // Fitting by the faces needs the faces: FitPicture alone refuses it.
    EXPECT_THROW(FitPicture(source, 4, 4, Fit::Faces), Error);
}
