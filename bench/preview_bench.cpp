// zeltra-bench-preview: how fast the live morph preview follows the work, at
// 800 x 800 with 28 pairs (the pictures and pairs of zeltra-bench):
//  - moving t: one frame pass on the kept map (goal <= 20 ms);
//  - a pair edit: the map pass and the frame (goal <= 40 ms);
// each for the engine alone, from request to delivered frame through the
// preview's worker thread, and with the reduced first look that the window
// gets where the exact frame is predicted to be slower than 25 ms (the time
// to the first picture, then to the exact frame). Medians of --repeat N
// runs (default 15): the machine may be shared. --big adds 2048 x 2048 with
// 50 pairs: when the reduced first look and the exact frame arrive after an
// edit. --threads N limits the engine's threads (default: all cores).

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/generated.h"
#include "bench/timing.h"
#include "engine/morphframe.h"
#include "engine/morphpreview.h"
#include "engine/pairlist.h"
#include "engine/previewworker.h"
#include "model/bmpimage.h"
#include "model/project.h"

using namespace zeltra;

namespace {

using bench::Clock;
using bench::Median;
using bench::MsSince;

// The pairs after the n-th edit: the first pair's end point moved.
std::shared_ptr<const PairList> edited(const Project& p, int n) {
    auto pairs = std::make_shared<PairList>(p.Pairs);
    vektor& v = (*pairs)[0].EndVec;
    v.Q.x += static_cast<float>(1 + n % 7);
    v.UpdateGeometry();
    return pairs;
}

// Delivered frames, waited for by request number and kind.
struct Deliveries {
    std::mutex m;
    std::condition_variable cv;
    std::uint64_t exact = 0, reduced = 0;
    Clock::time_point exactAt, reducedAt;

    void take(const PreviewFrame& f) {
        {
            std::lock_guard<std::mutex> lock(m);
            (f.reduced ? reduced : exact) = f.request;
            (f.reduced ? reducedAt : exactAt) = Clock::now();
        }
        cv.notify_all();
    }
    Clock::time_point waitExact(std::uint64_t id) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return exact >= id; });
        return exactAt;
    }
};

void figure(const char* what, double ms, double goal) {
    if (goal > 0)
        std::printf("  %-44s %8.2f ms   (goal <= %.0f ms: %s)\n", what, ms, goal,
                    ms <= goal ? "met" : "MISSED");
    else
        std::printf("  %-44s %8.2f ms\n", what, ms);
}

void measure(std::int32_t size, int count, int repeat, int threads, bool withGoals) {
    Project p;
    bench::MakeProject(p, size, count);
    auto start =
        std::make_shared<const PreviewPicture>(PreviewPicture::FromBuffer(*p.StartBmp, size, size));
    auto end =
        std::make_shared<const PreviewPicture>(PreviewPicture::FromBuffer(*p.EndBmp, size, size));
    const auto pairs = std::make_shared<const PairList>(p.Pairs);
    std::printf("%d x %d, %d pairs, %d threads:\n", size, size, count,
                threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency()));

    // The engine alone.
    MorphPreview preview(EngineOptions{threads, Isa::Best});
    preview.SetPictures(start, end);
    preview.SetPairs(*pairs);
    std::vector<std::uint8_t> frame;
    preview.Render(0.5f, frame);
    std::vector<double> moveT, edit;
    for (int i = 0; i < repeat; ++i) {
        auto t0 = Clock::now();
        preview.Render(static_cast<float>(i + 1) / static_cast<float>(repeat + 2), frame);
        moveT.push_back(MsSince(t0));
        preview.SetPairs(*edited(p, i));
        t0 = Clock::now();
        preview.Render(0.5f, frame);
        edit.push_back(MsSince(t0));
    }
    figure("engine: frame after moving t", Median(moveT), withGoals ? 20 : 0);
    figure("engine: map pass + frame after a pair edit", Median(edit), withGoals ? 40 : 0);

    // Request to delivered frame through the worker, exact frames only.
    {
        Deliveries got;
        PreviewWorker::Settings settings;
        settings.engine = EngineOptions{threads, Isa::Best};
        settings.firstLook = PreviewWorker::FirstLook::Never;
        PreviewWorker worker([&](PreviewFrame f) { got.take(f); }, settings);
        got.waitExact(worker.Request(start, end, pairs, 0.5f));
        moveT.clear();
        edit.clear();
        auto current = pairs;
        for (int i = 0; i < repeat; ++i) {
            auto t0 = Clock::now();
            auto id = worker.Request(start, end, current,
                                     static_cast<float>(i + 1) / static_cast<float>(repeat + 2));
            moveT.push_back(
                std::chrono::duration<double, std::milli>(got.waitExact(id) - t0).count());
            current = edited(p, i);
            t0 = Clock::now();
            id = worker.Request(start, end, current, 0.5f);
            edit.push_back(
                std::chrono::duration<double, std::milli>(got.waitExact(id) - t0).count());
        }
        figure("worker: t moved -> frame shown", Median(moveT), withGoals ? 20 : 0);
        figure("worker: pair edit -> frame shown", Median(edit), withGoals ? 40 : 0);
    }

    // With the first look the window uses: a reduced frame first where the
    // exact one is predicted to be slow.
    {
        Deliveries got;
        PreviewWorker::Settings settings;
        settings.engine = EngineOptions{threads, Isa::Best};
        PreviewWorker worker([&](PreviewFrame f) { got.take(f); }, settings);
        got.waitExact(worker.Request(start, end, pairs, 0.5f));
        std::vector<double> firstT, exactT, firstEdit, exactEdit;
        auto current = pairs;
        auto time = [&](float t, std::vector<double>& first, std::vector<double>& exact) {
            const auto t0 = Clock::now();
            const auto id = worker.Request(start, end, current, t);
            const auto exactAt = got.waitExact(id);
            std::lock_guard<std::mutex> lock(got.m);
            const auto firstAt = got.reduced == id ? got.reducedAt : exactAt;
            first.push_back(std::chrono::duration<double, std::milli>(firstAt - t0).count());
            exact.push_back(std::chrono::duration<double, std::milli>(exactAt - t0).count());
        };
        for (int i = 0; i < repeat; ++i) {
            time(static_cast<float>(i + 1) / static_cast<float>(repeat + 2), firstT, exactT);
            current = edited(p, i);
            time(0.5f, firstEdit, exactEdit);
        }
        figure("auto: t moved -> first picture shown", Median(firstT), withGoals ? 20 : 0);
        figure("auto: t moved -> exact frame shown", Median(exactT), 0);
        figure("auto: pair edit -> first picture shown", Median(firstEdit), withGoals ? 40 : 0);
        figure("auto: pair edit -> exact frame shown", Median(exactEdit), 0);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    int repeat = 15;
    int threads = 0;
    bool big = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--repeat" && hasValue && std::atoi(argv[i + 1]) > 0) {
            repeat = std::atoi(argv[++i]);
        } else if (arg == "--threads" && hasValue && std::atoi(argv[i + 1]) > 0) {
            threads = std::atoi(argv[++i]);
        } else if (arg == "--big") {
            big = true;
        } else {
            std::fprintf(stderr,
                         "usage: zeltra-bench-preview [--repeat N] [--threads N] [--big]\n");
            return 2;
        }
    }
    measure(800, 28, repeat, threads, true);
    if (big) measure(2048, 50, std::max(3, repeat / 3), threads, false);
    return 0;
}
