#pragma once
// A line pair, and the node of a project's pair list. The list is singly
// linked through Next, newest first. A node owns its two vektors (by value)
// but never its successor: the owner of a list frees it by walking it
// (FreePairList).

#include "model/vektor.h"

class RadaVektoru {
public:
    vektor StartVec;              // the line on the start image
    vektor EndVec;                // the corresponding line on the end image
    RadaVektoru* Next = nullptr;  // not owned
    float ParamA = 0.0f;
    float ParamB = 0.0f;
    float ParamP = 0.0f;
    // The start vektor's length after creation, loading and transformation;
    // each warp or morph pass overwrites it with a length raised to P.
    float LengthP = 0.0f;

    // Takes the two vektors; LengthP := sqrt(StartVec.Dx^2 + StartVec.Dy^2).
    // The parameters are left for the creator to assign.
    RadaVektoru(vektor start, vektor end, RadaVektoru* next);

    // LengthP := the start vektor's length from its integer extents.
    void ResetLengthP();
};

// A node of the morph's list of interpolated vektors (one per pair, in the
// order of the pairs). Owns its vektor, never its successor.
class Vektory {
public:
    vektor Vec;
    Vektory* Next = nullptr;

    explicit Vektory(vektor v) : Vec(v) {}
};

namespace zeltra {

// The parameters a new pair gets until the user chooses others: the frame's
// starting values, the batch tool's pairs from faces and a project file that
// names none.
inline constexpr float kNewPairA = 20.0f;
inline constexpr float kNewPairB = 1.5f;
inline constexpr float kNewPairP = 0.5f;

// Puts a new pair in front of the list: its Next is the old head and the head
// becomes the new pair. Returns the new pair.
RadaVektoru* PushPair(RadaVektoru*& head, vektor start, vektor end);

// Frees every node of the list and sets the head to null.
void FreePairList(RadaVektoru*& head);
void FreeVektoryList(Vektory*& head);

int CountPairs(const RadaVektoru* head);

}  // namespace zeltra
