// The video encoder, checked by decoding what it wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/error.h"
#include "tests/support/testutil.h"
#include "tests/support/videodecode.h"
#include "video/videoencoder.h"
#include "video/videoformat.h"
#include "video/videosequence.h"

using namespace zeltra;
using namespace zeltra::video;
namespace fs = std::filesystem;

namespace {

using Picture = std::vector<std::uint8_t>;

// A smooth w x h picture as bottom-up BGR rows: blue grows to the right,
// green downward, red along the diagonal, all moved by `phase` (0..40).
Picture Gradient(int w, int h, int phase) {
    Picture p(3 * static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = p.data() + 3 * static_cast<std::size_t>((h - 1 - y) * w + x);
            px[0] = static_cast<std::uint8_t>(30 + x * 180 / (w - 1) + phase);
            px[1] = static_cast<std::uint8_t>(40 + y * 160 / (h - 1));
            px[2] = static_cast<std::uint8_t>(60 + (x + y) * 120 / (w + h - 2) + phase);
        }
    return p;
}

Picture Flat(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    Picture p(3 * static_cast<std::size_t>(w * h));
    for (std::size_t i = 0; i < p.size(); i += 3) {
        p[i] = b;
        p[i + 1] = g;
        p[i + 2] = r;
    }
    return p;
}

class VideoFile : public testing::Test {
protected:
    void SetUp() override { dir = test::TempDir(); }
    void TearDown() override { fs::remove_all(dir); }
    std::set<std::string> Files() const { return test::FileNames(dir); }
    std::string dir;
};

TEST(VideoFormatTest, TheExtensionPicksTheFormat) {
    EXPECT_EQ(FormatFromPath("a/b.mp4"), VideoFormat::Mp4);
    EXPECT_EQ(FormatFromPath("B.MP4"), VideoFormat::Mp4);
    EXPECT_EQ(FormatFromPath("x.webm"), VideoFormat::WebM);
    EXPECT_EQ(FormatFromPath("x.y.Gif"), VideoFormat::Gif);
    for (const std::string bad : {"film.avi", "film", "dir.mp4/film", "film.mp4.bak"}) {
        try {
            FormatFromPath(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot write video " + bad + ": unknown", 0), 0u)
                << e.what();
        }
    }
}

// Each format at two frame rates: the frame count, size, rate and duration a
// player sees, and the first and last pictures within the codec's loss.
TEST_F(VideoFile, EachFormatHoldsTheFramesAtTheirRate) {
    const int W = 64, H = 48, frames = 6;
    struct Case {
        std::string name, codec;
        int fps;
        double minPsnr;
    };
    const Case cases[] = {
        {"a.mp4", "h264", 25, 35}, {"b.mp4", "h264", 10, 35}, {"c.webm", "vp9", 25, 35},
        {"d.webm", "vp9", 30, 35}, {"e.gif", "gif", 25, 30},  {"f.gif", "gif", 10, 30},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        std::vector<Picture> sent;
        {
            VideoEncoder enc(path, W, H, VideoSettings{c.fps});
            for (int k = 0; k < frames; ++k) {
                sent.push_back(Gradient(W, H, 8 * k));
                enc.AddFrame(sent.back().data());
            }
            EXPECT_FALSE(fs::exists(path)) << "visible before it is complete";
            enc.Finish();
            EXPECT_EQ(enc.Frames(), frames);
        }
        const test::DecodedVideo v = test::DecodeVideo(path);
        EXPECT_EQ(v.codec, c.codec) << c.name;
        EXPECT_EQ(v.width, W) << c.name;
        EXPECT_EQ(v.height, H) << c.name;
        EXPECT_EQ(v.rateNum * 1.0 / v.rateDen, c.fps) << c.name;
        EXPECT_NEAR(v.seconds, frames * 1.0 / c.fps, 0.011) << c.name;
        ASSERT_EQ(v.frames.size(), static_cast<std::size_t>(frames)) << c.name;
        for (const int k : {0, frames - 1})
            EXPECT_GE(test::Psnr(v.frames[k], W, test::TopDown(sent[k].data(), W, H), W, W, H),
                      c.minPsnr)
                << c.name << " frame " << k;
    }
    EXPECT_EQ(Files().size(), std::size(cases));  // nothing else left beside them
}

// The quality factor: a lower one keeps more of the picture in a bigger file,
// for H.264 and VP9 alike.
TEST_F(VideoFile, QualityTradesSizeForFidelity) {
    const int W = 96, H = 64, frames = 4;
    for (const char* name : {"q.mp4", "q.webm"}) {
        double psnr[2];
        std::uintmax_t size[2];
        for (int i = 0; i < 2; ++i) {
            const std::string path = dir + "/" + std::to_string(i) + name;
            VideoSettings settings;
            settings.quality = i == 0 ? 10 : 50;
            VideoEncoder enc(path, W, H, settings);
            std::vector<Picture> sent;
            for (int k = 0; k < frames; ++k) {
                Picture p = Gradient(W, H, 8 * k);
                // Grey grain: detail in the brightness, which the chroma
                // subsampling keeps.
                for (std::size_t at = 0; at < p.size() / 3; ++at) {
                    const int grain = static_cast<int>((at * 2654435761u >> 13) % 41) - 20;
                    for (std::size_t c = 0; c < 3; ++c)
                        p[3 * at + c] = static_cast<std::uint8_t>(
                            std::clamp(static_cast<int>(p[3 * at + c]) + grain, 0, 255));
                }
                sent.push_back(p);
                enc.AddFrame(sent.back().data());
            }
            enc.Finish();
            const test::DecodedVideo v = test::DecodeVideo(path);
            ASSERT_EQ(v.frames.size(), static_cast<std::size_t>(frames));
            psnr[i] = test::Psnr(v.frames[1], W, test::TopDown(sent[1].data(), W, H), W, W, H);
            size[i] = fs::file_size(path);
        }
        EXPECT_GT(psnr[0], psnr[1] + 3) << name;
        EXPECT_GT(size[0], size[1]) << name;
    }
}

// A GIF has a palette per frame, and without dithering (the default) a flat
// area stays flat even in a colour that the palette lacks; error diffusion
// speckles it. The frames are 2 x 2 tiles of some 6000 colours in all, 768
// in each frame: more than a palette holds.
TEST_F(VideoFile, AGifHasAPalettePerFrameAndDithersOnlyWhenAsked) {
    const int W = 64, H = 48, frames = 8, tile = 2;
    const auto write = [&](const std::string& path, Dither dither) {
        VideoSettings settings;
        settings.dither = dither;
        VideoEncoder enc(path, W, H, settings);
        std::set<std::uint32_t> sent;
        for (int k = 0; k < frames; ++k) {
            Picture p(3 * W * H);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const auto n =
                        static_cast<std::uint32_t>((k * H / tile + y / tile) * W / tile + x / tile);
                    const std::uint32_t c = n * 2654435761u >> 8;  // scattered over the cube
                    std::uint8_t* px = p.data() + 3 * (y * W + x);
                    px[0] = static_cast<std::uint8_t>(c);
                    px[1] = static_cast<std::uint8_t>(c >> 8);
                    px[2] = static_cast<std::uint8_t>(c >> 16);
                    sent.insert(c & 0xffffff);
                }
            enc.AddFrame(p.data());
        }
        enc.Finish();
        return sent.size();
    };
    ASSERT_GT(write(dir + "/g.gif", Dither::None), 5000u);
    const test::DecodedVideo v = test::DecodeVideo(dir + "/g.gif");
    ASSERT_EQ(v.frames.size(), static_cast<std::size_t>(frames));
    std::set<std::uint32_t> shown;
    for (const Picture& f : v.frames) {
        std::set<std::uint32_t> inFrame;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint8_t* px = f.data() + 3 * (y * W + x);
                const std::uint8_t* corner = f.data() + 3 * ((y - y % tile) * W + x - x % tile);
                inFrame.insert(static_cast<std::uint32_t>(px[0] | px[1] << 8 | px[2] << 16));
                ASSERT_TRUE(std::equal(px, px + 3, corner)) << x << ", " << y;
            }
        EXPECT_LE(inFrame.size(), 256u);
        shown.insert(inFrame.begin(), inFrame.end());
    }
    EXPECT_GT(shown.size(), 256u);

