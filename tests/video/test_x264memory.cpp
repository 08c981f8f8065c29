// What libx264 may hold of big pictures: the threads and look-ahead chosen
// by size, and that the encoder really hands them to libx264 (which writes
// its settings into the stream).

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/testutil.h"
#include "video/videoencoder.h"
#include "video/x264memory.h"

using namespace zeltra;
using namespace zeltra::video;
namespace fs = std::filesystem;

namespace {

TEST(X264Memory, OnlyPicturesBeyondTheBudgetAreBounded) {
    struct Case {
        std::int32_t w, h;
        int cores;
        std::optional<X264Bound> bound;
    };
    const Case cases[] = {
        // Ordinary videos keep libx264's defaults, bytes and all.
        {1920, 1080, 1, std::nullopt},
        {1920, 1080, 15, std::nullopt},
        {1920, 1080, 72, std::nullopt},
        {1920, 1080, 73, X264Bound{61, 40}},
        {1920, 1920, 15, std::nullopt},
        {3840, 2160, 4, std::nullopt},
        // Above the budget: threads first, the look-ahead from what is left.
        {3840, 2160, 15, X264Bound{13, 35}},
        {4096, 4096, 15, X264Bound{5, 13}},
        {4096, 4096, 1, X264Bound{1, 24}},
        {4096, 4096, 128, X264Bound{5, 13}},
        // As little as libx264 can hold, however big.
        {8192, 8192, 15, X264Bound{1, 0}},
        {65536, 65536, 15, X264Bound{1, 0}},
    };
    for (const Case& c : cases) {
        const auto bound = BoundX264Memory(c.w, c.h, c.cores);
        const std::string what =
            std::to_string(c.w) + " x " + std::to_string(c.h) + ", " + std::to_string(c.cores);
        ASSERT_EQ(bound.has_value(), c.bound.has_value()) << what;
        if (!bound) continue;
        EXPECT_EQ(bound->threads, c.bound->threads) << what;
        EXPECT_EQ(bound->lookahead, c.bound->lookahead) << what;
        if (bound->threads > 1 || bound->lookahead > 0) {
            EXPECT_LE(X264MemoryEstimate(c.w, c.h, bound->threads, bound->lookahead),
                      kX264MemoryBudget)
                << what;
        }
    }
    // The estimate at the defaults, against the 5.8 GB libx264 took for
    // 4096 x 4096 on 15 cores (22 threads, 40 frames of look-ahead).
    EXPECT_NEAR(static_cast<double>(X264MemoryEstimate(4096, 4096, 22, 40)) / 1e9, 5.8, 0.1);
}

// libx264 writes its settings into the first frame as text: "threads=5 ...
// rc_lookahead=13".
std::string x264Setting(const std::vector<std::uint8_t>& file, const std::string& name) {
    const std::string bytes(file.begin(), file.end());
    const std::size_t at = bytes.find(" " + name + "=");
    if (at == std::string::npos) return "(none)";
    const std::size_t from = at + name.size() + 2;
    return bytes.substr(from, bytes.find(' ', from) - from);
}

TEST(X264Memory, TheEncoderHandsTheBoundToLibx264) {
    QuietLibraryMessages();
    const std::string dir = test::TempDir();
    const auto encode = [&](std::int32_t w, std::int32_t h) {
        const std::string path = dir + "/v.mp4";
        VideoEncoder video(path, w, h);
        const std::vector<std::uint8_t> black(3 * static_cast<std::size_t>(w) * h);
        video.AddFrame(black.data());
        video.Finish();
        return test::ReadFile(path);
    };
    const std::vector<std::uint8_t> small = encode(64, 48);
    EXPECT_EQ(x264Setting(small, "rc_lookahead"), "40");

    const auto bound = BoundX264Memory(4096, 4096, X264Processors());
    ASSERT_TRUE(bound.has_value());
    const std::vector<std::uint8_t> big = encode(4096, 4096);
    EXPECT_EQ(x264Setting(big, "threads"), std::to_string(bound->threads));
    EXPECT_EQ(x264Setting(big, "rc_lookahead"), std::to_string(bound->lookahead));
    fs::remove_all(dir);
}

}  // namespace
