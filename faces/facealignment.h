#pragma once
// One picture laid by its face onto another's: the scale, turn and shift
// that bring the one face's 68 landmarks nearest to the other's (least
// squares over all of them, the jaw included, so that the line pairs between
// the faces are left with the least movement to carry). A pair's map keeps a
// point's distance from its line in pixels, so between faces of very
// different sizes or turns the line pairs alone fold over inside the face;
// once the end picture is laid on the start's face they carry only the
// faces' own differences.

#include "faces/facefinder.h"
#include "faces/facepairs.h"
#include "model/similarity.h"

namespace zeltra::faces {

// The map from the picture of `onto` to that of `face` that takes each
// landmark of `onto` as near as can be to the same landmark of `face`: a
// canvas the size of `onto`'s picture that shows `face`'s picture at the
// mapped points (PlacePicture) has `face` where `onto` is.
// Throws Error when the landmarks of `onto` all lie on one point.
Similarity FaceAlignment(const FaceLandmarks& onto, const FaceLandmarks& face);

struct FaceFit {
    // From the start picture's pixels to the end picture's.
    Similarity startToEnd;
    // The faces found and taken, as SuggestFacePairs reports them.
    FacePairSuggestion faces;
};

// Finds and chooses the faces of the start and the end picture (which may
// differ in size) as SuggestFacePairs does, and the alignment of the end
// face onto the start face. Throws as SuggestFacePairs does, and Error
// naming both pictures for a start face whose landmarks all lie on one
// point.
FaceFit FitByFaces(const FaceModel& model, const FacePicture& start, const FacePicture& end,
                   const FaceProgressFn& progress = {}, FaceChoice choice = {},
                   unsigned threads = 0);

}  // namespace zeltra::faces
