#pragma once
// A written frame file being synced and named on its own thread while the
// next frame's pass runs: the sync waits for the disk, computing does not.
// When no thread can be started, the frame is committed on the calling
// thread. Whatever the caller sees still happens in the order of the
// straightforward run: the progress of the next pass is held back until the
// commit has ended, and a failed commit throws before any of it is reported.

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include "engine/framefile.h"

namespace zeltra {

class BackgroundCommit {
public:
    BackgroundCommit() = default;
    BackgroundCommit(const BackgroundCommit&) = delete;
    BackgroundCommit& operator=(const BackgroundCommit&) = delete;
    ~BackgroundCommit() {
        if (worker_.joinable()) worker_.join();
    }

    // Starts committing the file; commits it here and now when no thread
    // can be started.
    void Start(std::unique_ptr<FrameFile> file);
    bool Running() const { return worker_.joinable(); }
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Waits for the commit; throws its error.
    void Finish();

private:
    std::thread worker_;
    std::unique_ptr<FrameFile> file_;
    std::atomic<bool> done_{false};
    std::exception_ptr error_;
};

}  // namespace zeltra
