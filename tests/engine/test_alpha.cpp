// Transparent pictures in the warp and the morph: the alpha is carried like a
// colour channel, so a frame's alpha is the morph of the alpha pictures run
// as grey pictures (rounded where the colours truncate), and the colours are
// mixed weighed by it, so that what is opaque does not change and a fading
// colour keeps its hue.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/colourmatch.h"
#include "engine/morph.h"
#include "engine/morphframe.h"
#include "engine/pairlist.h"
#include "engine/warprun.h"
#include "model/alphapicture.h"
#include "model/bmpimage.h"

using namespace zeltra;

namespace {

constexpr std::int32_t W = 32;
constexpr std::int32_t H = 24;

// Colours that tell pixels apart.
MemoryStream Colours(int salt) {
    MemoryStream m = MakeBmp(W, H);
    for (std::int32_t i = 0; i < 3 * W * H; ++i)
        m.Data()[kBmpHeaderSize + i] = static_cast<std::uint8_t>(1 + (i * 7 + salt) % 250);
    return m;
}

// A disc on a transparent ground with a soft rim: every alpha from 0 to 255
// occurs, so a sampling that weighs pixels shows in the result.
MemoryStream Disc(float cx, float cy, float r) {
    MemoryStream m = MakeBmp(W, H);
    for (std::int32_t y = 0; y < H; ++y)
        for (std::int32_t x = 0; x < W; ++x) {
            const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp((r - d) * 64.0f, 0.0f, 255.0f);
            std::uint8_t* p = m.Data() + kBmpHeaderSize + 3 * PixelIndex(x, y, W, H);
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(a);
        }
    return m;
}

// Pairs that move and turn the picture, so that part of each frame maps off it.
const std::vector<PairValues> kPairs = {
    {vektor({4, 4}, {28, 6}), vektor({10, 2}, {30, 16}), 20, 1.5f, 0.5f},
    {vektor({4, 20}, {30, 22}), vektor({2, 14}, {20, 22}), 2, 1, 1},
};

std::vector<std::uint8_t> PixelsOf(const MemoryStream& frame) {
    const std::uint8_t* p = frame.Data() + frame.ReadUInt32At(10);
    return {p, p + 3 * W * H};
}

// The frames of a morph, and their alpha when the target is asked for it.
class Capture : public FrameTarget {
public:
    Capture(const MorphInput& in, bool alpha) : in_(in), alpha_(alpha) {}
    MemoryStream& Acquire(std::int64_t) override {
        if (frame_.Size() == 0) {
            const FrameLayout layout = FrameLayoutOf(in_);
            PrepareFrameFile(in_, layout, frame_);
            if (alpha_) PrepareFrameFile(in_, layout, alphaFrame_);
        }
        return frame_;
    }
    void Deliver(std::int64_t, MemoryStream& frame) override {
        colours.push_back(PixelsOf(frame));
        if (alpha_) alphas.push_back(PixelsOf(alphaFrame_));
    }
    MemoryStream* AlphaOf(MemoryStream&) override { return alpha_ ? &alphaFrame_ : nullptr; }

    std::vector<std::vector<std::uint8_t>> colours, alphas;

private:
    const MorphInput& in_;
    bool alpha_;
    MemoryStream frame_, alphaFrame_;
};

Capture Morph(const MemoryStream& start, const MemoryStream& end, const MemoryStream* startAlpha,
              const MemoryStream* endAlpha, const EngineOptions& options, bool wantAlpha) {
    PairList pairs(kPairs);
    MorphInput in{&start, &end, W, H, pairs.Head()};
    in.startAlpha = startAlpha;
    in.endAlpha = endAlpha;
    Capture target(in, wantAlpha);
    ComputeMorph(in, 3, 1, 3, options, target, {});
    return target;
}

struct Case {
    Sampling sampling;
    Edges edges;
};
const Case kCases[] = {{Sampling::Nearest, Edges::Black},
                       {Sampling::Nearest, Edges::Extend},
                       {Sampling::Bilinear, Edges::Black},
                       {Sampling::Bilinear, Edges::Extend}};

EngineOptions OptionsOf(const Case& c) {
    EngineOptions o;
    o.threads = 2;
    o.sampling = c.sampling;
    o.edges = c.edges;
    return o;
}

// Every byte of `a` within one of `b`'s.
bool WithinOne(const std::vector<std::vector<std::uint8_t>>& a,
               const std::vector<std::vector<std::uint8_t>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t f = 0; f < a.size(); ++f) {
        if (a[f].size() != b[f].size()) return false;
        for (std::size_t i = 0; i < a[f].size(); ++i)
            if (std::abs(int{a[f][i]} - int{b[f][i]}) > 1) return false;
    }
    return true;
}

