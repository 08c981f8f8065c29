#pragma once
// Line pairs suggested from the faces of the start and the end picture, by
// region, each region with its own A, B and P:
//  - the face: the same landmarks joined into lines on both pictures (along
//    the jaw, the brows, the nose, the eyes and the lips, and across the
//    cheeks, the eyes and between the features), tight (a small A and a
//    large B: a line rules only its own neighbourhood), so that each
//    feature lands on its counterpart;
//  - the head: the forehead and the outline of the head above the ears,
//    which the landmarks do not mark, estimated from them (below);
//  - the neck and the shoulders, estimated the same way;
//  - the border: lines along the four sides whose start and end are the
//    same, so that the picture's edge stays where it is, nothing is read
//    from off the picture and the background far from the face hardly
//    moves; on a side the face comes near (a close crop) they are held
//    harder (BorderParams), so that the face's lines beside them do not
//    pull the pixels between from off the picture, and so are all of them
//    between faces that hardly move (the end picture laid by its face).
// They are ordinary pairs: the user may edit, move or delete them.
//
// The head and the neck are placed in the face's own frame: across is the
// unit vector from the jaw's first landmark (0, at the ear) to its last
// (16); up is across turned a quarter towards the brows; the centre C is
// the middle of 0 and 16 (about the height of the eyes), w = |16 - 0| the
// face's width and h the distance from C to the chin (8) along up. The eyes
// lie about halfway up a head, so its top is about h above C: the head's
// outline is the upper half of the ellipse around C with half-axes 0.55 w
// across and 1.05 h up (hair included), cut into lines between ear and
// ear; the forehead is the line across it at 0.55 h above C (the hairline
// of most faces). The neck's sides run down from the jaw at a third of w
// from C, from the chin's height by 0.6 h; the shoulders are a line across
// at 1.5 h below C, 1.6 w wide. Such a line is left out when an end of it
// lies within 0.6 w of the picture's edge on either picture (a close
// portrait has no shoulders in it, and a head line close under the top
// edge would fold the picture over between it and the border's still
// lines).

#include <optional>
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

// The jaw's lines are the face's outline; the face's other lines are its
// features.
enum class FaceRegion { Outline, Face, Head, Neck, Border };
// The first kOutlineLineCount lines of kFaceLines are the outline.
inline constexpr int kOutlineLineCount = 8;

// Each region's parameters, chosen by zeltra-bench-faces --quality (the
// landmark errors of the frames, the outside share and the background's
// movement against a mesh morph).
PairParams RegionParams(FaceRegion region);

// The parameters of a side's border lines when the nearest landmark of
// either face lies `gap` face widths from that side and the landmarks move
// `movement` face widths between the faces on average: the border's own
// from kFarSide on, P rising to kNearBorderP at kNearSide and nearer. Faces
// that hardly move (the end picture laid by its face onto the start's, two
// frames of one video) hold the border harder, P rising to kStillBorderP
// from kMovingFaces down to kStillFaces: the face's small movement then
// fades out before the background (it moves less than with a mesh), where
// a large movement held that hard would fold the picture over between the
// face and the border.
inline constexpr float kFarSide = 0.5f;
inline constexpr float kNearSide = 0.3f;
inline constexpr float kNearBorderP = 1.3f;
inline constexpr float kMovingFaces = 0.16f;
inline constexpr float kStillFaces = 0.08f;
inline constexpr float kStillBorderP = 1.1f;
PairParams BorderParams(float gap, float movement);

// How far the landmarks move between the two faces: their mean distance, in
// the faces' mean width (FaceWidth).
float FaceMovement(const FaceLandmarks& start, const FaceLandmarks& end);

// Which face of each picture to take: its number counted left to right from
// 1 (FindFaces' order), or, for 0, the largest; without a number, the part
// of the picture the user sees (a view zoomed in on one face) narrows that
// to the faces whose middle lies in it, when there is one.
struct FaceChoice {
    int start = 0;
    int end = 0;
    std::optional<FaceBox> startShown;
    std::optional<FaceBox> endShown;
};

