// zeltra-bench: the fast engine against the straightforward one.
//
// Generates a start and an end image and a set of line pairs from a fixed
// seed (so every run measures the same work) and times both engines in the
// same run: the warp and a 10-frame morph at 800 x 800 with 28 pairs, and the
// warp at 2048 x 2048 with 50 pairs in pair mappings per second. Each figure
// is printed with its goal where it has one.
//
//   zeltra-bench              both cases on all cores, the best kernel
//   zeltra-bench --quick      the 800 x 800 case only
//   zeltra-bench --isa K      the fast engine with kernel K: portable, avx2 or avx512
//   zeltra-bench --threads N  the fast engine on N threads
//   zeltra-bench --tricks     also each kernel on one thread, and AVX2 against AVX-512
//   zeltra-bench --big        also time and peak memory of a warp and a 2-frame
//                             morph of 8192 x 8192 with 28 pairs
//   zeltra-bench --batch      also zeltra-batch as a whole process against the
//                             engine (--tool PATH: another zeltra-batch)
//   zeltra-bench --repeat N   the fast engine's figures as the median of N runs
//                             (the machine may be shared)
//   zeltra-bench --kernels    only the 800 x 800 warp with every kernel on 1 thread
//                             and on N (--threads, or all cores), against the
//                             reference: the least wall and CPU time of the runs
//   zeltra-bench --check      only whether every kernel on 1, 2, 3 and 8 threads
//                             gives the reference's bytes (warp, 4-frame morph);
//                             exits with 1 if not
//
// The first line names the CPU (its figures differ much between makers).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/batchcase.h"
#include "bench/generated.h"
#include "bench/kernelsweep.h"
#include "bench/timing.h"
#include "engine/cpuisa.h"
#include "engine/fieldmapping.h"
#include "engine/morph.h"
#include "engine/parallelrows.h"
#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/project.h"

namespace {

using zeltra::bench::CpuModel;
using zeltra::bench::MakeProject;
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

// Seconds of CPU time this process (all its threads) has used so far. On a
// machine other work shares, it says what a run costs better than the clock.
double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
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
    std::printf("%-34s %7d %14.4g %14.4g %-6s %8.1fx  %-10s %s\n", what, threads, ref, fast, unit,
                speedup, "-", note);
    std::fflush(stdout);
}

void Header() {
    std::printf("%-34s %7s %14s %14s %-6s %9s  %-10s\n", "case", "threads", "reference", "fast",
                "unit", "speed-up", "goal");
}

