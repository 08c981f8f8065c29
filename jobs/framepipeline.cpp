/*
 * Carries frames from the computing thread to file writers and a video thread through one queue,
 * with the shared state under one mutex and condition variable. Acquire lends a buffer, Submit
 * queues it, the threads do their slow work with the lock released, and releaseDone returns the
 * buffer once file and video are both finished with it. Items are numbered from base_ up to end_,
 * while fileOrder counts only those that become files. Run ends with Drain on success and with
 * Stop on failure.
 */
#include "jobs/framepipeline.h"

#include <chrono>
#include <optional>
#include <utility>

#include "engine/framefile.h"
#include "engine/progress.h"
#include "engine/threadstart.h"

namespace zeltra {

FramePipeline::FramePipeline(Plan plan, std::function<void(MemoryStream&)> prepare)
    : plan_(std::move(plan)), prepare_(std::move(prepare)) {
    if (plan_.buffers < 2) plan_.buffers = 2;
    try {
        if (!plan_.prefix.empty())
            for (int i = 0; i < std::max(1, plan_.fileWriters); ++i)
                fileThreads_.push_back(StartThread([this] { writeFiles(); }));
        if (plan_.video) videoThread_ = StartThread([this] { feedVideo(); });
    } catch (...) {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread terminates the program, so threads already started are joined here.
        Stop();
        throw;
    }
}

FramePipeline::~FramePipeline() { Stop(); }

MemoryStream& FramePipeline::Acquire() {
    std::unique_lock lock(mutex_);
    // An error also ends the wait, since a failed writer may never give its buffer back.
    changed_.wait(lock, [this] {
        return error_ || !free_.empty() ||
               buffers_.size() < static_cast<std::size_t>(plan_.buffers);
    });
    if (error_) rethrow();
    if (!free_.empty()) {
        MemoryStream* buffer = free_.back();
        free_.pop_back();
        return *buffer;
    }
    auto buffer = std::make_unique<MemoryStream>();
    prepare_(*buffer);
    if (plan_.alpha) {
        auto alpha = std::make_unique<MemoryStream>();
        prepare_(*alpha);
        alphas_.emplace_back(buffer.get(), std::move(alpha));
    }
    buffers_.push_back(std::move(buffer));
    return *buffers_.back();
}

MemoryStream* FramePipeline::AlphaOf(const MemoryStream& frame) {
    std::lock_guard lock(mutex_);
    return alphaOfLocked(frame);
}

MemoryStream* FramePipeline::alphaOfLocked(const MemoryStream& frame) const {
    for (const auto& [buffer, alpha] : alphas_)
        if (buffer == &frame) return alpha.get();
    return nullptr;
}

void FramePipeline::Submit(std::int64_t k, MemoryStream& frame) {
    std::lock_guard lock(mutex_);
    if (error_) rethrow();
    Item item;
    item.k = k;
    item.buffer = &frame;
    item.pooled = &frame;
    item.pixels = FramePixels(frame, plan_.width, plan_.height);
    item.alpha = alphaOfLocked(frame);
    if (item.alpha) item.alphaPixels = FramePixels(*item.alpha, plan_.width, plan_.height);
    // Counted apart from the sequence numbers, because video-only items take one of those but no
    // file.
    if (!plan_.prefix.empty()) item.fileOrder = files_++;
    if (item.fileOrder < 0 && !plan_.video) {
        // Nothing to write: the buffer is free at once.
        free_.push_back(&frame);
        return;
    }
    items_.push_back(item);
    ++end_;
    changed_.notify_all();
}

void FramePipeline::SubmitPicture(std::int64_t k, const MemoryStream& picture,
                                  const MemoryStream* alpha) {
    std::lock_guard lock(mutex_);
    if (error_) rethrow();
    Item item;
    item.k = k;
    item.buffer = &picture;
    item.pixels = FramePixels(picture, plan_.width, plan_.height);
    if (alpha) {
        item.alpha = alpha;
        item.alphaPixels = FramePixels(*alpha, plan_.width, plan_.height);
    }
    if (!plan_.prefix.empty()) item.fileOrder = files_++;
    if (item.fileOrder < 0 && !plan_.video) return;
    items_.push_back(item);
    ++end_;
    changed_.notify_all();
}

void FramePipeline::SubmitVideoOnly(const std::uint8_t* pixels, const std::uint8_t* alphaPixels) {
    if (!plan_.video) return;
    std::lock_guard lock(mutex_);
    if (error_) rethrow();
    Item item;
    // buffer and pooled stay null, so the item is left out of encoded_ and returns nothing to the
    // pool.
    item.pixels = pixels;
    item.alphaPixels = alphaPixels;
    items_.push_back(item);
    ++end_;
    changed_.notify_all();
}

void FramePipeline::Drain(const std::function<void()>& waiting) {
    {
        std::unique_lock lock(mutex_);
        const auto done = [this] {
            return error_ || (committed_ == files_ && (!plan_.video || nextVideo_ == end_));
        };
        while (!done()) {
            if (changed_.wait_for(lock, std::chrono::milliseconds(50), done)) break;
            if (waiting) {
                // The callback may call FramesDone, which takes the same mutex, so the lock is
                // released around it.
                lock.unlock();
                waiting();
                lock.lock();
            }
        }
        if (error_) rethrow();
    }
    Stop();
}

void FramePipeline::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    // Joined with the mutex released, as the threads need it to see stopping_. A repeated Stop
    // finds nothing joinable.
    for (std::thread& t : fileThreads_)
        if (t.joinable()) t.join();
    if (videoThread_.joinable()) videoThread_.join();
}

