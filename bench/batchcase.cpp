#include "bench/batchcase.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/generated.h"
#include "bench/timing.h"
#include "engine/engineoptions.h"
#include "engine/morph.h"
#include "jobs/morphjobrun.h"
#include "model/bmpimage.h"
#include "model/morphjob.h"
#include "model/project.h"
#include "model/vectorfile.h"

extern char** environ;

namespace zeltra::bench {

namespace {

// Wall time of one run of the tool; negative when it failed.
double runTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow the strings' own buffers, so `args` must stay unchanged until the spawn
    // is done.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path and does not search PATH; it returns an error number,
    // not -1.
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A tool killed by a signal counts as failed, like a non-zero exit code.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return MsSince(t0);
}

}  // namespace

void BatchCase(const std::string& dir, const std::string& tool, int threads, int repeat) {
    const std::int32_t size = 800;
    const int pairs = 28;
    Project p;
    MakeProject(p, size, pairs);
    const std::string start = dir + "/start.bmp";
    const std::string end = dir + "/end.bmp";
    const std::string vectors = dir + "/pairs.vek";
    SaveBmpBuffer(start, *p.StartBmp, size, size);
    SaveBmpBuffer(end, *p.EndBmp, size, size);
    // The tool reads the pairs back in reverse order, which costs the same.
    SaveVectorFile(vectors, p.Pairs);

    std::printf(
        "\nzeltra-batch morph, 800^2, 28 pairs, %d threads: the whole process (start-up,\n"
        "reading, the passes, writing every frame durably) against the engine's passes\n",
        threads);
    std::printf("%-34s %14s %14s %9s  %-10s\n", "case", "engine (ms)", "process (ms)", "ratio",
                "goal");
    double process4 = 0;
    for (const int frames : {1, 4}) {
        // The engine's passes through the job, with no output to write.
        MorphJob job = MorphJobOf(p);
        job.frames = frames;
        job.threads = threads;
        std::vector<double> engine, process;
        bool failed = false;
        for (int i = 0; i < std::max(repeat, 5); ++i) {
            // Alternately, so that both see the same load of a shared machine.
            const auto t0 = Clock::now();
            RunMorphJob(job, {});
            engine.push_back(MsSince(t0));
            const double ms =
                runTool({tool, "morph", "-q", "--start", start, "--end", end, "--vectors", vectors,
                         "--frames", std::to_string(frames), "--prefix", dir + "/frame",
                         "--threads", std::to_string(threads)});
            if (ms < 0) failed = true;
            process.push_back(ms);
        }
        if (failed) {
            std::printf("  (%s failed)\n", tool.c_str());
            return;
        }
        const double e = Median(engine);
        const double w = Median(process);
        if (frames == 4) process4 = w;
        const std::string what =
            "morph, " + std::to_string(frames) + " frame" + (frames == 1 ? "" : "s") + " (ms)";
        if (frames == 4)
            std::printf("%-34s %14.4g %14.4g %8.2fx  %-10s %s\n", what.c_str(), e, w, w / e,
                        "<= 1.3x", w / e <= 1.3 ? "met" : "NOT MET");
        else
            std::printf("%-34s %14.4g %14.4g %8.2fx  %-10s\n", what.c_str(), e, w, w / e,
                        "none set");
        std::fflush(stdout);
    }
    // The straightforward morph of the same 4 frames on one thread, timed
    // before and after the process runs above were (the machine may be
    // shared); the faster of the two makes the smaller speed-up.
    double reference = 0;
    for (int i = 0; i < 2; ++i) {
        Project r;
        MakeProject(r, size, pairs);
        const auto t0 = Clock::now();
        RunMorphReference(r, 4, dir + "/ref", {});
        const double ms = MsSince(t0);
        reference = i == 0 ? ms : std::min(reference, ms);
    }
    std::printf(
        "the reference's 4 frames, one thread: %.4g ms, %.1fx the process's time "
        "(goal >= 30x: %s)\n",
        reference, reference / process4, reference / process4 >= 30 ? "met" : "NOT MET");
    std::fflush(stdout);
}

}  // namespace zeltra::bench
