/*
 * Builds the request for the face module from the pictures and --face, and ties its progress and
 * notes to one ProgressBar. The callbacks hold the bar by reference, so it must outlive them.
 */
#include "cli/facesuggestion.h"

#include <cstdio>

#include "cli/faceoptions.h"
#include "cli/interrupt.h"
#include "cli/modules.h"

namespace zeltra::cli {

std::function<bool(int)> BarStage(ProgressBar& bar, std::string label) {
    // `started` lives in the closure, hence mutable: the label is set at the first percentage
    // only, so a stage that never reports leaves the bar alone. The result is true throughout, as
    // a signal stops the run by the exception from StopIfInterrupted.
    return [&bar, label = std::move(label), started = false](int percent) mutable {
        StopIfInterrupted();
        if (!started) bar.Start(label);
        started = true;
        bar.Show(percent);
        return true;
    };
}

std::function<void(const std::string&)> BarNote(ProgressBar& bar) {
    return [&bar](const std::string& text) {
        bar.Finish();
        std::fprintf(stderr, "zeltra-batch: %s\n", text.c_str());
    };
}

int SuggestFacePairsFor(const FacePictures& pictures, const CommandLine& args, int threads,
                        ProgressBar& bar, const std::string& label, RadaVektoru*& head) {
    FacePairsRequest request;
    // True, because reaching this function already means that pairs from faces were asked for.
    const FaceNumbers faces = ParseFaceNumbers(args, true);
    request.startFace = faces.start;
    request.endFace = faces.end;
    request.note = BarNote(bar);
    request.start = pictures.start;
    request.end = pictures.end;
    request.width = pictures.width;
    request.height = pictures.height;
    request.startName = pictures.startName;
    request.endName = pictures.endName;
    request.loadProgress = BarStage(bar, "face model" + label);
    request.findProgress = BarStage(bar, "faces" + label);
    request.threads = static_cast<unsigned>(threads);
    const int added = SuggestFacePairsThroughModule(request, head);
    bar.Finish();
    return added;
}

}  // namespace zeltra::cli
