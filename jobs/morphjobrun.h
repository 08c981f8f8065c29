#pragma once
// Running a MorphJob: the one way a morph (and a warp) is run, from the
// window, the batch tool, a project file and the benches. The job is a value
// that owns copies of what it reads, so the run touches nothing of the
// project it came from; its results are files, or (a warp) a picture the
// caller applies.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/engineoptions.h"
#include "jobs/framepipeline.h"
#include "jobs/framesink.h"
#include "jobs/jobprogress.h"
#include "model/memorystream.h"
#include "model/morphjob.h"

namespace zeltra {

struct MorphJobHooks {
    // After every row of every pass and while the outputs are completed, on
    // the calling thread; may be empty. Throwing Cancelled stops the run.
    JobProgressFn progress;
    // Each frame once computed, before it is written (a window shows it);
    // the stream lives only during the call. May be empty.
    std::function<void(const MemoryStream& frame, std::int64_t k)> showFrame;
    // Opens the video the job names (the caller's encoder: the window's, or
    // the batch tool's module), before the map pass, so that a video that
    // cannot be written fails at once. Needed when job.video is set.
    std::function<std::unique_ptr<FrameSink>(const MorphJob& job)> openVideo;
    // Each time one more frame is complete (the count, as JobProgress's
    // framesDone), on a writer thread: it must only note the number. May be
    // empty.
    std::function<void(std::int64_t framesDone)> frameDone;
};

// The writers a job's outputs get: its frame files' prefix and format, its
// video, the threads that write files and the frames in flight (one being
// computed, one per file writer and one waiting, within about 1 GiB of
// frames of `frameFileBytes`).
FramePipeline::Plan OutputPlanOf(const MorphJob& job, FrameSink* video, std::size_t frameFileBytes,
                                 std::function<void(std::int64_t)> frameDone);

// How a job's passes compute: its threads and its settings' sampling, edges
// and easing, on the best kernel.
EngineOptions EngineOptionsOf(const MorphJob& job);
// The colours the job's settings match, measured on its pictures over their
// regions; none when the settings do not match them.
std::optional<ColourMatch> ColourMatchOf(const MorphJob& job);

// Throws Error unless both pictures are there and hold width x height pixels
// at the canonical offset.
void CheckJobPictures(const MorphJob& job);

// The morph: frames first..last of the job's N, each written (when the job
// names a prefix) as prefix + k + ".bmp" or ".png" and put into the video
// (when it names one, between the pictures themselves with withEnds, where
// the slice reaches the ends), the video completed after the last frame
// (forward and back with bounce). The bytes are RunMorph's. Files are written
// on threads of their own while the next frames compute, at most a few
// frames in flight. Without pictures it throws (CheckJobPictures); without
// pairs it does nothing and returns 0. Returns the frames complete (files on
// disk, or without files, frames in the video). Throws Error for a failed
// write (the files before it stay, a video does not appear), and passes on
// Cancelled from the progress with framesDone set; what the hooks throw
// otherwise comes out unchanged.
std::int64_t RunMorphJob(const MorphJob& job, const MorphJobHooks& hooks);

// The warp of the job's start picture onto its end lines: the end picture
// (its header and trailing bytes) with every pixel warped, RunWarp's bytes.
// Progress as the one pass of stage Warp. Throws like RunMorphJob;
// without pairs it returns the end picture unchanged.
MemoryStream RunWarpJob(const MorphJob& job, const JobProgressFn& progress);

// A warp's result with its transparency.
struct WarpedPicture {
    MemoryStream picture;
    // The result's alpha picture: the start's alpha warped with the colours
    // (with its own colour t, the morph frame's alpha); without pairs the
    // end's; nullopt: opaque (the pictures have none).
    std::optional<MemoryStream> alpha;
};
// RunWarpJob with the alpha: the same picture, byte for byte.
WarpedPicture RunWarpJobWithAlpha(const MorphJob& job, const JobProgressFn& progress);

}  // namespace zeltra