// A uniform picture of one colour (blue, green, red).
MemoryStream Uniform(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    MemoryStream m = MakeBmp(W, H);
    for (std::int32_t i = 0; i < W * H; ++i) {
        std::uint8_t* p = m.Data() + kBmpHeaderSize + 3 * i;
        p[0] = b, p[1] = g, p[2] = r;
    }
    return m;
}

TEST(Alpha, MorphFramesCarryTheAlphaAsTheMorphOfTheAlphaPictures) {
    const MemoryStream start = Colours(0), end = Colours(99);
    const MemoryStream startAlpha = Disc(14, 12, 9), endAlpha = Disc(16, 11, 10);
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.sampling) * 2 + static_cast<int>(c.edges));
        const EngineOptions o = OptionsOf(c);
        const Capture both = Morph(start, end, &startAlpha, &endAlpha, o, true);
        const Capture alphaAsGrey = Morph(startAlpha, endAlpha, nullptr, nullptr, o, false);
        ASSERT_EQ(both.alphas.size(), 3u);
        EXPECT_TRUE(WithinOne(both.alphas, alphaAsGrey.colours));
        // Transparent and (nearly) opaque pixels both occur.
        const auto& middle = both.alphas[1];
        EXPECT_EQ(*std::min_element(middle.begin(), middle.end()), 0);
        EXPECT_GT(*std::max_element(middle.begin(), middle.end()), 200);
        // Pictures opaque everywhere give the plain frames and opaque alpha
        // where nothing is read from off them (with black edges what is off
        // the picture is transparent).
        if (c.edges != Edges::Extend) continue;
        const MemoryStream opaque = OpaqueAlphaOf(start, W, H);
        const Capture opaqueBoth = Morph(start, end, &opaque, &opaque, o, true);
        EXPECT_EQ(opaqueBoth.colours, Morph(start, end, nullptr, nullptr, o, false).colours);
        for (const auto& a : opaqueBoth.alphas)
            EXPECT_EQ(a, std::vector<std::uint8_t>(3 * W * H, 255));
    }
}

// Red fading out against a transparent black picture stays red while its
// alpha falls; mixed as they stand, the colours would darken toward black.
TEST(Alpha, AFadingColourKeepsItsHue) {
    const MemoryStream red = Uniform(0, 0, 255), black = Uniform(0, 0, 0);
    const MemoryStream opaque = OpaqueAlphaOf(red, W, H);
    const MemoryStream clear = Uniform(0, 0, 0);
    for (const Case& c : kCases) {
        const Capture frames = Morph(red, black, &opaque, &clear, OptionsOf(c), true);
        for (std::size_t f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            // Frames k = 1..3 of 3: t = 0.25, 0.5, 0.75.
            const int alpha = *std::max_element(frames.alphas[f].begin(), frames.alphas[f].end());
            EXPECT_NEAR(alpha, 255.0 * (0.75 - 0.25 * static_cast<double>(f)), 1.0);
            // Wherever anything is seen (off the picture is transparent
            // with black edges).
            for (std::int32_t i = 0; i < W * H; ++i) {
                // Weighed colours are whole numbers: a faint pixel's colour
                // comes back to within 255 / (2 alpha).
                if (frames.alphas[f][3 * i] < 32) continue;
                ASSERT_GE(frames.colours[f][3 * i + 2], 250) << i;
                ASSERT_EQ(frames.colours[f][3 * i], 0) << i;
            }
        }
    }
}

