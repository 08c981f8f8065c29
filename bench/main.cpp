// zeltra-bench: the fast engine against the straightforward one.
//
// Generates a start and an end image and a set of line pairs from a fixed
// seed (so every run measures the same work) and times both engines in the
// same run: the warp and a 10-frame morph at 800 x 800 with 28 pairs, and the
// warp at 2048 x 2048 with 50 pairs in pair mappings per second.
//
//   zeltra-bench            both cases on all cores
//   zeltra-bench --quick    the 800 x 800 case only
//   zeltra-bench --tricks   also with one thread, portable, AVX2 and AVX-512 kernels
//   zeltra-bench --repeat N the fast engine's figures as the median of N runs
//                           (the machine may be shared)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/cpuisa.h"
#include "engine/fieldmapping.h"
#include "engine/morph.h"
#include "engine/parallelrows.h"
#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/project.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often each fast figure is measured; the median is reported.
int gRepeat = 1;

template <class Measure>
double Median(Measure measure) {
    std::vector<double> v;
    for (int i = 0; i < gRepeat; ++i) v.push_back(measure());
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

void MakeProject(zeltra::Project& p, std::int32_t size, int pairs) {
    p.SetStartImage(Picture(size, 0));
    p.SetEndImage(Picture(size, 1), "generated end image");
    MakePairs(p, pairs, size);
}

// Milliseconds of a morph of `frames` frames, split into the map pass (up to
// the last row of the first pass) and the frames (passes, writes).
struct MorphTime {
    double mapMs = 0;
    double framesMs = 0;
};

template <class Run>
MorphTime TimeMorph(std::int32_t size, Run run) {
    std::int64_t rows = 0;
    Clock::time_point mapDone;
    zeltra::MorphCallbacks cb;
    cb.progress = [&](int) {
        if (++rows == size) mapDone = Clock::now();
    };
    const auto t0 = Clock::now();
    run(cb);
    const auto t1 = Clock::now();
    return {1000.0 * seconds(t0, mapDone), 1000.0 * seconds(mapDone, t1)};
}

double WarpMsReference(zeltra::Project& p) {
    const auto t0 = Clock::now();
    zeltra::RunWarpReference(p, {});
    return 1000.0 * seconds(t0, Clock::now());
}

double WarpMs(zeltra::Project& p, const zeltra::EngineOptions& options) {
    const auto t0 = Clock::now();
    zeltra::RunWarp(p, {}, options);
    return 1000.0 * seconds(t0, Clock::now());
}

// The reference warp's cost per mapping, measured on a band of rows in the
// middle of the image (the whole image would take minutes at 2048^2).
double ReferenceNsPerMapping(zeltra::Project& p, std::int32_t band) {
    const std::int32_t W = p.ImgWidth;
    const std::int32_t H = p.ImgHeight;
    const std::int32_t y0 = (H - band) / 2;
    zeltra::PrepareLengthP(p.Pairs, zeltra::Pass::Warp);
    volatile float sink = 0;
    const auto t0 = Clock::now();
    for (std::int32_t y = y0; y < y0 + band; ++y)
        for (std::int32_t x = 0; x < W; ++x)
            sink =
                sink + zeltra::WarpPoint(p.Pairs, zeltra::Pass::Warp,
                                         souradnice(static_cast<float>(x), static_cast<float>(y)))
                           .x;
    const double mappings = static_cast<double>(W) * band * zeltra::CountPairs(p.Pairs);
    return 1e9 * seconds(t0, Clock::now()) / mappings;
}

void Row(const char* what, int threads, const char* unit, double ref, double fast,
         bool higherIsBetter, const char* note = "") {
    const double speedup = higherIsBetter ? fast / ref : ref / fast;
    std::printf("%-34s %7d %14.4g %14.4g %-6s %8.1fx  %s\n", what, threads, ref, fast, unit,
                speedup, note);
    std::fflush(stdout);
}

void Header() {
    std::printf("%-34s %7s %14s %14s %-6s %9s\n", "case", "threads", "reference", "fast", "unit",
                "speed-up");
}

// 800 x 800, 28 pairs: the warp, and a morph of 10 frames per frame with the
// map pass spread over the frames (file writes included). The reference morph
// runs one frame only; its per-frame figure is (map + 10 x frame) / 10.
void Case800(const std::string& dir, int threads, zeltra::Isa isa) {
    const std::int32_t size = 800;
    const int pairs = 28, frames = 10;
    const zeltra::EngineOptions fast{threads, isa};
    zeltra::Project ref;
    zeltra::Project p;
    MakeProject(ref, size, pairs);
    MakeProject(p, size, pairs);

    const double refWarp = WarpMsReference(ref);
    const double fastWarp = Median([&] { return WarpMs(p, fast); });
    Row("warp 800^2, 28 pairs (ms)", threads, "ms", refWarp, fastWarp, false);

    const MorphTime r = TimeMorph(size, [&](const zeltra::MorphCallbacks& cb) {
        zeltra::RunMorphReference(ref, 1, dir + "/ref", cb);
    });
    std::vector<MorphTime> runs;
    const double perFrame = Median([&] {
        runs.push_back(TimeMorph(size, [&](const zeltra::MorphCallbacks& cb) {
            zeltra::RunMorph(p, frames, dir + "/fast", cb, fast);
        }));
        return (runs.back().mapMs + runs.back().framesMs) / frames;
    });
    const double mapMs = Median([&, i = std::size_t{0}]() mutable { return runs[i++].mapMs; });
    Row("morph 800^2, 28 pairs, 10 frames", threads, "ms/fr",
        (r.mapMs + frames * r.framesMs) / frames, perFrame, false, "(ref: 1 frame, extrapolated)");
    std::printf("%-34s %7s %14.4g %14.4g %-6s\n", "  of which map pass", "", r.mapMs, mapMs, "ms");
}

// 2048 x 2048, 50 pairs: pair mappings per second of the warp. The reference
// is timed on 32 rows and extrapolated.
void Case2048(int threads, zeltra::Isa isa) {
    const std::int32_t size = 2048;
    const int pairs = 50;
    zeltra::Project p;
    MakeProject(p, size, pairs);
    const double mappings = static_cast<double>(size) * size * pairs;
    const double refRate = 1e9 / ReferenceNsPerMapping(p, 32);
    const double fastRate = Median([&] { return mappings / (WarpMs(p, {threads, isa}) / 1000.0); });
    Row("warp 2048^2, 50 pairs (mappings/s)", threads, "map/s", refRate, fastRate, true,
        "(ref: 32 rows, extrapolated)");
}

}  // namespace

