#pragma once
// A morph's frames written beside the compute. The frames are handed over in
// order; writer threads turn them into files (PNG frames of different frames
// compress at the same time) and commit the files in order, so that the files
// on disk are always frames first..first + n - 1; one more thread feeds the
// video encoder, in order. Frame buffers are reused: at most `buffers` frames
// are in flight (one being computed, the rest being written or waiting), so
// memory stays bounded whatever the number of frames. The first failure of a
// writer stops everything and is thrown to the computing thread at its next
// call.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/framesink.h"
#include "model/memorystream.h"
#include "model/outputsettings.h"

namespace zeltra {

class FramePipeline {
public:
    struct Plan {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::string prefix;  // frame files prefix + k + ".bmp"/".png"; empty: none
        FrameFormat format = FrameFormat::Bmp;
        FrameSink* video = nullptr;  // null: none
        int fileWriters = 1;         // threads writing files
        int buffers = 2;             // frames in flight, at least 2
        // Told on a writer thread, with the lock held, each time a frame is
        // complete (FramesDone); may be empty.
        std::function<void(std::int64_t framesDone)> frameDone;
        // Each frame buffer has an alpha buffer beside it (AlphaOf), which
        // goes with the frame to its file (a PNG with alpha) and the video.
        bool alpha = false;
    };
    // `prepare` makes a new frame buffer (the frame file's header in place).
    FramePipeline(Plan plan, std::function<void(MemoryStream&)> prepare);
    // Stops (see Stop) and waits for the threads.
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // A buffer for the next frame; waits while all are in flight. Throws a
    // writer's error.
    MemoryStream& Acquire();
    // The alpha buffer of an acquired frame buffer (made by `prepare` as
    // well), or null without alpha.
    MemoryStream* AlphaOf(const MemoryStream& frame);
    // Frame k, computed into an acquired buffer, to its file and the video.
    // Frames come in increasing k. Throws a writer's error.
    void Submit(std::int64_t k, MemoryStream& frame);
    // A picture written as frame k (its file and the video), in order with
    // the frames: a key picture of a sequence. Its buffer is a frame file of
    // the frames' layout and must live until Drain or Stop.
    // `alpha` (its alpha picture, may be null: opaque) lives as long.
    void SubmitPicture(std::int64_t k, const MemoryStream& picture,
                       const MemoryStream* alpha = nullptr);
    // Pixels that go only into the video, in order with the frames (the
    // pictures at the ends); they must live until Drain or Stop.
    // `alphaPixels` (may be null: opaque) are their alpha picture's pixels.
    void SubmitVideoOnly(const std::uint8_t* pixels, const std::uint8_t* alphaPixels = nullptr);
    // Waits until every file is committed and every frame is in the video;
    // `waiting` is called about every 50 ms meanwhile (what it throws comes
    // out, the pipeline then still running). Throws a writer's error.
    void Drain(const std::function<void()>& waiting);
    // No file is committed after those being committed now, nothing more
    // goes to the video; waits for the threads. Files not committed vanish.
    void Stop();

    // Frames complete: the files committed, or without files the frames in
    // the video.
    std::int64_t FramesDone() const;

    // A whole run through the pipeline: `produce` computes and submits the
    // frames; then every file and frame is written and `video` (if any)
    // completed, `waiting` called meanwhile. Whatever fails or stops it
    // stops the writers first; Cancelled leaves with framesDone set.
    // Returns FramesDone.
    std::int64_t Run(const std::function<void()>& produce, FrameSink* video,
                     const std::function<void()>& waiting);

private:
    struct Item {
        std::int64_t k = 0;
        const MemoryStream* buffer = nullptr;  // null for a video-only item
        MemoryStream* pooled = nullptr;        // the pool's buffer to give back, if any
        const std::uint8_t* pixels = nullptr;
        const MemoryStream* alpha = nullptr;  // the buffer's alpha picture, if any
        const std::uint8_t* alphaPixels = nullptr;
        std::int64_t fileOrder = -1;  // among the files, or -1 for none
        bool fileWritten = false;     // the buffer is no longer needed for the file
        bool inVideo = false;
    };

    void writeFiles();
    void feedVideo();
    // With the lock held: gives back the buffers of items that are done and
    // drops those items from the front.
    void releaseDone();
    [[noreturn]] void rethrow();
    void fail(std::exception_ptr error);
    Item& at(std::int64_t seq) { return items_[static_cast<std::size_t>(seq - base_)]; }
    void writeFile(Item& item, std::unique_lock<std::mutex>& lock);
    void addToVideo(Item& item, std::unique_lock<std::mutex>& lock);

    Plan plan_;
    std::function<void(MemoryStream&)> prepare_;
    std::vector<std::unique_ptr<MemoryStream>> buffers_;
    std::vector<MemoryStream*> free_;
    // With alpha: each frame buffer and its alpha buffer.
    std::vector<std::pair<const MemoryStream*, std::unique_ptr<MemoryStream>>> alphas_;
    MemoryStream* alphaOfLocked(const MemoryStream& frame) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    std::int64_t base_ = 0;       // the sequence number of items_.front()
    std::int64_t end_ = 0;        // the next item's sequence number
    std::int64_t files_ = 0;      // files submitted
    std::int64_t nextFile_ = 0;   // the next item a file writer takes (sequence)
    std::int64_t nextVideo_ = 0;  // the next item the video takes (sequence)
    std::int64_t committed_ = 0;  // files committed, in order
    std::int64_t encoded_ = 0;    // frames (not video-only items) in the video
    bool stopping_ = false;
    std::exception_ptr error_;

    std::vector<std::thread> fileThreads_;
    std::thread videoThread_;
};

}  // namespace zeltra