const char* IsaName(zeltra::Isa isa) {
    switch (isa) {
        case zeltra::Isa::Portable:
            return "portable";
        case zeltra::Isa::Avx2:
            return "avx2";
        case zeltra::Isa::Avx512:
            return "avx512";
        case zeltra::Isa::Best:
            break;
    }
    return "best";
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

// AVX2 against AVX-512 on one thread: the 800 x 800 warp with each kernel,
// alternately (so that both see the same load of a shared machine), as
// medians. Most desktop CPUs have AVX2 but not AVX-512.
void KernelRatio() {
    if (!zeltra::IsaAvailable(zeltra::Isa::Avx2) || !zeltra::IsaAvailable(zeltra::Isa::Avx512)) {
        std::printf("AVX2 against AVX-512: this CPU lacks one of them\n");
        return;
    }
    zeltra::Project p;
    MakeProject(p, 800, 28);
    std::vector<double> avx2, avx512;
    for (int i = 0; i < std::max(gRepeat, 3); ++i) {
        avx2.push_back(WarpMs(p, {1, zeltra::Isa::Avx2}));
        avx512.push_back(WarpMs(p, {1, zeltra::Isa::Avx512}));
    }
    std::sort(avx2.begin(), avx2.end());
    std::sort(avx512.begin(), avx512.end());
    const double a = avx2[avx2.size() / 2];
    const double b = avx512[avx512.size() / 2];
    std::printf("%-34s %7d %14.4g %14.4g %-6s %8.2fx  %-10s %s\n", "warp 800^2, AVX2 / AVX-512", 1,
                a, b, "ms", a / b, "<= 1.4x", a / b <= 1.4 ? "met" : "NOT MET");
    std::fflush(stdout);
}

// Wall and CPU milliseconds of one run.
struct Cost {
    double wallMs = 0;
    double cpuMs = 0;
};

template <class Run>
Cost Measure(Run run) {
    const double c0 = CpuSeconds();
    const auto t0 = Clock::now();
    run();
    return {1000.0 * seconds(t0, Clock::now()), 1000.0 * (CpuSeconds() - c0)};
}

// The 800 x 800 warp with 28 pairs, per kernel and thread count, against the
// reference warp: the least wall time and the least CPU time of the runs
// (at least three), each with its speed-up. On one thread the CPU figure is
// the kernel's own speed; on more, the CPU time counts every thread's, so
// its speed-up is the speed-up per thread.
void KernelTable(int cores) {
    // The reference's least times of three runs, as the kernels' are least
    // times: a run slowed by other work on the machine would flatter them.
    zeltra::Project ref;
    MakeProject(ref, 800, 28);
    Cost r{1e300, 1e300};
    for (int i = 0; i < 3; ++i) {
        const Cost c = Measure([&] { zeltra::RunWarpReference(ref, {}); });
        r.wallMs = std::min(r.wallMs, c.wallMs);
        r.cpuMs = std::min(r.cpuMs, c.cpuMs);
    }
    std::printf("warp 800^2, 28 pairs, per kernel (reference: %.4g ms, %.4g ms CPU, least of 3)\n",
                r.wallMs, r.cpuMs);
    std::printf("%-10s %7s %10s %10s %9s %12s  %-10s\n", "kernel", "threads", "ms", "CPU ms",
                "speed-up", "per thread", "goal");
    zeltra::Project p;
    MakeProject(p, 800, 28);
    for (const zeltra::Isa k : {zeltra::Isa::Portable, zeltra::Isa::Avx2, zeltra::Isa::Avx512}) {
        if (!zeltra::IsaAvailable(k)) continue;
        for (const int threads : {1, cores}) {
            Cost best{1e300, 1e300};
            for (int i = 0; i < std::max(gRepeat, 3); ++i) {
                const Cost c = Measure([&] { zeltra::RunWarp(p, {}, {threads, k}); });
                best.wallMs = std::min(best.wallMs, c.wallMs);
                best.cpuMs = std::min(best.cpuMs, c.cpuMs);
            }
            const double perThread = r.cpuMs / best.cpuMs;
            const double goal = k == zeltra::Isa::Avx512 ? 25 : k == zeltra::Isa::Avx2 ? 15 : 0;
            char goalText[32] = "-";
            if (goal > 0)
                std::snprintf(goalText, sizeof goalText, ">= %.0fx %s", goal,
                              perThread >= goal ? "met" : "NOT MET");
            std::printf("%-10s %7d %10.4g %10.4g %8.1fx %11.1fx  %s\n", IsaName(k), threads,
                        best.wallMs, best.cpuMs, r.wallMs / best.wallMs, perThread, goalText);
            std::fflush(stdout);
            if (cores == 1) break;
        }
    }
}

// Peak resident memory of this process so far, in MB.
double PeakMb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Runs `measure` in a child process, so that its peak memory is its own, and
// prints its line there.
template <class Measure>
void InChild(Measure measure) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        measure();
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        std::printf("  (the measurement failed)\n");
}

