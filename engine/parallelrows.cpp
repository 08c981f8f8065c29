/*
 * Spreads rows over threads that claim row numbers from one atomic counter, while the calling
 * thread both works and reports. A finished row sets its flag in `done`, and the caller walks the
 * unbroken run of set flags, so progress keeps row order though rows finish out of order. Once the
 * caller has no row left to claim, it sleeps on the condition variable until a helper finishes
 * one. The helpers use locals of ForEachRow by reference, so they are joined before it ends, also
 * on failure.
 */
#include "engine/parallelrows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/threadstart.h"

namespace zeltra {

int ResolveThreads(int requested, std::int32_t rows) {
    int n = requested;
    // hardware_concurrency may return 0 when it cannot tell, which becomes 1 here.
    if (n <= 0) n = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // 8 threads asked for 3 rows give 3; for 0 rows they give 1.
    return std::max(1, std::min(n, static_cast<int>(std::max<std::int32_t>(rows, 1))));
}

void ForEachRow(std::int32_t height, int threads,
                const std::function<void(std::int32_t y, int worker)>& rowFn,
                const ProgressFn& progress) {
    if (height <= 0) return;
    threads = ResolveThreads(threads, height);
    if (threads == 1) {
        for (std::int32_t y = 0; y < height; ++y) {
            rowFn(y, 0);
            if (progress) progress(RowPercent(y, height));
        }
        return;
    }

    // Rows are claimed one at a time in increasing order, so the finished
    // prefix (what progress may report) grows steadily.
    std::atomic<std::int32_t> next{0};
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[height]);
    for (std::int32_t y = 0; y < height; ++y) done[y].store(false, std::memory_order_relaxed);
    std::mutex m;
    std::condition_variable cv;
    std::exception_ptr failure;

    auto claimRows = [&](int worker, const std::function<void()>& afterRow) {
        for (;;) {
            // Relaxed order is enough: fetch_add alone makes each claim unique, and the row's data
            // is published by the release store to its flag.
            const std::int32_t y = next.fetch_add(1, std::memory_order_relaxed);
            if (y >= height) return;
            rowFn(y, worker);
            done[y].store(true, std::memory_order_release);
            afterRow();
        }
    };
    // Later claims then find y >= height and return; rows already claimed still run to their end.
    auto stop = [&] { next.store(height, std::memory_order_relaxed); };

    // A helper that cannot be started is done without: the rows are claimed
    // by whoever runs, down to the calling thread alone.
    std::vector<std::thread> helpers;
    // Reserved so that push_back need not reallocate, which could throw while holding a running
    // thread.
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    for (int w = 1; w < threads; ++w) {
        try {
            helpers.push_back(StartThread([&, w] {
                try {
                    claimRows(w, [&] {
                        // Taking the lock orders the flag before the wake-up, so
                        // the waiting caller cannot miss it.
                        { std::lock_guard<std::mutex> lock(m); }
                        cv.notify_one();
                    });
                } catch (...) {
                    stop();
                    std::lock_guard<std::mutex> lock(m);
                    if (!failure) failure = std::current_exception();
                }
                { std::lock_guard<std::mutex> lock(m); }
                // Needed after a failure, when this helper finishes no further row that would wake
                // the caller.
                cv.notify_one();
            }));
        } catch (...) {
            break;
        }
    }

    std::int32_t reported = 0;
    auto reportFinished = [&] {
        while (reported < height && done[reported].load(std::memory_order_acquire)) {
            if (progress) progress(RowPercent(reported, height));
            ++reported;
        }
    };
    try {
        claimRows(0, reportFinished);
        while (reported < height) {
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] {
                    return failure != nullptr || done[reported].load(std::memory_order_acquire);
                });
                if (failure) break;
            }
            reportFinished();
        }
    } catch (...) {
        // Unwinding past a joinable std::thread would end the program, so the helpers are joined
        // before the rethrow.
        stop();
        for (std::thread& t : helpers) t.join();
        throw;
    }
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace zeltra