struct FacePairSuggestion {
    FaceLandmarks start;
    FaceLandmarks end;
    // Every face found on each picture, left to right, and the place in
    // that list of the one taken (from 0).
    std::vector<FaceBox> startFaces;
    std::vector<FaceBox> endFaces;
    int startTaken = 0;
    int endTaken = 0;
    // As PairsFromLandmarks gives them, with the region of each.
    std::vector<PairValues> pairs;
    std::vector<FaceRegion> regions;
};

// The landmark pairs (from, to) joined into lines, kFaceLineCount of them.
struct LandmarkLine {
    int from;
    int to;
};
inline constexpr int kFaceLineCount = 50;
extern const LandmarkLine kFaceLines[kFaceLineCount];
// The border's lines: this many along each side.
inline constexpr int kBorderLinesPerSide = 4;

// The suggested pairs of two pictures of width x height pixels, region by
// region in the order of FaceRegion: one pair per line of kFaceLines, in its
// order (the line between the landmarks on the start face and between the
// same landmarks on the end face), the head's and the neck's lines, then the
// border's 4 * kBorderLinesPerSide (clockwise from the top-left corner).
// Each has its region's parameters and LengthP as a new pair has it. A line
// whose two ends fall on one pixel, on either face, gives no pair.
struct RegionPairs {
    std::vector<PairValues> pairs;
    std::vector<FaceRegion> regions;
};
RegionPairs PairsFromLandmarks(const FaceLandmarks& start, const FaceLandmarks& end,
                               std::int32_t width, std::int32_t height);

// The face's own lines, one per line of kFaceLines in its order, each as a
// pair with that line as both its start and its end line and the given
// parameters: the same features in the same order on every face, for an
// average of faces. A line whose landmarks fall on one pixel is kept (it
// carries nothing in a warp), so that every face has all of them.
std::vector<PairValues> FaceLines(const FaceLandmarks& face, PairParams params);

// Finds the faces of each picture (on up to `threads` threads, as FindFaces)
// and takes the chosen one of each, as SuggestFacePairs does, without the
// pairs (left empty); the pictures may differ in size. Throws as
// SuggestFacePairs does.
FacePairSuggestion ChooseFaces(const FaceModel& model, const FacePicture& start,
                               const FacePicture& end, const FaceProgressFn& progress = {},
                               FaceChoice choice = {}, unsigned threads = 0);

// Finds the faces of each picture (of the same size; on up to `threads`
// threads, as FindFaces), takes the chosen one of each (the largest unless
// told otherwise) and suggests the pairs between them. Progress: 0-50 the
// start picture, 50-100 the end picture. Throws NoFaceFound naming the
// picture(s) without a face ("No face found in the start picture <name>",
// "... in the end picture <name>", "No face found in either picture
// (<start>, <end>)"), Error for a face number beyond those found ("No face 3
// in the start picture <name>: 2 found") and for a buffer too short for its
// size.
FacePairSuggestion SuggestFacePairs(const FaceModel& model, const FacePicture& start,
                                    const FacePicture& end, const FaceProgressFn& progress = {},
                                    FaceChoice choice = {}, unsigned threads = 0);

// The pairs of every step of a sequence through `pictures` (of one size):
// each picture's largest face found once, step i's pairs (between pictures i
// and i + 1) as SuggestFacePairs makes them, with the faces taken (one per
// picture). Progress over all pictures. Throws NoFaceFound naming the first
// picture without a face ("No face found in the picture <name>").
struct SequenceSuggestion {
    std::vector<std::vector<PairValues>> steps;
    std::vector<FaceLandmarks> faces;
};
SequenceSuggestion SuggestSequencePairs(const FaceModel& model,
                                        const std::vector<FacePicture>& pictures,
                                        const FaceProgressFn& progress = {}, unsigned threads = 0);

// A face's width from ear to ear (its jaw's first and last landmarks), in
// pixels. From kUnevenFaces times as wide on, the wider of two faces morphs
// poorly into the other by the suggested pairs: a pair's map keeps a point's
// distance from its line in pixels, so between the lines of faces of such
// different sizes the features' scale is not carried, and the frames fold
// over inside the face.
double FaceWidth(const FaceLandmarks& face);
inline constexpr double kUnevenFaces = 1.5;

// Puts the pairs at the head of the list, the first of `pairs` first, so
// that it ends up last; returns how many. The list's owner frees them.
int AddSuggestedPairs(const std::vector<PairValues>& pairs, RadaVektoru*& head);

}  // namespace zeltra::faces