int main(int argc, char* argv[]) {
    bool quick = false;
    bool tricks = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--tricks") == 0) {
            tricks = true;
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc &&
                   std::atoi(argv[i + 1]) > 0) {
            gRepeat = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: zeltra-bench [--quick] [--tricks] [--repeat N]\n");
            return 2;
        }
    }
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("zeltra-bench-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(dir);

    const int cores = zeltra::ResolveThreads(0, 1 << 20);
    Header();
    Case800(dir, cores, zeltra::Isa::Best);
    if (!quick) Case2048(cores, zeltra::Isa::Best);
    if (tricks) {
        // Where the time goes: the same cases with fewer threads and the
        // portable kernel.
        std::printf("\nportable kernel, 1 thread:\n");
        Case800(dir, 1, zeltra::Isa::Portable);
        if (!quick) Case2048(1, zeltra::Isa::Portable);
        if (zeltra::IsaAvailable(zeltra::Isa::Avx2)) {
            std::printf("\nAVX2 kernel, 1 thread:\n");
            Case800(dir, 1, zeltra::Isa::Avx2);
            if (!quick) Case2048(1, zeltra::Isa::Avx2);
        }
        if (zeltra::IsaAvailable(zeltra::Isa::Avx512)) {
            std::printf("\nAVX-512 kernel, 1 thread:\n");
            Case800(dir, 1, zeltra::Isa::Avx512);
            if (!quick) Case2048(1, zeltra::Isa::Avx512);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
