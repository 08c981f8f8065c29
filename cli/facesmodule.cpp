// The face module of the batch tool: the landmark model and the pair
// suggestion, so that only this module links dlib (with BLAS, LAPACK and
// SQLite) and only a run that asks for faces loads it.

#include "cli/modules.h"
#include "faces/facepairs.h"

extern "C" __attribute__((visibility("default"))) int zeltra_batch_suggest_face_pairs(
    const zeltra::cli::FacePairsRequest& request, RadaVektoru*& head) {
    namespace faces = zeltra::faces;
    const faces::FaceModel model(faces::DefaultFaceModelPath(), request.loadProgress);
    const faces::FacePairSuggestion suggestion = faces::SuggestFacePairs(
        model, {*request.start, request.width, request.height, request.startName},
        {*request.end, request.width, request.height, request.endName}, request.findProgress);
    return faces::AddSuggestedPairs(suggestion.pairs, head);
}
