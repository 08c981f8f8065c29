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
    // The prefix and the video's file as the user typed them, for what is
    // shown (the video's also when no video is wanted).
    QString prefix;
    QString video;
    // A video was wanted but no file for it was picked.
    bool videoMissing = false;
};

}  // namespace zeltra
