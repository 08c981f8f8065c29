#pragma once
// The video a morph job names, as the job's FrameSink: its rate, quality,
// dither and bounce taken from the job's settings.

#include <memory>

#include "jobs/framesink.h"
#include "model/morphjob.h"

namespace zeltra::video {

// Opens job.video for frames of the job's size (VideoSequence, FFmpeg's own
// messages quieted). Throws Error as VideoEncoder does.
std::unique_ptr<FrameSink> OpenVideoSink(const MorphJob& job);

}  // namespace zeltra::video
