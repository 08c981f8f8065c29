/*
 * Collects up to two notes on outputs of a job that lose its transparency, the video first and
 * then the frame files. The two checks are independent, so a job can get both.
 */
#include "jobs/alphanotes.h"

#include <algorithm>
#include <exception>

#include "engine/framefile.h"
#include "model/videoformat.h"

namespace zeltra {

std::vector<std::string> AlphaNotes(const MorphJob& job) {
    std::vector<std::string> notes;
    if (!job.HasAlpha()) return notes;
    bool mp4 = false;
    try {
        // When FormatFromPath throws, mp4 stays false and the frame files are still checked.
        mp4 = !job.video.empty() && FormatFromPath(job.video) == VideoFormat::Mp4;
    } catch (const std::exception&) {
        // The run tells of a name it cannot write.
    }
    if (mp4)
        notes.push_back("The video " + job.video +
                        " is an MP4 (H.264), which has no transparency: it shows the colours "
                        "alone (a .webm or a .gif keeps the transparency)");
    // The example name uses at least frame 1, so first = 0 names frame 1.
    if (!job.prefix.empty() && job.settings.frameFormat == FrameFormat::Bmp)
        notes.push_back("The frames " +
                        FrameFileName(job.prefix, std::max(1, job.first), FrameFormat::Bmp) +
                        " ... are 24-bit BMPs, which keep no transparency: they show the "
                        "colours alone (PNG frames keep it)");
    return notes;
}

}  // namespace zeltra
