#include "model/morphjob.h"

#include "model/project.h"

namespace zeltra {

// With frames 10, first 3 and last at its default, 3..10 gives 8. With frames 0 the range is empty
// and gives 0.
std::int32_t MorphJob::FramesRendered() const {
    const std::int64_t from = first < 1 ? 1 : first;
    const std::int64_t to = LastRendered();
    return to < from ? 0 : static_cast<std::int32_t>(to - from + 1);
}

// Copies a project's pictures, pairs and settings into a job. The frame count stays 0 and the
// output names empty until the caller sets them.
MorphJob MorphJobOf(const Project& p) {
    MorphJob job;
    if (p.HasImages()) {
        job.start = std::make_shared<const MemoryStream>(*p.StartBmp);
        job.end = std::make_shared<const MemoryStream>(*p.EndBmp);
        job.width = p.ImgWidth;
        job.height = p.ImgHeight;
        if (p.StartAlpha) job.startAlpha = std::make_shared<const MemoryStream>(*p.StartAlpha);
        if (p.EndAlpha) job.endAlpha = std::make_shared<const MemoryStream>(*p.EndAlpha);
    }
    job.startFile = p.StartFile;
    job.endFile = p.EndFile;
    job.pairs = AllPairValues(p.Pairs);
    job.settings = p.Output;
    return job;
}

}  // namespace zeltra
