#pragma once
// Commands over several pairs at once (the selection) or over one picked end
// point, each recorded in the project's history as one step. Positions count
// from 0 at the head of the list; positions past its end are ignored. A
// command that would change nothing records nothing and returns false.

#include <cstdint>
#include <optional>
#include <vector>

#include "editing/editorhost.h"
#include "editing/view.h"
#include "model/project.h"

namespace zeltra {

// Takes the pairs at `positions` out of the list.
bool DeletePairs(Project& project, const std::vector<int>& positions);

// Gives the pairs at `positions` on the other view the line they have on
// `from`.
bool CopyLinesToOtherView(Project& project, const std::vector<int>& positions, View from);

// A, B and P, each present or not: the values some pairs share (missing
// where they differ), or the values to give them (missing where each pair
// keeps its own).
struct PartialParameters {
    std::optional<float> A;
    std::optional<float> B;
    std::optional<float> P;
};

// The values all the pairs at `positions` have alike; nothing for none.
PartialParameters SharedParameters(const Project& project, const std::vector<int>& positions);

// Gives the pairs at `positions` the values present in `values`; the others
// stay each pair's own.
bool SetPairParameters(Project& project, const std::vector<int>& positions,
                       const PartialParameters& values);

// What the arrow keys move: whole lines of some pairs on one view, or one
// end point of one pair.
struct NudgeTarget {
    View view = View::Start;
    std::vector<int> positions;
    enum class Part { Line, P, Q } part = Part::Line;
};

// Moves a target by whole image pixels. Presses that follow each other on the
// same target make one step in the history, as one drag does: a burst lasts
// until EndBurst (another key, a press), a press on another target, or any
// change of the history in between (an edit, an undo). Nothing leaves
// the picture: a move toward an edge stops there (a point already outside
// does not go further out), so a line keeps its shape.
class Nudger {
public:
    bool Nudge(Project& project, const NudgeTarget& target, int dx, int dy);
    void EndBurst() { burst_.reset(); }
    bool InBurst() const { return burst_.has_value(); }

private:
    struct Burst {
        View view;
        NudgeTarget::Part part;
        std::vector<int> positions;
        std::vector<vektor> before;  // the moved vektors at the burst's start
        int dx = 0;
        int dy = 0;
        // The history's state after the burst's last press, and whether the
        // burst holds a step (a burst back where it began holds none).
        std::uint64_t state = 0;
        bool recorded = false;
    };
    std::optional<Burst> burst_;
};

}  // namespace zeltra
