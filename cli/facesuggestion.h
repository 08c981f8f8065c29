#pragma once
// The pairs suggested from the faces of two pictures, through the face
// module, as the batch tool's commands ask for them: the faces chosen by
// --face, progress on the tool's bar, a picture with several faces noted on
// standard error.

#include <functional>
#include <string>

#include "cli/commandline.h"
#include "cli/progressbar.h"
#include "model/memorystream.h"
#include "model/radavektoru.h"

namespace zeltra::cli {

struct FacePictures {
    const MemoryStream* start = nullptr;
    const MemoryStream* end = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string startName, endName;
};

// A face module's progress on the bar: the label shown at the first call,
// the percentage after it; a signal stops it (Cancelled).
std::function<bool(int)> BarStage(ProgressBar& bar, std::string label);

// A face module's note on standard error, the bar's line ended first.
std::function<void(const std::string&)> BarNote(ProgressBar& bar);

// Puts the pairs in front of `head`; returns how many. `label` follows the
// bar's texts ("face model", "faces"). Throws as
// SuggestFacePairsThroughModule does, Cancelled on a signal.
int SuggestFacePairsFor(const FacePictures& pictures, const CommandLine& args, int threads,
                        ProgressBar& bar, const std::string& label, RadaVektoru*& head);

}  // namespace zeltra::cli
