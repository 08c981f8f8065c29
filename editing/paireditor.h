#pragma once
// The mouse tools over one project: a state machine over the project's Mode
// (codes in model/project.h) that turns presses, moves and releases on the
// two views into new, moved and deleted pairs and the parameter dialog for
// one pair, and follows the tool commands, the window's activation and the
// "z" key. All state lives in the project (Mode, Pairs, SavedPairs,
// NewStartVec, NewEndVec, the pending vektors), except what a cancel needs to
// put a moved pair back. Positions are image pixels, used as they come, also
// outside the image while a button is held.
//
// Each finished change (a pair added, deleted, moved, its parameters set)
// is recorded in the project's history, one drag as one step.
//
// Every event of one drag goes to the view where it started (the window
// captures the mouse); a drag ends with the release, or with Cancel.
//
// Beyond the end points, the edit tool moves a whole vektor: a press near a
// line but not near its end points drags the line (Mode emMoveLine), with
// Shift the same pair's line on the other view too; the release makes the
// move final as for an end point.

#include <cstdint>
#include <optional>

#include "editing/editorhost.h"
#include "editing/mousebutton.h"
#include "editing/pick.h"
#include "editing/tools.h"
#include "model/project.h"

namespace zeltra {

class PairEditor {
public:
    // Both must outlive the editor.
    PairEditor(Project& project, EditorHost& host);
    PairEditor(const PairEditor&) = delete;
    PairEditor& operator=(const PairEditor&) = delete;

    // `shift`: the Shift key was held at the press (moves both of a pair's
    // vektors when a whole line is picked).
    void Press(View view, MouseButton button, int X, int Y, bool shift = false);
    void Move(View view, int X, int Y);
    // On the start view every button's release counts, on the end view only
    // the left one's. The position of a release is not used.
    void Release(View view, MouseButton button);

    // A typed character: "z" abandons a pair being dragged out, without
    // redrawing (its lines stay until the next reload) and without a text.
    void KeyTyped(char32_t key);

    // Abandons a drag wherever one can be abandoned (Escape, the window
    // closed or no longer the active one, a tool chosen or the window
    // activated mid-drag): a pair being dragged out is freed, a moved end
    // point goes back where it was; Mode becomes the idle state the drag
    // began in and both views are redrawn. Outside a drag: nothing.
    void Cancel();

    // A tool command while this project's window is the active one: unless
    // the project has no image yet, Mode := the tool's idle Mode, and from
    // the tool bar its status text.
    void ChooseTool(Tool tool, bool fromToolBar);
    // The window became the active one: Mode follows the selected tool
    // unless the project has no image yet. No status text.
    void Activate();

    // Pick reach in screen pixels (a distance below it hits).
    void SetPickReach(std::int64_t reach) { reach_ = reach; }
    std::int64_t PickReach() const { return reach_; }
    // Screen pixels per image pixel of the views, so that the reach stays the
    // same on the screen at every zoom.
    void SetViewScale(double scale) { scale_ = scale > 0 ? scale : 1.0; }
    double ViewScale() const { return scale_; }

    // The pair the user last picked (an end point, a line, the right button)
    // or made, or null; null also once it is no longer in the list.
    const RadaVektoru* Selected() const;

    bool Dragging() const;

private:
    void editPairParameters(View view, int X, int Y);
    void startNewPair(int X, int Y);
    void pickEndpointToMove(View view, int X, int Y, bool shift);
    void pickLineToMove(View view, int X, int Y, bool shift);
    void moveLine(View view, int X, int Y);
    void select(const RadaVektoru* pair);
    void deletePairAt(View view, int X, int Y);
    void endNewPair(View view);
    void endMove(View view);
    void redrawBoth();

    Project& project_;
    EditorHost& host_;
    std::int64_t reach_ = kPickReach;
    double scale_ = 1.0;
    const RadaVektoru* selected_ = nullptr;
    // The picked pair's two vektors as they were at the press of a move, its
    // position in the list (from 0); for a whole line also where it was
    // grabbed and whether both views follow.
    struct MovedFrom {
        vektor start;
        vektor end;
        int index = 0;
        int grabX = 0;
        int grabY = 0;
        bool both = false;
    };
    std::optional<MovedFrom> movedFrom_;
};

}  // namespace zeltra
