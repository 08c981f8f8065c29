#pragma once
// How far a morph job has come: which pass, which frame and row, and how many
// frames are complete, after every row of every pass and between the steps
// of completing the video. Both front ends show it their own way (the
// window's status text and bar, the batch tool's bar and its message on an
// interruption); either stops the job by throwing Cancelled from it.

#include <cstdint>
#include <functional>

namespace zeltra {

struct JobProgress {
    enum class Stage {
        Warp,      // the warp's one pass
        Map,       // the map pass, before any frame
        Frame,     // the pass of `frame`
        Finishing  // every frame computed: the last files and the video being completed
    };
    Stage stage = Stage::Map;
    // The frame being computed (its number in the whole sequence); 0 in the
    // map pass.
    std::int64_t frame = 0;
    // The sequence's length N (of a sequence through several pictures: all
    // its frames, the key pictures among them).
    std::int64_t frames = 0;
    // Of a sequence through several pictures, the step (1-based) between
    // pictures `step` and `step + 1`, of `steps`; 1 of 1 for a plain morph.
    std::int32_t step = 1;
    std::int32_t steps = 1;
    // The row just done and the pass's percentage (as RowPercent), in a
    // pass; the percentage is 100 while finishing.
    std::int32_t row = 0;
    int percent = 0;
    // Frames complete so far: their files on disk (every one up to and
    // including frame `first + framesDone - 1`), or, without files, in the
    // video.
    std::int64_t framesDone = 0;
};

using JobProgressFn = std::function<void(const JobProgress&)>;

}  // namespace zeltra