// 8192 x 8192, 28 pairs: seconds and peak memory of a warp and of a morph of
// two frames (files written), each in a process of its own. Memory is MiB and
// bytes per pixel; the goals allow 3 bytes a pixel for each picture the run
// holds (start and end; the morph's frame too) and 4 for the morph's map,
// with a little room for the rest.
void CaseBig(const std::string& dir, int threads, zeltra::Isa isa) {
    const std::int32_t size = 8192;
    const double pixels = static_cast<double>(size) * size;
    const zeltra::EngineOptions options{threads, isa};
    const auto memory = [&](double goalPerPixel) {
        const double mb = PeakMb();
        const double perPixel = mb * 1024 * 1024 / pixels;
        const std::string goal =
            "<= " + std::to_string(static_cast<int>(goalPerPixel * pixels / (1024 * 1024))) + " MB";
        std::printf("%-34s %7s %14s %14.4g %-6s %9s  %-10s %s\n", "  peak memory", "", "-", mb,
                    "MB", "", goal.c_str(), perPixel <= goalPerPixel ? "met" : "NOT MET");
        std::printf("%-34s %7s %14s %14.4g %-6s %9s  <= %-7.4g\n", "  per pixel", "", "-", perPixel,
                    "B/px", "", goalPerPixel);
    };
    for (int i = 0; i < gRepeat; ++i) {
        InChild([&] {
            zeltra::Project p;
            MakeProject(p, size, 28);
            const auto t0 = Clock::now();
            zeltra::RunWarp(p, {}, options);
            const double s = seconds(t0, Clock::now());
            std::printf("%-34s %7d %14s %14.4g %-6s %9s  %-10s\n", "warp 8192^2, 28 pairs", threads,
                        "-", s, "s", "", "<= 5.2 s");
            memory(2 * 3 + 0.3);
        });
        InChild([&] {
            zeltra::Project p;
            MakeProject(p, size, 28);
            const auto t0 = Clock::now();
            zeltra::RunMorph(p, 2, dir + "/big", {}, options);
            const double s = seconds(t0, Clock::now());
            std::printf("%-34s %7d %14s %14.4g %-6s %9s  %-10s\n",
                        "morph 8192^2, 28 pairs, 2 frames", threads, "-", s, "s", "", "none set");
            memory(3 * 3 + 4 + 0.3);
            for (int k = 1; k <= 2; ++k)
                std::filesystem::remove(zeltra::FrameFileName(dir + "/big", k));
        });
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    bool quick = false;
    bool tricks = false;
    bool big = false;
    bool batch = false;
    bool kernels = false;
    bool check = false;
    std::string tool = ZELTRA_BATCH;
    int threads = 0;
    zeltra::Isa isa = zeltra::Isa::Best;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--quick") {
            quick = true;
        } else if (arg == "--tricks") {
            tricks = true;
        } else if (arg == "--big") {
            big = true;
        } else if (arg == "--kernels") {
            kernels = true;
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--batch") {
            batch = true;
        } else if (arg == "--tool" && hasValue) {
            tool = argv[++i];
        } else if (arg == "--repeat" && hasValue && std::atoi(argv[i + 1]) > 0) {
            gRepeat = std::atoi(argv[++i]);
        } else if (arg == "--threads" && hasValue && std::atoi(argv[i + 1]) > 0) {
            threads = std::atoi(argv[++i]);
        } else if (arg == "--isa" && hasValue) {
            const std::string name = argv[++i];
            isa = name == "portable" ? zeltra::Isa::Portable
                  : name == "avx2"   ? zeltra::Isa::Avx2
                  : name == "avx512" ? zeltra::Isa::Avx512
                                     : zeltra::Isa::Best;
            if (isa == zeltra::Isa::Best) {
                std::fprintf(stderr, "zeltra-bench: no kernel \"%s\"\n", name.c_str());
                return 2;
            }
            if (!zeltra::IsaAvailable(isa)) {
                std::fprintf(stderr, "zeltra-bench: this machine or build has no %s kernel\n",
                             name.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr,
                         "usage: zeltra-bench [--quick] [--tricks] [--kernels] [--check] [--big] "
                         "[--batch [--tool PATH]] "
                         "[--repeat N] [--threads N] [--isa portable|avx2|avx512]\n");
            return 2;
        }
    }
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("zeltra-bench-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(dir);

    const int cores = threads > 0 ? threads : zeltra::ResolveThreads(0, 1 << 20);
    std::printf("CPU %s\n", CpuModel().c_str());
    std::printf("kernel %s, %d threads\n", IsaName(zeltra::ResolveIsa(isa)), cores);
    if (check) {
        const int differing = zeltra::bench::KernelSweep(dir);
        std::filesystem::remove_all(dir);
        return differing == 0 ? 0 : 1;
    }
    if (kernels) {
        KernelTable(cores);
        std::filesystem::remove_all(dir);
        return 0;
    }
    Header();
    Case800(dir, cores, isa);
    if (!quick) Case2048(cores, isa);
    if (big) CaseBig(dir, cores, isa);
    if (batch) zeltra::bench::BatchCase(dir, tool, cores, gRepeat);
    if (tricks) {
        // Where the time goes: the same cases on one thread with each kernel.
        for (const zeltra::Isa k :
             {zeltra::Isa::Portable, zeltra::Isa::Avx2, zeltra::Isa::Avx512}) {
            if (!zeltra::IsaAvailable(k)) continue;
            std::printf("\n%s kernel, 1 thread:\n", IsaName(k));
            Case800(dir, 1, k);
            if (!quick) Case2048(1, k);
        }
        std::printf("\n");
        KernelRatio();
    }
    std::filesystem::remove_all(dir);
    return 0;
}
