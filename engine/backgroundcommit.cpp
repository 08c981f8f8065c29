#include "engine/backgroundcommit.h"

#include <utility>

#include "engine/threadstart.h"

namespace zeltra {

void BackgroundCommit::Start(std::unique_ptr<FrameFile> file) {
    file_ = std::move(file);
    done_.store(false, std::memory_order_relaxed);
    error_ = nullptr;
    try {
        worker_ = StartThread([this] {
            try {
                file_->Commit();
            } catch (...) {
                error_ = std::current_exception();
            }
            done_.store(true, std::memory_order_release);
        });
    } catch (...) {
        // No thread to be had: the frame is committed here and now, as
        // the straightforward run saves it.
        file_->Commit();
        file_.reset();
    }
}

void BackgroundCommit::Finish() {
    if (!worker_.joinable()) return;
    worker_.join();
    file_.reset();
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

}  // namespace zeltra
