// The face module of the batch tool: the landmark model and the pair
// suggestion, so that only this module links dlib (with BLAS, LAPACK and
// SQLite) and only a run that asks for faces loads it. Nothing thrown inside
// leaves it; a progress callback that says stop ends it with Cancelled.

#include "cli/modules.h"
#include "faces/facepairs.h"

extern "C" __attribute__((visibility("default"))) zeltra::cli::ModuleStatus
zeltra_batch_suggest_face_pairs_v2(const zeltra::cli::FacePairsRequest& request, RadaVektoru*& head,
                                   int& added) {
    namespace faces = zeltra::faces;
    const auto throwing = [](const std::function<bool(int)>& f) -> std::function<void(int)> {
        if (!f) return {};
        return [&f](int percent) {
            if (!f(percent)) throw zeltra::cli::ModuleStop{};
        };
    };
    return zeltra::cli::ModuleCall([&] {
        const faces::FaceModel model(faces::DefaultFaceModelPath(), throwing(request.loadProgress));
        const faces::FacePairSuggestion suggestion = faces::SuggestFacePairs(
            model, {*request.start, request.width, request.height, request.startName},
            {*request.end, request.width, request.height, request.endName},
            {request.A, request.B, request.P}, throwing(request.findProgress));
        added = faces::AddSuggestedPairs(suggestion.pairs, head);
    });
}

extern "C" __attribute__((visibility("default"))) zeltra::cli::ModuleStatus
zeltra_batch_face_lines_v1(const zeltra::cli::FaceLinesRequest& request,
                           std::vector<std::vector<zeltra::PairValues>>& lines) {
    namespace faces = zeltra::faces;
    return zeltra::cli::ModuleCall([&] {
        const auto stop = [](const std::function<bool(int)>& f, int percent) {
            if (f && !f(percent)) throw zeltra::cli::ModuleStop{};
        };
        const faces::FaceModel model(faces::DefaultFaceModelPath(),
                                     [&](int percent) { stop(request.loadProgress, percent); });
        const std::size_t n = request.pictures.size();
        lines.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const std::string& name = request.names.at(i);
            const std::optional<faces::FaceLandmarks> face = faces::FindLargestFace(
                model, {*request.pictures[i], request.width, request.height, name},
                [&](int percent) {
                    stop(request.findProgress,
                         static_cast<int>((100 * i + static_cast<std::size_t>(percent)) / n));
                });
            if (!face) throw zeltra::Error("No face found in " + name);
            lines.push_back(faces::FaceLines(*face, {request.A, request.B, request.P}));
        }
    });
}
