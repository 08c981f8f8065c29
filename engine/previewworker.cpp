/*
 * Runs one thread that turns the newest request into frames. Request fills a single slot, run
 * empties it and serve either makes a comparison or renders the morph, at times a reduced frame
 * before the exact one. The caller and the thread share the slot, the flags and the counters under
 * mutex_; the cached pictures, pairs and measured speed belong to the thread alone and need no
 * lock. Long computations ask superseded as they go and give up once a newer request or the
 * destructor has come.
 */
#include "engine/previewworker.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "engine/reducedpreview.h"
#include "engine/threadstart.h"

namespace zeltra {

namespace {

using Clock = std::chrono::steady_clock;

// Pixel-pair mappings of one pass, in millions; a pass without pairs still
// visits every pixel.
double passWork(std::int32_t width, std::int32_t height, std::size_t pairs) {
    // 1000 x 500 pixels with 4 pairs make 2.0.
    return static_cast<double>(width) * static_cast<double>(height) *
           static_cast<double>(std::max<std::size_t>(pairs, 1)) / 1e6;
}

// Written as a negation so that a NaN t counts as an end too.
bool atAnEnd(float t) { return !(t > 0.0f) || t >= 1.0f; }

}  // namespace

PreviewWorker::PreviewWorker(Deliver deliver) : PreviewWorker(std::move(deliver), Settings{}) {}

PreviewWorker::PreviewWorker(Deliver deliver, const Settings& settings)
    : deliver_(std::move(deliver)),
      settings_(settings),
      exact_(settings.engine),
      reduced_(settings.engine) {
    // Started in the constructor's body, when all members are initialised, since run uses them at
    // once.
    thread_ = StartThread([this] { run(); });
}

PreviewWorker::~PreviewWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Also makes superseded true, so a render under way gives up at its next check and the
        // join below is short.
        stopping_ = true;
        pending_.reset();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::uint64_t PreviewWorker::Request(std::shared_ptr<const PreviewPicture> start,
                                     std::shared_ptr<const PreviewPicture> end,
                                     std::shared_ptr<const PairList> pairs, float t,
                                     PreviewMode mode) {
    std::uint64_t id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = ++latest_;
        // Number and job change under one lock, so latest_ belongs to the job in the slot. A job
        // still waiting there is overwritten and gets no frame.
        pending_ = Job{id, std::move(start), std::move(end), std::move(pairs), t, mode};
    }
    wake_.notify_all();
    return id;
}

void PreviewWorker::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // run sets busy_ under the same lock that empties the slot, so a job just taken cannot look
    // like idleness. Calling this from deliver_ would block, as busy_ stays set until serve
    // returns.
    idle_.wait(lock, [this] { return stopping_ || (!pending_ && !busy_); });
}

std::uint64_t PreviewWorker::AbandonedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return abandoned_;
}

bool PreviewWorker::superseded(std::uint64_t id) const {
    // Takes mutex_ itself, so it must not be called with the lock held.
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_ || latest_ != id;
}

void PreviewWorker::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            if (stopping_) break;
            job = std::move(*pending_);
            pending_.reset();
            busy_ = true;
        }
        try {
            serve(job);
        } catch (...) {
            // A preview that cannot be made (no memory, pictures of two
            // sizes) shows nothing new; the project is not touched.
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
    idle_.notify_all();
}

void PreviewWorker::serveComparison(const Job& job) {
    PreviewFrame frame;
    frame.request = job.id;
    frame.t = job.t;
    frame.width = job.start->width;
    frame.height = job.start->height;
    if (job.mode == PreviewMode::Onion) {
        frame.pixels = BlendPictures(*job.start, *job.end, job.t,
                                     settings_.engine.colourEase.value_or(settings_.engine.ease));
    } else {
        // One warp per pictures and pairs; moving t asks again and gets the
        // same difference.
        if (job.start != warpedFrom_ || !warpedPairs_ || !job.pairs->SamePairs(*warpedPairs_)) {
            // Cleared before warped_ is overwritten: if the warp is abandoned or throws, the next
            // job must not take the unfinished picture for a cached one.
            warpedFrom_ = nullptr;
            if (!WarpPicture(*job.start, *job.pairs, settings_.engine, warped_,
                             [&] { return superseded(job.id); })) {
                std::lock_guard<std::mutex> lock(mutex_);
                ++abandoned_;
                return;
            }
            // Holding the pointers keeps their objects alive, so a new picture cannot appear at
            // the same address and pass for this one.
            warpedFrom_ = job.start;
            warpedPairs_ = job.pairs;
        }
        frame.pixels = DifferenceOfPictures(warped_, *job.end);
    }
    // Called without mutex_ held, so the callback may itself call Request.
    deliver_(std::move(frame));
}