std::int64_t FramePipeline::Run(const std::function<void()>& produce, FrameSink* video,
                                const std::function<void()>& waiting) {
    try {
        produce();
        Drain(waiting);
        if (video) video->Finish(waiting);
    } catch (Cancelled& cancelled) {
        // The threads are joined before counting, so a commit still under way is included in
        // framesDone.
        Stop();
        cancelled.framesDone = FramesDone();
        throw;
    } catch (...) {
        Stop();
        throw;
    }
    return FramesDone();
}

std::int64_t FramePipeline::FramesDone() const {
    std::lock_guard lock(mutex_);
    return plan_.prefix.empty() ? encoded_ : committed_;
}

void FramePipeline::writeFiles() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The video thread can finish and pop video-only items before a writer has skipped them;
        // at() would then index before the front.
        if (nextFile_ < base_) nextFile_ = base_;
        while (nextFile_ < end_ && at(nextFile_).fileOrder < 0) ++nextFile_;
        if (stopping_) return;
        if (nextFile_ == end_) {
            changed_.wait(lock);
            continue;
        }
        // Advancing nextFile_ under the lock gives each item to one writer. The reference survives
        // unlocking: push_back and pop_front on a deque leave references to other elements valid,
        // and this item is not popped before fileWritten is set.
        writeFile(at(nextFile_++), lock);
    }
}

void FramePipeline::writeFile(Item& item, std::unique_lock<std::mutex>& lock) {
    const std::int64_t k = item.k;
    const std::int64_t order = item.fileOrder;
    const MemoryStream& frame = *item.buffer;
    const MemoryStream* alpha = item.alpha;
    std::optional<FrameFile> file;
    lock.unlock();
    try {
        // Encoded and written under a hidden name, beside the other writers.
        file.emplace(plan_.width, plan_.height, frame, plan_.prefix, k, plan_.format, alpha);
    } catch (...) {
        lock.lock();
        fail(std::current_exception());
        return;
    }
    lock.lock();
    item.fileWritten = true;
    // This may pop the item, so order was copied earlier. The buffer can be reused while the file
    // waits its turn: if file 3 is ready before file 2, it waits until committed_ is 3, when files
    // 0 to 2 are in place.
    releaseDone();
    changed_.notify_all();
    // Named in order, so that the frames on disk never have a gap.
    changed_.wait(lock, [&] { return stopping_ || committed_ == order; });
    if (stopping_) return;
    lock.unlock();
    try {
        file->Commit();
    } catch (...) {
        lock.lock();
        fail(std::current_exception());
        return;
    }
    lock.lock();
    ++committed_;
    // Runs with mutex_ held, so a callback that called FramesDone would deadlock; the count is
    // passed in instead.
    if (plan_.frameDone) plan_.frameDone(committed_);
    changed_.notify_all();
}

void FramePipeline::feedVideo() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || nextVideo_ < end_; });
        if (stopping_) return;
        addToVideo(at(nextVideo_), lock);
    }
}

void FramePipeline::addToVideo(Item& item, std::unique_lock<std::mutex>& lock) {
    const std::uint8_t* pixels = item.pixels;
    const std::uint8_t* alphaPixels = item.alphaPixels;
    lock.unlock();
    try {
        if (plan_.alpha)
            plan_.video->AddFrameWithAlpha(pixels, alphaPixels);
        else
            plan_.video->AddFrame(pixels);
    } catch (...) {
        lock.lock();
        fail(std::current_exception());
        return;
    }
    lock.lock();
    item.inVideo = true;
    if (item.buffer) {
        ++encoded_;
        if (plan_.prefix.empty() && plan_.frameDone) plan_.frameDone(encoded_);
    }
    // Advanced only after the sink has returned, so Drain cannot take the video as fed while its
    // last frame is still being added.
    ++nextVideo_;
    releaseDone();
    changed_.notify_all();
}

void FramePipeline::releaseDone() {
    // Popping only from the front keeps the numbers contiguous for at(): with base_ 4, item 6 is
    // items_[2]. A finished item behind an unfinished one keeps its buffer until the front is
    // done.
    while (!items_.empty()) {
        const Item& front = items_.front();
        const bool fileDone = front.fileOrder < 0 || front.fileWritten;
        const bool videoDone = !plan_.video || front.inVideo;
        if (!fileDone || !videoDone) return;
        if (front.pooled) free_.push_back(front.pooled);
        items_.pop_front();
        ++base_;
    }
}

void FramePipeline::fail(std::exception_ptr error) {
    // Keeps the first failure. Setting stopping_ also wakes writers waiting for a commit that will
    // not come.
    if (!error_) error_ = std::move(error);
    stopping_ = true;
    changed_.notify_all();
}

void FramePipeline::rethrow() { std::rethrow_exception(error_); }

}  // namespace zeltra
