#pragma once
// Line pairs suggested from the faces of the start and the end picture: the
// same landmarks joined into lines on both (along the jaw, the brows, the
// nose, the eyes and the lips), so that a morph carries each feature onto
// its counterpart without a line drawn by hand.

#include <vector>

#include "faces/facefinder.h"
#include "faces/facemodel.h"
#include "model/error.h"
#include "model/projectedits.h"

namespace zeltra::faces {

// A face was not found; nothing was suggested. `picture` says in which.
class NoFaceFound : public Error {
public:
    enum Picture { Start, End, Both };
    NoFaceFound(Picture which, const std::string& message) : Error(message), picture(which) {}
    Picture picture;
};

struct PairParams {
    float A = 0.0f;
    float B = 0.0f;
    float P = 0.0f;
};

struct FacePairSuggestion {
    FaceLandmarks start;
    FaceLandmarks end;
    // As PairsFromLandmarks gives them.
    std::vector<PairValues> pairs;
};

// The landmark pairs (from, to) joined into lines, kFaceLineCount of them.
struct LandmarkLine {
    int from;
    int to;
};
inline constexpr int kFaceLineCount = 37;
extern const LandmarkLine kFaceLines[kFaceLineCount];

// One pair per line of kFaceLines, in its order: the line between the
// landmarks on the start face and between the same landmarks on the end
// face, each with the given parameters (LengthP as a new pair has it). A
// line whose two landmarks fall on one pixel, on either face, gives no pair.
std::vector<PairValues> PairsFromLandmarks(const FaceLandmarks& start, const FaceLandmarks& end,
                                           PairParams params);

// The face's own lines, one per line of kFaceLines in its order, each as a
// pair with that line as both its start and its end line and the given
// parameters: the same features in the same order on every face, for an
// average of faces. A line whose landmarks fall on one pixel is kept (it
// carries nothing in a warp), so that every face has all of them.
std::vector<PairValues> FaceLines(const FaceLandmarks& face, PairParams params);

// Finds the largest face of each picture and suggests the pairs between
// them. Progress: 0-50 the start picture, 50-100 the end picture. Throws
// NoFaceFound naming the picture(s) without a face ("No face found in the
// start picture <name>", "... in the end picture <name>", "No face found in
// either picture (<start>, <end>)"), and Error for a buffer too short for
// its size.
FacePairSuggestion SuggestFacePairs(const FaceModel& model, const FacePicture& start,
                                    const FacePicture& end, PairParams params,
                                    const FaceProgressFn& progress = {});

// Puts the pairs at the head of the list, the first of `pairs` first, so
// that it ends up last; returns how many. The list's owner frees them.
int AddSuggestedPairs(const std::vector<PairValues>& pairs, RadaVektoru*& head);

}  // namespace zeltra::faces