    write(dir + "/d.gif", Dither::Sierra);
    const test::DecodedVideo d = test::DecodeVideo(dir + "/d.gif");
    ASSERT_EQ(d.frames.size(), static_cast<std::size_t>(frames));
    int speckled = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t* px = d.frames[0].data() + 3 * (y * W + x);
            const std::uint8_t* corner =
                d.frames[0].data() + 3 * ((y - y % tile) * W + x - x % tile);
            if (!std::equal(px, px + 3, corner)) ++speckled;
        }
    EXPECT_GT(speckled, 0);
}

// 63 x 47 is encoded as 64 x 48, the new column and row copies of the last
// ones; the picture itself keeps its quality.
TEST_F(VideoFile, OddSidesOfAnMp4AreEdgeReplicated) {
    const int W = 63, H = 47;
    const std::string path = dir + "/odd.mp4";
    const Picture sent = Gradient(W, H, 0);
    VideoEncoder enc(path, W, H);
    EXPECT_EQ(enc.EncodedWidth(), 64);
    EXPECT_EQ(enc.EncodedHeight(), 48);
    for (int k = 0; k < 3; ++k) enc.AddFrame(sent.data());
    enc.Finish();
    const test::DecodedVideo v = test::DecodeVideo(path);
    ASSERT_EQ(v.width, 64);
    ASSERT_EQ(v.height, 48);
    ASSERT_EQ(v.frames.size(), 3u);
    const Picture& f = v.frames[0];
    EXPECT_GE(test::Psnr(f, 64, test::TopDown(sent.data(), W, H), W, W, H), 35);
    // The added column against the last column of the picture, and the added
    // row against the last row: a black or mirrored edge would differ by far.
    Picture addedColumn, lastColumn, addedRow, lastRow;
    for (int y = 0; y < 48; ++y)
        for (int c = 0; c < 3; ++c) {
            addedColumn.push_back(f[static_cast<std::size_t>(3 * (y * 64 + 63) + c)]);
            lastColumn.push_back(f[static_cast<std::size_t>(3 * (y * 64 + 62) + c)]);
        }
    for (int x = 0; x < 64; ++x)
        for (int c = 0; c < 3; ++c) {
            addedRow.push_back(f[static_cast<std::size_t>(3 * (47 * 64 + x) + c)]);
            lastRow.push_back(f[static_cast<std::size_t>(3 * (46 * 64 + x) + c)]);
        }
    EXPECT_GE(test::Psnr(addedColumn, 1, lastColumn, 1, 1, 48), 35);
    EXPECT_GE(test::Psnr(addedRow, 64, lastRow, 64, 64, 1), 35);
}

