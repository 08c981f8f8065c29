// zeltra-bench: how fast the reference engine warps and morphs.
//
// Generates a start and an end image and a set of line pairs from a fixed
// seed (so every run measures the same work), then times one warp and one
// short morph per image size and pair count. Prints pair mappings per second
// (pixels x pairs / seconds) and milliseconds per morph frame (frame pass and
// file write, without the map pass).
//
//   zeltra-bench            256², 1024², 2048² with 10 and 50 pairs
//   zeltra-bench --quick    256² and 1024² only

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "project/bmpimage.h"
#include "project/project.h"
#include "warp/morph.h"
#include "warp/warprun.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A small linear congruential generator: the same numbers on every machine.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    std::uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // A whole number in [lo, hi].
    float Whole(std::int32_t lo, std::int32_t hi) {
        return static_cast<float>(
            lo + static_cast<std::int32_t>(Next() % static_cast<std::uint32_t>(hi - lo + 1)));
    }

private:
    std::uint32_t state_;
};

// Smooth gradients with a checker pattern, so that a warp moves visible
// structure (the timing does not depend on the content).
zeltra::MemoryStream Picture(std::int32_t size, int variant) {
    zeltra::MemoryStream m = zeltra::MakeBmp(size, size);
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x) {
            std::uint8_t* p = m.Data() + zeltra::PixelOffset(x, y, size, size);
            const bool check = ((x / 32) + (y / 32) + variant) % 2 == 0;
            p[0] = static_cast<std::uint8_t>(x * 255 / size);
            p[1] = static_cast<std::uint8_t>(y * 255 / size);
            p[2] = check ? 220 : 30;
        }
    return m;
}

void MakePairs(zeltra::Project& p, int count, std::int32_t size) {
    Lcg rng(12345u + static_cast<std::uint32_t>(count));
    const std::int32_t move = size / 20;
    for (int i = 0; i < count; ++i) {
        const float px = rng.Whole(0, size - 1), py = rng.Whole(0, size - 1);
        float qx = rng.Whole(0, size - 1), qy = rng.Whole(0, size - 1);
        if (qx == px && qy == py) qx = px == 0 ? 1.0f : px - 1;
        const vektor start({px, py}, {qx, qy});
        const vektor end({px + rng.Whole(-move, move), py + rng.Whole(-move, move)},
                         {qx + rng.Whole(-move, move), qy + rng.Whole(-move, move)});
        RadaVektoru* r = zeltra::PushPair(p.Pairs, start, end);
        r->ParamA = 20.0f;
        r->ParamB = 1.5f;
        r->ParamP = 0.5f;
    }
}

struct Result {
    double mappingsPerSecond = 0;
    double msPerFrame = 0;
};

Result Measure(std::int32_t size, int pairs, int frames, const std::string& dir) {
    zeltra::Project p;
    p.SetStartImage(Picture(size, 0));
    p.SetEndImage(Picture(size, 1), "generated end image");
    MakePairs(p, pairs, size);
    const double mappings = static_cast<double>(size) * size * pairs;

    Result r;
    auto t0 = Clock::now();
    zeltra::RunWarp(p, {});
    r.mappingsPerSecond = mappings / seconds(t0, Clock::now());

    if (frames > 0) {
        // The map pass ends with the last row of the first pass.
        std::int64_t rows = 0;
        Clock::time_point mapDone;
        zeltra::MorphCallbacks cb;
        cb.progress = [&](int) {
            if (++rows == size) mapDone = Clock::now();
        };
        zeltra::RunMorph(p, frames, dir + "/frame", cb);
        r.msPerFrame = 1000.0 * seconds(mapDone, Clock::now()) / frames;
    }
    return r;
}

}  // namespace

int main(int argc, char* argv[]) {
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else {
            std::fprintf(stderr, "usage: zeltra-bench [--quick]\n");
            return 2;
        }
    }
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("zeltra-bench-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(dir);

    struct Run {
        std::int32_t size;
        int pairs;
        int frames;  // 0 would time the warp only
    };
    std::vector<Run> runs = {{256, 10, 3}, {256, 50, 3}, {1024, 10, 2}, {1024, 50, 1}};
    if (!quick) {
        runs.push_back({2048, 10, 1});
        runs.push_back({2048, 50, 1});
    }

    std::printf("%-11s %6s %22s %14s\n", "image", "pairs", "mappings/s (warp)", "ms/frame");
    for (const Run& run : runs) {
        const Result r = Measure(run.size, run.pairs, run.frames, dir);
        char frame[32] = "-";
        if (run.frames > 0) std::snprintf(frame, sizeof frame, "%.0f", r.msPerFrame);
        std::printf("%5d x %-5d %4d %22.3g %14s\n", run.size, run.size, run.pairs,
                    r.mappingsPerSecond, frame);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
