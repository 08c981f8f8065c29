#pragma once
// What the morph dialog asks for: the job's frame count, outputs (the frame
// files' prefix in the file system's encoding, the video) and settings; the
// window adds its pictures and pairs to the job.

#include <QString>

#include "model/morphjob.h"

namespace zeltra {

struct MorphRequest {
    // frames, prefix (empty: no frame files), video (empty: none), settings.
    MorphJob job;
    // The prefix as the user typed it, for what is shown.
    QString prefix;
    // A video was wanted but no file for it was picked.
    bool videoMissing = false;
};

}  // namespace zeltra