// Forward, then back without the turning frame: a b c d plays a b c d c b a.
TEST_F(VideoFile, BounceAddsTheFramesBackwards) {
    const int W = 32, H = 16;
    const std::uint8_t greys[] = {20, 90, 160, 230};
    for (const bool bounce : {false, true}) {
        const std::string path = dir + (bounce ? "/b.gif" : "/f.gif");
        VideoSequence seq(path, W, H, SequenceSettings{VideoSettings{}, bounce});
        for (const std::uint8_t g : greys) seq.AddFrame(Flat(W, H, g, g, g).data());
        EXPECT_EQ(seq.FramesInVideo(), bounce ? 7 : 4);
        seq.Finish();
        std::vector<int> shown;
        for (const Picture& f : test::DecodeVideo(path).frames) shown.push_back(f[0]);
        EXPECT_EQ(shown, bounce ? std::vector<int>({20, 90, 160, 230, 160, 90, 20})
                                : std::vector<int>({20, 90, 160, 230}));
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"b.gif", "f.gif"}));  // no spool left
}

// Every failure names the file; nothing is left under the name, and an old
// file there stays as it was.
TEST_F(VideoFile, FailuresNameTheFileAndLeaveNoFile) {
    const Picture pic = Gradient(64, 48, 0);
    auto message = [](auto&& run) -> std::string {
        try {
            run();
        } catch (const Error& e) {
            return e.what();
        }
        return "no error";
    };
    struct Case {
        std::string name;
        int w, h, fps;
        std::string says;
    };
    const Case cases[] = {
        {"nofolder/v.mp4", 64, 48, 25, "Cannot create file " + dir + "/nofolder/v.mp4: "},
        {"v.avi", 64, 48, 25, "Cannot write video " + dir + "/v.avi: unknown video format"},
        {"v.mp4", 64, 48, 0, "Cannot write video " + dir + "/v.mp4: a frame rate of 0"},
        {"v.gif", 0, 48, 25, "Cannot write video " + dir + "/v.gif: a picture of 0 x 48"},
        // Beyond what each encoder takes, said before anything is encoded.
        {"v.webm", 16385, 8, 25,
         "Cannot write video " + dir +
             "/v.webm: a .webm (VP9) takes pictures of at most 16384 pixels a side, not 16385 "
             "x 8"},
        {"v.mp4", 8, 16385, 25,
         "Cannot write video " + dir +
             "/v.mp4: an .mp4 (H.264) takes pictures of at most 16384 pixels a side, not 8 x "
             "16385"},
        {"v.gif", 65536, 2, 25,
         "Cannot write video " + dir +
             "/v.gif: a .gif takes pictures of at most 65535 pixels a side, not 65536 x 2"},
    };
    for (const Case& c : cases) {
        const std::string got =
            message([&] { VideoEncoder(dir + "/" + c.name, c.w, c.h, VideoSettings{c.fps}); });
        EXPECT_EQ(got.rfind(c.says, 0), 0u) << got;
    }
    EXPECT_TRUE(Files().empty());

    // An encode given up halfway, or finished without a frame, leaves the
    // old file alone and nothing else.
    test::WriteFile(dir + "/old.mp4", {'o', 'l', 'd'});
    for (const int frames : {0, 2}) {
        const std::string got = message([&] {
            VideoEncoder enc(dir + "/old.mp4", 64, 48);
            for (int k = 0; k < frames; ++k) enc.AddFrame(pic.data());
            if (frames == 0) enc.Finish();
        });
        if (frames == 0) {
            EXPECT_EQ(got, "Cannot write video " + dir + "/old.mp4: no frames to write");
        }
        EXPECT_EQ(test::ReadFile(dir + "/old.mp4"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(Files(), std::set<std::string>{"old.mp4"});
    }
    // A finished one replaces it.
    VideoEncoder enc(dir + "/old.mp4", 64, 48);
    enc.AddFrame(pic.data());
    enc.Finish();
    EXPECT_EQ(test::DecodeVideo(dir + "/old.mp4").frames.size(), 1u);
    EXPECT_EQ(Files(), std::set<std::string>{"old.mp4"});
}

// What a checkpoint throws while the file is being completed (a signal to
// the batch tool) ends the encode with no file, for every format; the
// checkpoint is called more than once while a GIF's frames are encoded.
TEST_F(VideoFile, ACheckpointThatThrowsWhileFinishingLeavesNoFile) {
    const Picture pic = Gradient(64, 48, 0);
    struct Stop {};
    for (const char* name : {"v.gif", "v.mp4", "v.webm"}) {
        for (const int stopAt : {1, 3}) {
            int calls = 0;
            VideoEncoder enc(dir + "/" + name, 64, 48);
            for (int k = 0; k < 4; ++k) enc.AddFrame(pic.data());
            try {
                enc.Finish([&] {
                    if (++calls == stopAt) throw Stop{};
                });
                ADD_FAILURE() << name << " finished";
            } catch (const Stop&) {
            }
            EXPECT_TRUE(Files().empty()) << name << " " << stopAt;
        }
    }
    int calls = 0;
    VideoEncoder enc(dir + "/v.gif", 64, 48);
    for (int k = 0; k < 4; ++k) enc.AddFrame(pic.data());
    enc.Finish([&] { ++calls; });
    // Each frame's palette is made as the frame comes; what is left for the
    // end (the palette filter's flush, the trailer) still has three steps,
    // the last one that the loop above stops at.
    EXPECT_GE(calls, 3);
    EXPECT_EQ(test::DecodeVideo(dir + "/v.gif").frames.size(), 4u);
}

// Saved like every other file: through a symbolic link, even one that points
// nowhere yet, the file it names is written and the link stays.
TEST_F(VideoFile, ALinkIsFollowed) {
    const Picture pic = Gradient(64, 48, 0);
    std::filesystem::create_symlink("real.gif", dir + "/link.gif");
    VideoEncoder enc(dir + "/link.gif", 64, 48);
    enc.AddFrame(pic.data());
    enc.Finish();
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.gif"));
    EXPECT_EQ(test::DecodeVideo(dir + "/real.gif").frames.size(), 1u);
    EXPECT_EQ(Files(), (std::set<std::string>{"link.gif", "real.gif"}));
}

}  // namespace

namespace {

// The left half opaque, the right half transparent, as an alpha picture's
// pixels (bottom-up, each channel the alpha).
Picture HalfOpaque(int w, int h) {
    Picture a(3 * static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::fill_n(a.begin() + 3 * (y * w + x), 3, x < w / 2 ? 255 : 0);
    return a;
}

// A .webm and a .gif keep the frames' alpha, also in the backward run of a
// bounce; the colours stay where the picture is opaque.
TEST_F(VideoFile, WebmAndGifKeepTheAlpha) {
    const int W = 64, H = 48;
    const Picture alpha = HalfOpaque(W, H);
    for (const std::string name : {"a.webm", "a.gif"}) {
        SCOPED_TRACE(name);
        SequenceSettings settings;
        settings.video.alpha = true;
        settings.bounce = true;
        VideoSequence seq(dir + "/" + name, W, H, settings);
        for (int k = 0; k < 3; ++k)
            seq.AddFrameWithAlpha(Gradient(W, H, 10 * k).data(), alpha.data());
        seq.Finish();
        const test::DecodedVideo v = test::DecodeVideo(dir + "/" + name, true);
        ASSERT_EQ(v.alphas.size(), 5u);
        for (const std::size_t i : {std::size_t{0}, std::size_t{4}}) {
            const auto& a = v.alphas[i];
            EXPECT_GT(a[24 * W + 8], 240) << i;
            EXPECT_LT(a[24 * W + 56], 15) << i;
            const Picture first = test::TopDown(Gradient(W, H, 0).data(), W, H);
            EXPECT_GT(test::Psnr(v.frames[i], W, first, W, W / 2 - 4, H), 25.0) << i;
        }
    }
}

// Frames given without alpha to a video that keeps it are opaque, and a
// transparent part of the next frame is transparent; an MP4 shows the colours
// alone.
TEST_F(VideoFile, MissingAlphaIsOpaqueAndAnMp4HasNone) {
    const int W = 32, H = 16;
    for (const std::string name : {"o.webm", "o.gif", "o.mp4"}) {
        SCOPED_TRACE(name);
        VideoSettings settings;
        settings.alpha = true;
        VideoEncoder enc(dir + "/" + name, W, H, settings);
        EXPECT_EQ(enc.KeepsAlpha(), name != "o.mp4");
        enc.AddFrame(Flat(W, H, 40, 120, 200).data(), nullptr);
        enc.AddFrame(Flat(W, H, 40, 120, 200).data(), HalfOpaque(W, H).data());
        enc.Finish();
        const test::DecodedVideo v = test::DecodeVideo(dir + "/" + name, true);
        ASSERT_EQ(v.alphas.size(), 2u);
        EXPECT_GT(*std::min_element(v.alphas[0].begin(), v.alphas[0].end()), 240);
        // Transparent after an opaque frame: nothing of it shows through.
        if (name == "o.mp4") {
            EXPECT_GT(v.alphas[1][8 * W + 28], 240);
        } else {
            EXPECT_LT(v.alphas[1][8 * W + 28], 15);
            EXPECT_GT(v.alphas[1][8 * W + 4], 240);
        }
    }
}

}  // namespace
