#include "cli/facesuggestion.h"

#include <cstdio>

#include "cli/faceoptions.h"
#include "cli/interrupt.h"
#include "cli/modules.h"

namespace zeltra::cli {

int SuggestFacePairsFor(const FacePictures& pictures, const CommandLine& args, ProgressBar& bar,
                        const std::string& label, RadaVektoru*& head) {
    FacePairsRequest request;
    const FaceNumbers faces = ParseFaceNumbers(args, true);
    request.startFace = faces.start;
    request.endFace = faces.end;
    request.note = [&bar](const std::string& text) {
        bar.Finish();
        std::fprintf(stderr, "zeltra-batch: %s\n", text.c_str());
    };
    request.start = pictures.start;
    request.end = pictures.end;
    request.width = pictures.width;
    request.height = pictures.height;
    request.startName = pictures.startName;
    request.endName = pictures.endName;
    const auto stage = [&bar](std::string text) {
        return [&bar, text, started = false](int percent) mutable {
            StopIfInterrupted();
            if (!started) bar.Start(text);
            started = true;
            bar.Show(percent);
            return true;
        };
    };
    request.loadProgress = stage("face model" + label);
    request.findProgress = stage("faces" + label);
    const int added = SuggestFacePairsThroughModule(request, head);
    bar.Finish();
    return added;
}

}  // namespace zeltra::cli
