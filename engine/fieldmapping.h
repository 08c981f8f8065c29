#pragma once
// Field warping by line pairs: carrying one point through one pair, the
// distance of a point from a segment, and the weighted combination of all
// pairs into one source position.
//
// Every pass gives each pair a destination vektor (the geometry the point X
// lies in) and a source vektor (the geometry the result lies in):
//
//   Pass        destination          source (LengthP taken from it)
//   Warp        EndVec               StartVec
//   MorphMap    StartVec             EndVec
//   MorphFrame  interpolated vektor  StartVec
//
// Numbers are reproducible to the byte: every named float quantity is formed
// in double from its float and integer operands, left to right, and rounded
// to float once when stored. No float is converted to an integer without a
// guard against NaN and overflow, so absurd pairs (from a foreign vector
// file) give defined, if useless, results.
//
// The functions write PerpX/PerpY of the vektors they are given (scratch
// values), and PrepareLengthP writes LengthP of the pairs; calls on the same
// vektors must not overlap.

#include <cstdint>

#include "model/radavektoru.h"
#include "model/souradnice.h"
#include "model/vektor.h"

namespace zeltra {

// The distance that a NaN, infinite or too large distance counts as.
inline constexpr std::int32_t kFarDistance = 2147483647;

// Carries X from the destination's geometry into the source's: X keeps its
// fraction u along the segment and its distance v from the line. Stores the
// mapped point in Xp and returns the distance used for weighting, a whole
// number of pixels: |trunc(v)| inside the segment (0 <= u <= 1), otherwise the
// distance from Xp to the source's P (u < 0) or Q (u > 1). Both vektors get
// the perpendicular that points to X's side.
// A pair with a zero-extent vektor has no geometry: Xp = X and the result is
// the distance from X to the source's P (WarpPoint skips such pairs anyway).
float MapThroughPair(vektor& source, vektor& destination, const souradnice& X, souradnice& Xp);

// The distance of X from the segment (a whole number of pixels), computed as
// MapThroughPair with the one vektor in both roles and X itself as the mapped
// point. For a zero-extent vektor: the distance from X to P.
float DistanceToVector(vektor& v, const souradnice& X);

enum class Pass { Warp, MorphMap, MorphFrame };

// The destination and the source vektor of a pair in a pass. In the frame
// pass the destination is the interpolated vektor walked in step with the
// pairs (`frame` moves on); it is null when that list has run out. A pair
// with a zero-extent vektor in either role adds nothing to a point.
struct PassRoles {
    vektor* destination = nullptr;
    vektor* source = nullptr;
    bool Usable() const {
        return destination != nullptr && (destination->Dx != 0 || destination->Dy != 0) &&
               (source->Dx != 0 || source->Dy != 0);
    }
};
inline PassRoles RolesOf(RadaVektoru* r, Pass pass, Vektory*& frame) {
    switch (pass) {
        case Pass::Warp:
            return {&r->EndVec, &r->StartVec};
        case Pass::MorphMap:
            return {&r->StartVec, &r->EndVec};
        case Pass::MorphFrame:
            break;
    }
    vektor* destination = frame != nullptr ? &frame->Vec : nullptr;
    if (frame != nullptr) frame = frame->Next;
    return {destination, &r->StartVec};
}

// LengthP := (the pass's source Length) raised to ParamP, for every pair of
// the list. Call once per pass, before the first WarpPoint.
void PrepareLengthP(RadaVektoru* pairs, Pass pass);

// The source position of X, one half already added to each coordinate (so
// that truncation picks the nearest pixel). In the MorphFrame pass the
// interpolated vektors are walked in step with the pairs; a pair without one
// adds nothing. Zero divisors:
//  - a pair with a zero-extent source or destination adds nothing;
//  - if any pair has the weight +infinity, only those pairs count, each with
//    weight 1;
//  - if the weight sum is 0, the result is X (+ 0.5).
// Anything else is plain IEEE arithmetic; a NaN result fails IsInside.
souradnice WarpPoint(RadaVektoru* pairs, Pass pass, const souradnice& X,
                     Vektory* frameVectors = nullptr);

// Whether a WarpPoint result lies on the image: all four comparisons strict.
// Its pixel is then (trunc(S.x), trunc(S.y)).
// Inline: the engines test every pixel.
inline bool IsInside(const souradnice& S, std::int32_t width, std::int32_t height) {
    return S.x > 0.0f && double{S.x} < static_cast<double>(width) && S.y > 0.0f &&
           double{S.y} < static_cast<double>(height);
}

}  // namespace zeltra
