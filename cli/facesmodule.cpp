// The face module of the batch tool: the landmark model and the pair
// suggestion, so that only this module links dlib (with BLAS, LAPACK and
// SQLite) and only a run that asks for faces loads it. Nothing thrown inside
// leaves it; a progress callback that says stop ends it with Cancelled.

#include <cmath>
#include <cstdio>
#include <string>

#include "cli/modules.h"
#include "faces/facealignment.h"
#include "faces/facepairs.h"

namespace {

namespace faces = zeltra::faces;

// "Faces in the start picture S.bmp, left to right: 1 at (120, 80) 90 px
// wide, 2 at ...; taking 2 (--face N takes another)".
std::string FacesNamed(const std::vector<faces::FaceBox>& found, int taken, const char* which,
                       const std::string& name) {
    // `taken` is an index from 0, while the text counts from 1 as --face does: taken = 1 prints
    // "taking 2". The numbers are right only while `found` is ordered left to right.
    std::string text =
        std::string("Faces in the ") + which + " picture " + name + ", left to right:";
    for (std::size_t i = 0; i < found.size(); ++i) {
        const faces::FaceBox& b = found[i];
        text += (i == 0 ? " " : ", ") + std::to_string(i + 1) + " at (" +
                std::to_string(std::lround(b.left)) + ", " + std::to_string(std::lround(b.top)) +
                ") " + std::to_string(std::lround(b.Width())) + " px wide";
    }
    return text + "; taking " + std::to_string(taken + 1) + " (--face N takes another)";
}

// Each picture with several faces named, with the one taken.
void NoteSeveralFaces(const faces::FacePairSuggestion& found, const std::string& startName,
                      const std::string& endName,
                      const std::function<void(const std::string&)>& note) {
    // A picture with one face or none gets no note, as there is nothing to choose between.
    if (found.startFaces.size() > 1)
        note(FacesNamed(found.startFaces, found.startTaken, "start", startName));
    if (found.endFaces.size() > 1) note(FacesNamed(found.endFaces, found.endTaken, "end", endName));
}

// "The end face is 2.5 times as wide as the start face: ..." for faces of
// such different widths that the morph suffers (faces::kUnevenFaces); empty
// otherwise.
std::string UnevenFaces(double startWidth, double endWidth) {
    // Written as a negated comparison so that a NaN width is turned away together with zero and
    // negative ones; the division below then has a positive divisor.
    if (!(startWidth > 0) || !(endWidth > 0)) return {};
    const bool endWider = endWidth > startWidth;
    // The wider face is divided by the narrower, so the ratio is at least 1 whichever picture
    // holds it: widths 80 and 200 give 2.5 in either order, and endWider alone decides the
    // wording.
    const double ratio = endWider ? endWidth / startWidth : startWidth / endWidth;
    if (ratio < faces::kUnevenFaces) return {};
    char times[32];
    std::snprintf(times, sizeof times, "%.1f", ratio);
    return std::string("The ") + (endWider ? "end" : "start") + " face is " + times +
           " times as wide as the " + (endWider ? "start" : "end") +
           " face: the frames may fold over inside the face; --fit faces lays the end picture "
           "by its face onto the start picture's face";
}

// A tool-side progress callback as the face layer's: false from it stops.
std::function<void(int)> throwing(const std::function<bool(int)>& f) {
    // An empty callback stays empty. Wrapped in the lambda it would look callable and throw
    // std::bad_function_call at the first percentage.
    if (!f) return {};
    // Holds `f` by reference, so the std::function passed in must outlive the result. The callers
    // here pass members of the request, which lasts for the whole module call.
    return [&f](int percent) {
        // The face layer's callback returns nothing, so a stop can only travel as an exception, up
        // through the search to the ModuleCall around it.
        if (!f(percent)) throw zeltra::cli::ModuleStop{};
    };
}

}  // namespace

// C linkage keeps the name unmangled, so the function can be found by its plain name, and the
// visibility attribute exports it even where symbols are hidden by default. The work runs inside
// ModuleCall, which hands back a status in place of an exception.
extern "C" __attribute__((visibility("default"))) zeltra::cli::ModuleStatus
zeltra_batch_suggest_face_pairs_v3(const zeltra::cli::FacePairsRequest& request, RadaVektoru*& head,
                                   int& added) {
    return zeltra::cli::ModuleCall([&] {
        const faces::FaceModel model(faces::DefaultFaceModelPath(), throwing(request.loadProgress));
        // Both pictures are described with the same width and height, so they must already be of
        // one size. The start and end pointers are dereferenced unchecked and must not be null.
        const faces::FacePairSuggestion suggestion = faces::SuggestFacePairs(
            model, {*request.start, request.width, request.height, request.startName},
            {*request.end, request.width, request.height, request.endName},
            throwing(request.findProgress), {request.startFace, request.endFace, {}, {}},
            request.threads);
        // The notes come before the list is changed, so they are given even when adding the pairs
        // then fails.
        if (request.note) {
            NoteSeveralFaces(suggestion, request.startName, request.endName, request.note);
            const std::string uneven =
                UnevenFaces(faces::FaceWidth(suggestion.start), faces::FaceWidth(suggestion.end));
            if (!uneven.empty()) request.note(uneven);
        }
        // The first write to `head` and `added`: a stop or an error in the steps above leaves the
        // caller's list as it was.
        added = faces::AddSuggestedPairs(suggestion.pairs, head);
    });
}

