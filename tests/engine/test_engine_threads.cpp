// The engine's threads: a run goes on when the system refuses a thread, and a
// run cancelled from its progress callback stops cleanly, with the caller's
// exception, every thread joined and no frame file left half-written.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/morph.h"
#include "engine/parallelrows.h"
#include "engine/threadstart.h"
#include "engine/warprun.h"
#include "model/error.h"
#include "model/project.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

// Makes thread starts fail while it lives: the starts for which `fails`
// (given the start's number, from 1) is true throw, as the system does when
// it has no memory or threads left.
class RefusedStarts {
public:
    RefusedStarts(std::function<bool(int start)> fails, bool badAlloc) {
        previous_ = ReplaceThreadStarter([this, fails, badAlloc](std::function<void()> job) {
            if (fails(++starts_)) {
                if (badAlloc) throw std::bad_alloc();
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            return std::thread(std::move(job));
        });
    }
    ~RefusedStarts() { ReplaceThreadStarter(std::move(previous_)); }
    RefusedStarts(const RefusedStarts&) = delete;
    RefusedStarts& operator=(const RefusedStarts&) = delete;

    int Starts() const { return starts_; }

private:
    ThreadStarter previous_;
    std::atomic<int> starts_{0};
};

// A 64 x 48 project with three pairs, start and end images that differ.
void MakeProject(Project& p) {
    p.SetStartImage(MemoryStream(test::CoordinateBmp(64, 48)));
    std::vector<std::uint8_t> end = test::CoordinateBmp(64, 48);
    for (std::size_t i = 54; i < end.size(); ++i) end[i] = static_cast<std::uint8_t>(255 - end[i]);
    p.SetEndImage(MemoryStream(end), "end.bmp");
    test::AddPair(p, test::V(5, 5, 50, 10), test::V(8, 6, 52, 14));
    test::AddPair(p, test::V(10, 40, 30, 20), test::V(12, 38, 33, 22), 2, 1, 1);
    test::AddPair(p, test::V(60, 45, 40, 30), test::V(58, 44, 41, 27));
}

// What a morph gave: progress and shown frames in order, and the files.
struct MorphOutput {
    std::vector<std::string> events;
    std::vector<std::vector<std::uint8_t>> files;
};

MorphOutput Morph(const std::string& prefix, std::int32_t frames, int threads, bool reference) {
    Project p;
    MakeProject(p);
    MorphOutput out;
    MorphCallbacks cb;
    cb.progress = [&](int percent) { out.events.push_back("p" + std::to_string(percent)); };
    cb.showFrame = [&](const MemoryStream&, int k) {
        out.events.push_back("frame " + std::to_string(k));
    };
    if (reference)
        RunMorphReference(p, frames, prefix, cb);
    else
        RunMorph(p, frames, prefix, cb, threads);
    for (std::int32_t k = 1; k <= frames; ++k)
        out.files.push_back(test::ReadFile(FrameFileName(prefix, k)));
    return out;
}

std::vector<std::uint8_t> Warp(int threads) {
    Project p;
    MakeProject(p);
    if (threads == 0)
        RunWarpReference(p, {});
    else
        RunWarp(p, {}, threads);
    return p.EndBmp->Vector();
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class EngineThreads : public testing::Test {
protected:
    void SetUp() override { dir = test::TempDir(); }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

TEST(ThreadStarts, ARowPassGoesOnWithTheThreadsItGot) {
    for (const bool badAlloc : {false, true})
        for (const int threads : {2, 4})
            for (const int refused : {1, 2, 3}) {
                const std::string what = std::to_string(threads) + " threads, start " +
                                         std::to_string(refused) + " refused" +
                                         (badAlloc ? " (no memory)" : "");
                RefusedStarts starts([refused](int n) { return n >= refused; }, badAlloc);
                std::vector<std::atomic<int>> seen(300);
                std::atomic<int> maxWorker{0};
                std::vector<int> progress;
                ForEachRow(
                    300, threads,
                    [&](std::int32_t y, int worker) {
                        ++seen[static_cast<std::size_t>(y)];
                        int m = maxWorker.load();
                        while (worker > m && !maxWorker.compare_exchange_weak(m, worker)) {
                        }
                    },
                    [&](int percent) { progress.push_back(percent); });
                std::vector<int> expect;
                for (std::int32_t y = 0; y < 300; ++y) {
                    EXPECT_EQ(seen[static_cast<std::size_t>(y)], 1) << what << " row " << y;
                    expect.push_back(RowPercent(y, 300));
                }
                EXPECT_EQ(progress, expect) << what;
                // Workers 1 .. refused - 1 started, at most threads - 1 of them.
                EXPECT_LT(maxWorker.load(), std::min(refused, threads)) << what;
            }
}

TEST_F(EngineThreads, WarpAndMorphKeepTheirBytesWhenThreadsAreRefused) {
    const std::vector<std::uint8_t> refWarp = Warp(0);
    const MorphOutput ref = Morph(dir + "/ref", 3, 1, true);
    struct Refusal {
        const char* name;
        std::function<bool(int)> fails;
    };
    const std::vector<Refusal> refusals = {
        {"every start", [](int) { return true; }},
        {"the first start", [](int n) { return n == 1; }},
        {"every second start", [](int n) { return n % 2 == 0; }},
    };
    for (const Refusal& r : refusals)
        for (const bool badAlloc : {false, true})
            for (const int threads : {1, 3}) {
                const std::string what = std::string(r.name) + (badAlloc ? " (no memory)" : "") +
                                         ", " + std::to_string(threads) + " threads";
                RefusedStarts starts(r.fails, badAlloc);
                EXPECT_EQ(Warp(threads), refWarp) << what;
                const std::string prefix = dir + "/f" + std::to_string(starts.Starts());
                const MorphOutput got = Morph(prefix, 3, threads, false);
                EXPECT_EQ(got.events, ref.events) << what;
                EXPECT_EQ(got.files, ref.files) << what;
                EXPECT_GT(starts.Starts(), 0) << what;
            }
}

struct Cancelled {
    int percent;
};

// Cancelled at the n-th progress report: the caller's exception comes back
// as it was thrown, the start image is untouched.
TEST(Cancel, AWarpStopsWithTheCallersException) {
    for (const int threads : {1, 3})
        for (const int at : {1, 20, 48}) {
            Project p;
            MakeProject(p);
            const std::vector<std::uint8_t> start = p.StartBmp->Vector();
            int reports = 0;
            try {
                RunWarp(
                    p,
                    [&](int percent) {
                        if (++reports == at) throw Cancelled{percent};
                    },
                    threads);
                ADD_FAILURE() << "not cancelled, " << threads << " threads";
            } catch (const Cancelled& c) {
                EXPECT_EQ(c.percent, RowPercent(at - 1, 48)) << threads << " threads";
            }
            EXPECT_EQ(reports, at);
            EXPECT_EQ(p.StartBmp->Vector(), start);
        }
}

// Cancelled in the first frame's pass, in the second frame's pass (while the
// first frame may still be being saved) and in the last: the frames before
// stay whole, no later frame and no temporary file is left.
TEST_F(EngineThreads, AMorphStopsWithTheCallersExceptionAndWholeFrames) {
    const MorphOutput ref = Morph(dir + "/ref", 3, 1, true);
    for (const int threads : {1, 3})
        for (const int frame : {1, 2, 3}) {
            const std::string what =
                std::to_string(threads) + " threads, frame " + std::to_string(frame);
            const std::string sub = dir + "/c" + std::to_string(threads) + std::to_string(frame);
            fs::create_directories(sub);
            Project p;
            MakeProject(p);
            int reports = 0;
            const int at = 48 * frame + 1;  // the first row of the frame's pass
            MorphCallbacks cb;
            cb.progress = [&](int) {
                if (++reports == at) throw Cancelled{reports};
            };
            try {
                RunMorph(p, 3, sub + "/f", cb, threads);
                ADD_FAILURE() << what << ": not cancelled";
            } catch (const Cancelled& c) {
                EXPECT_EQ(c.percent, at) << what;
            }
            std::vector<std::string> expect;
            for (int k = 1; k < frame; ++k) {
                expect.push_back(FrameFileName("f", k));
                EXPECT_EQ(test::ReadFile(FrameFileName(sub + "/f", k)),
                          ref.files[static_cast<std::size_t>(k - 1)])
                    << what;
            }
            EXPECT_EQ(FilesIn(sub), expect) << what;
        }
}

}  // namespace
