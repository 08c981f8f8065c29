#include "video/x264memory.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace zeltra::video {

namespace {

// Measured peak memory per pixel of the picture: a frame thread about 8
// bytes (its frame, the reconstruction and its half-pixel planes), a frame
// of look-ahead about 3 (the frame and its quarter-size copies), and the
// rest (the reference frames, the B-frames' queue, the morph's own buffers)
// about 48.
constexpr std::uint64_t kPerThread = 8;
constexpr std::uint64_t kPerLookahead = 3;
constexpr std::uint64_t kFixed = 48;
// libx264's own choices at its default preset.
constexpr int kDefaultLookahead = 40;
int defaultThreads(int cores) { return std::max(1, cores) * 3 / 2; }

}  // namespace

std::uint64_t X264MemoryEstimate(std::int32_t width, std::int32_t height, int threads,
                                 int lookahead) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(std::max(width, 0)) *
                                 static_cast<std::uint64_t>(std::max(height, 0));
    return pixels * (kFixed + kPerThread * static_cast<std::uint64_t>(std::max(threads, 0)) +
                     kPerLookahead * static_cast<std::uint64_t>(std::max(lookahead, 0)));
}

std::optional<X264Bound> BoundX264Memory(std::int32_t width, std::int32_t height, int cores) {
    const int threads = defaultThreads(cores);
    if (X264MemoryEstimate(width, height, threads, kDefaultLookahead) <= kX264MemoryBudget)
        return std::nullopt;
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // Bytes per pixel left beside what any encoder holds; half of it for
    // threads, the rest for the look-ahead.
    const std::uint64_t perPixel = kX264MemoryBudget / pixels;
    const std::uint64_t room = perPixel > kFixed ? perPixel - kFixed : 0;
    X264Bound bound{};
    bound.threads = static_cast<int>(
        std::clamp<std::uint64_t>(room / 2 / kPerThread, 1, static_cast<std::uint64_t>(threads)));
    const std::uint64_t left = room > kPerThread * static_cast<std::uint64_t>(bound.threads)
                                   ? room - kPerThread * static_cast<std::uint64_t>(bound.threads)
                                   : 0;
    bound.lookahead =
        static_cast<int>(std::min<std::uint64_t>(left / kPerLookahead, kDefaultLookahead));
    return bound;
}

int X264Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace zeltra::video