// Finds the similarity that --fit faces needs. Here each picture brings its own width and height,
// as the end picture has not yet been brought to the start's size. Several faces are noted, but
// not uneven widths, since that note advises the very fit being made.
extern "C" __attribute__((visibility("default"))) zeltra::cli::ModuleStatus
zeltra_batch_fit_by_faces_v1(const zeltra::cli::FaceFitRequest& request,
                             zeltra::Similarity& startToEnd) {
    return zeltra::cli::ModuleCall([&] {
        const faces::FaceModel model(faces::DefaultFaceModelPath(), throwing(request.loadProgress));
        const faces::FaceFit fit = faces::FitByFaces(
            model, {*request.start, request.startWidth, request.startHeight, request.startName},
            {*request.end, request.endWidth, request.endHeight, request.endName},
            throwing(request.findProgress), {request.startFace, request.endFace, {}, {}},
            request.threads);
        if (request.note)
            NoteSeveralFaces(fit.faces, request.startName, request.endName, request.note);
        // Written only after the search and the notes have succeeded, so a failed call leaves the
        // caller's value alone.
        startToEnd = fit.startToEnd;
    });
}

// Gives one set of lines for each picture, in the order of the request. A picture without a face
// ends the whole call with an error, so on failure `lines` may hold the sets of the earlier
// pictures only.
extern "C" __attribute__((visibility("default"))) zeltra::cli::ModuleStatus
zeltra_batch_face_lines_v2(const zeltra::cli::FaceLinesRequest& request,
                           std::vector<std::vector<zeltra::PairValues>>& lines) {
    return zeltra::cli::ModuleCall([&] {
        // Does the work of throwing() for callbacks called from inside other lambdas; an empty
        // callback means carry on.
        const auto stop = [](const std::function<bool(int)>& f, int percent) {
            if (f && !f(percent)) throw zeltra::cli::ModuleStop{};
        };
        const faces::FaceModel model(faces::DefaultFaceModelPath(),
                                     [&](int percent) { stop(request.loadProgress, percent); });
        const std::size_t n = request.pictures.size();
        lines.clear();
        for (std::size_t i = 0; i < n; ++i) {
            // at() throws when there are fewer names than pictures, where [] would read past the
            // end.
            const std::string& name = request.names.at(i);
            const std::optional<faces::FaceLandmarks> face = faces::FindLargestFace(
                model, {*request.pictures[i], request.width, request.height, name},
                [&](int percent) {
                    // Spreads the pictures evenly over one bar: with 4 pictures, the second (i =
                    // 1) at 50 percent shows (100 + 50) / 4 = 37. The division is by n, which is
                    // above 0 inside the loop.
                    stop(request.findProgress,
                         static_cast<int>((100 * i + static_cast<std::size_t>(percent)) / n));
                },
                request.threads);
            if (!face) throw zeltra::Error("No face found in " + name);
            lines.push_back(faces::FaceLines(*face, {request.A, request.B, request.P}));
        }
    });
}

// Finds the landmarks of the largest face in each picture. The search gets an empty progress
// callback, so a stop can be asked for only while the model loads.
extern "C" __attribute__((visibility("default"))) zeltra::cli::ModuleStatus
zeltra_batch_find_landmarks_v2(const zeltra::cli::LandmarksRequest& request,
                               std::vector<zeltra::cli::Landmarks>& out) {
    return zeltra::cli::ModuleCall([&] {
        const faces::FaceModel model(faces::DefaultFaceModelPath(), throwing(request.loadProgress));
        out.clear();
        for (const zeltra::MemoryStream* picture : request.pictures) {
            const std::optional<faces::FaceLandmarks> face = faces::FindLargestFace(
                model, {*picture, request.width, request.height, "picture"}, {}, request.threads);
            // A picture without a face still adds an entry, an empty one, so that out[i] belongs
            // to pictures[i]; here a missing face is no error.
            if (face)
                out.emplace_back(std::vector<souradnice>(face->points.begin(), face->points.end()));
            else
                out.emplace_back(std::nullopt);
        }
    });
}

// Suggests the pairs for every step of a sequence in one call, the model being loaded once, and
// notes each step whose two faces differ much in width.
extern "C" __attribute__((visibility("default"))) zeltra::cli::ModuleStatus
zeltra_batch_sequence_face_pairs_v3(const zeltra::cli::SequenceFacesRequest& request,
                                    std::vector<std::vector<zeltra::PairValues>>& steps) {
    return zeltra::cli::ModuleCall([&] {
        const faces::FaceModel model(faces::DefaultFaceModelPath(), throwing(request.loadProgress));
        std::vector<faces::FacePicture> pictures;
        for (std::size_t i = 0; i < request.pictures.size(); ++i)
            pictures.push_back(
                {*request.pictures[i], request.width, request.height, request.names.at(i)});
        faces::SequenceSuggestion found = faces::SuggestSequencePairs(
            model, pictures, throwing(request.findProgress), request.threads);
        // Step i + 1 joins pictures i and i + 1, so three faces make two steps. Comparing i + 1
        // with the size, rather than i with size - 1, keeps an empty list from wrapping round to a
        // huge unsigned bound.
        if (request.note)
            for (std::size_t i = 0; i + 1 < found.faces.size(); ++i) {
                std::string uneven = UnevenFaces(faces::FaceWidth(found.faces[i]),
                                                 faces::FaceWidth(found.faces[i + 1]));
                // The sentence follows "Step 1 (a to b): ", so its capital is lowered. The test
                // for empty comes first because there is no first letter to write to otherwise.
                if (!uneven.empty()) uneven[0] = 't';  // "the end face is ..."
                if (!uneven.empty())
                    request.note("Step " + std::to_string(i + 1) + " (" + request.names.at(i) +
                                 " to " + request.names.at(i + 1) + "): " + uneven);
            }
        // Moved out last, which is why `found` is not const; an exception before this leaves
        // `steps` unchanged.
        steps = std::move(found.steps);
    });
}