void PreviewWorker::serve(const Job& job) {
    if (!job.start || !job.end || !job.pairs) return;
    if (job.mode != PreviewMode::Morph) {
        serveComparison(job);
        return;
    }
    if (job.start != exactStart_ || job.end != exactEnd_) {
        // Null matches no job's picture, so if SetPictures throws, the next job sets the pictures
        // again.
        exactStart_ = nullptr;
        exact_.SetPictures(job.start, job.end);
        exactStart_ = job.start;
        exactEnd_ = job.end;
    }
    exact_.SetPairs(*job.pairs);

    const double passes = exact_.MapReady() ? 1.0 : 2.0;
    const double work = passWork(exact_.Width(), exact_.Height(), exact_.PairCount()) * passes;
    // 2000 x 2000 pixels with 10 pairs are 40 per pass, 80 for two. At the initial 1.0 ms that
    // predicts 80 ms, over the default budget of 25, so Auto shows a reduced frame first.
    const double predictedMs = atAnEnd(job.t) ? 0.0 : work * msPerMega_;
    const bool firstLook =
        settings_.firstLook == FirstLook::Always ||
        (settings_.firstLook == FirstLook::Auto && predictedMs > settings_.exactBudgetMs);
    // False means a newer request came during the reduced frame, so the exact one is not begun.
    if (firstLook && !atAnEnd(job.t) && !renderReduced(job, predictedMs / passes)) return;

    PreviewFrame frame;
    frame.request = job.id;
    frame.t = job.t;
    frame.width = exact_.Width();
    frame.height = exact_.Height();
    const auto began = Clock::now();
    if (!exact_.Render(job.t, frame.pixels, [&] { return superseded(job.id); })) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++abandoned_;
        return;
    }
    if (work > 0.0 && !atAnEnd(job.t)) {
        // Only finished renders get here, since an abandoned one would look too fast. With a mean
        // of 1.0 and a measured 0.4, the next prediction uses 0.7.
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        // A running mean that follows a busier or quieter machine.
        msPerMega_ = 0.5 * msPerMega_ + 0.5 * (ms / work);
    }
    deliver_(std::move(frame));
}

bool PreviewWorker::renderReduced(const Job& job, double passMs) {
    // The factor follows the cost of one pass, so that moving t and editing
    // pairs share the shrunk pictures and their map; a measured cost that
    // wavers by a step keeps the factor.
    std::int32_t factor = ReductionFor(passMs, settings_.reducedMs);
    // Compared with the factor in use, not the last one computed, so small steps cannot add up
    // unnoticed: with 4 in use, 5 keeps 4 but 6 replaces it.
    if (reducedFactor_ != 0 && std::abs(factor - reducedFactor_) <= 1) factor = reducedFactor_;
    if (factor != reducedFactor_ || job.start != reducedFrom_ || job.end != reducedFromEnd_) {
        reducedFrom_ = nullptr;
        reduced_.SetPictures(
            std::make_shared<const PreviewPicture>(ShrinkPicture(*job.start, factor)),
            std::make_shared<const PreviewPicture>(ShrinkPicture(*job.end, factor)));
        reducedFactor_ = factor;
        reducedFrom_ = job.start;
        reducedFromEnd_ = job.end;
        // The shrunk pairs are in coordinates of the old factor, so they must be made again even
        // if the job's pairs are the same.
        reducedPairsFrom_ = nullptr;
    }
    // Compared by pointer: an equal list in a new object is shrunk again.
    if (job.pairs != reducedPairsFrom_) {
        reduced_.SetPairs(ShrinkPairs(*job.pairs, factor));
        reducedPairsFrom_ = job.pairs;
    }
    PreviewFrame frame;
    frame.request = job.id;
    frame.t = job.t;
    frame.reduced = true;
    frame.width = reduced_.Width();
    frame.height = reduced_.Height();
    if (!reduced_.Render(job.t, frame.pixels, [&] { return superseded(job.id); })) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++abandoned_;
        return false;
    }
    deliver_(std::move(frame));
    return true;
}

}  // namespace zeltra