// Matching the pictures' colours changes the colours only: the alpha is no
// colour and blends as without matching.
TEST(Alpha, ColourMatchingLeavesTheAlphaAlone) {
    const MemoryStream start = Colours(0), end = Colours(99);
    const MemoryStream startAlpha = Disc(14, 12, 9), endAlpha = Disc(16, 11, 10);
    EngineOptions o = OptionsOf(kCases[3]);
    o.colourMatch = ColourMatch{ColourStatsOf(start.Data() + kBmpHeaderSize, W, H),
                                ColourStatsOf(endAlpha.Data() + kBmpHeaderSize, W, H)};
    const Capture matched = Morph(start, end, &startAlpha, &endAlpha, o, true);
    EXPECT_NE(matched.colours,
              Morph(start, end, nullptr, nullptr, OptionsOf(kCases[3]), false).colours);
    EXPECT_EQ(matched.alphas,
              Morph(start, end, &startAlpha, &endAlpha, OptionsOf(kCases[3]), true).alphas);
}

TEST(Alpha, APictureWithoutAlphaCountsAsOpaque) {
    const MemoryStream start = Colours(0), end = Colours(99);
    const MemoryStream endAlpha = Disc(20, 10, 6);
    const MemoryStream opaque = OpaqueAlphaOf(endAlpha, W, H);
    for (const Case& c : kCases) {
        const EngineOptions o = OptionsOf(c);
        const Capture oneSided = Morph(start, end, nullptr, &endAlpha, o, true);
        const Capture explicitlyOpaque = Morph(start, end, &opaque, &endAlpha, o, true);
        EXPECT_EQ(oneSided.alphas, explicitlyOpaque.alphas);
        EXPECT_EQ(oneSided.colours, explicitlyOpaque.colours);
        // A target that keeps alpha gets opaque frames of opaque pictures.
        const Capture none = Morph(start, end, nullptr, nullptr, o, true);
        ASSERT_EQ(none.alphas.size(), 3u);
        EXPECT_EQ(none.alphas[0], std::vector<std::uint8_t>(3 * W * H, 255));
    }
}

TEST(Alpha, TheWarpCarriesTheStartAlphaOnTheSamePoints) {
    const MemoryStream start = Colours(0);
    const MemoryStream startAlpha = Disc(12, 12, 8);
    for (const Case& c : kCases) {
        const EngineOptions o = OptionsOf(c);
        std::vector<std::uint8_t> colours(3 * W * H), alpha(3 * W * H), plain(3 * W * H),
            grey(3 * W * H);
        PairList a(kPairs), b(kPairs), d(kPairs);
        WarpPixels(start.Data() + kBmpHeaderSize, colours.data(),
                   startAlpha.Data() + kBmpHeaderSize, alpha.data(), W, H, a.Head(), o, {});
        WarpPixels(start.Data() + kBmpHeaderSize, plain.data(), W, H, b.Head(), o, {});
        WarpPixels(startAlpha.Data() + kBmpHeaderSize, grey.data(), W, H, d.Head(), o, {});
        EXPECT_EQ(alpha, grey);
        // The nearest pixel is copied as it is; a mixing sampling weighs the
        // colours by their alpha (below).
        if (c.sampling == Sampling::Nearest) {
            EXPECT_EQ(colours, plain);
        }
    }
}

// A red disc with a soft rim on transparent black, warped bilinearly: the rim
// fades but stays red, with no dark edge from the black around it.
TEST(Alpha, ABilinearWarpGivesNoDarkRim) {
    const MemoryStream red = Uniform(0, 0, 255);
    const MemoryStream disc = Disc(12, 12, 8);
    MemoryStream colours = Uniform(0, 0, 0);
    // Black where transparent, as many writers leave it.
    for (std::int32_t i = 0; i < 3 * W * H; ++i)
        colours.Data()[kBmpHeaderSize + i] =
            disc.Data()[kBmpHeaderSize + i] == 0 ? 0 : red.Data()[kBmpHeaderSize + i];
    std::vector<std::uint8_t> out(3 * W * H), alpha(3 * W * H);
    PairList pairs(kPairs);
    EngineOptions o = OptionsOf(kCases[2]);
    WarpPixels(colours.Data() + kBmpHeaderSize, out.data(), disc.Data() + kBmpHeaderSize,
               alpha.data(), W, H, pairs.Head(), o, {});
    int rim = 0;
    for (std::int32_t i = 0; i < W * H; ++i) {
        if (alpha[3 * i] < 8) continue;
        rim += alpha[3 * i] < 250;
        EXPECT_GE(out[3 * i + 2], 240) << i;
    }
    EXPECT_GT(rim, 0);
}

}  // namespace
