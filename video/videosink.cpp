/*
 * Lowers FFmpeg's process-wide log level before the encoder opens, then builds a VideoSequence the
 * caller owns and must Finish to get a file.
 */
#include "video/videosink.h"

#include "video/videoencoder.h"
#include "video/videosequence.h"

namespace zeltra::video {

std::unique_ptr<FrameSink> OpenVideoSink(const MorphJob& job) {
    QuietLibraryMessages();
    const OutputSettings& s = job.settings;
    return std::make_unique<VideoSequence>(
        job.video, job.width, job.height,
        SequenceSettings{VideoSettings{s.fps, s.quality, s.dither, job.HasAlpha()}, s.bounce});
}

}  // namespace zeltra::video
