#pragma once
// A morph preview computed on a thread of its own. Each request names the
// pictures, the pairs and t; a newer request supersedes every older one: a
// request not yet started is dropped and a frame being computed is abandoned
// at its next row. The caller never waits for a frame. Where the exact frame
// is predicted to take longer than a budget, a reduced one comes first (the
// morph on pictures shrunk by a whole factor), then the exact one.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/engineoptions.h"
#include "engine/morphpreview.h"
#include "engine/pairlist.h"
#include "engine/previewcompare.h"

namespace zeltra {

// One frame for the caller.
struct PreviewFrame {
    std::uint64_t request = 0;  // the request it answers
    float t = 0.0f;
    // A first look from shrunk pictures: width x height is the small size;
    // the exact frame of the same request follows unless superseded.
    bool reduced = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // as PreviewPicture::pixels
};

class PreviewWorker {
public:
    enum class FirstLook { Auto, Always, Never };
    struct Settings {
        EngineOptions engine;
        FirstLook firstLook = FirstLook::Auto;
        // An exact frame predicted to take longer than this gets a reduced
        // one first, shrunk enough that one of its passes takes about
        // reducedMs.
        double exactBudgetMs = 25.0;
        double reducedMs = 8.0;
    };

    // `deliver` is called on the worker's thread with each finished frame,
    // never with one of a superseded request that was abandoned.
    using Deliver = std::function<void(PreviewFrame)>;
    explicit PreviewWorker(Deliver deliver);
    PreviewWorker(Deliver deliver, const Settings& settings);
    // Abandons whatever runs and waits for the thread (at most one row).
    ~PreviewWorker();
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    // Asks for the frame at t of the morph of these pictures by these pairs
    // and returns the request's number (counting from 1). Pass the same
    // shared pictures again as long as they have not changed: new ones cost a
    // map pass, and so do pairs that differ from the last ones.
    // The other modes show what PreviewMode says instead of the morph (the
    // difference ignores t); they have no first look.
    std::uint64_t Request(std::shared_ptr<const PreviewPicture> start,
                          std::shared_ptr<const PreviewPicture> end,
                          std::shared_ptr<const PairList> pairs, float t,
                          PreviewMode mode = PreviewMode::Morph);

    // Waits until every request has been answered or abandoned.
    void WaitIdle();
    // How many renders (reduced or exact) were abandoned for a newer request.
    std::uint64_t AbandonedCount() const;

private:
    struct Job {
        std::uint64_t id = 0;
        std::shared_ptr<const PreviewPicture> start, end;
        std::shared_ptr<const PairList> pairs;
        float t = 0.0f;
        PreviewMode mode = PreviewMode::Morph;
    };
    void run();
    void serve(const Job& job);
    void serveComparison(const Job& job);
    bool superseded(std::uint64_t id) const;
    bool renderReduced(const Job& job, double passMs);

    Deliver deliver_;
    Settings settings_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Job> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    std::uint64_t latest_ = 0;
    std::uint64_t abandoned_ = 0;

    // The worker thread's own state.
    MorphPreview exact_;
    MorphPreview reduced_;
    std::shared_ptr<const PreviewPicture> exactStart_, exactEnd_;
    std::shared_ptr<const PreviewPicture> reducedFrom_;
    std::shared_ptr<const PreviewPicture> reducedFromEnd_;
    std::int32_t reducedFactor_ = 0;
    std::shared_ptr<const PairList> reducedPairsFrom_;
    // The start picture warped onto the end lines, for the difference, and
    // what it was warped from.
    std::vector<std::uint8_t> warped_;
    std::shared_ptr<const PreviewPicture> warpedFrom_;
    std::shared_ptr<const PairList> warpedPairs_;
    // Measured milliseconds per million pixel-pair mappings of an exact pass.
    double msPerMega_ = 1.0;

    std::thread thread_;
};

}  // namespace zeltra
