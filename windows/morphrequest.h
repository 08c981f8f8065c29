#pragma once
// What the morph dialog asks for: the frame count, the frame files' prefix
// and what the morph writes.

#include <QString>
#include <cstdint>
#include <string>

#include "model/outputsettings.h"

namespace zeltra {

struct MorphOutputs {
    bool frames = true;  // files named prefix + k + ".bmp" or ".png"
    std::string video;   // a .mp4, .webm or .gif file, or empty for none
    int fps = 0;         // 0: the project's
};

struct MorphRequest {
    std::int32_t frames = 0;
    QString prefix;
    MorphOutputs outputs;
    // A video was wanted but no file for it was picked.
    bool videoMissing = false;
    // The project's output settings as the dialog left them.
    OutputSettings settings;
};

}  // namespace zeltra
