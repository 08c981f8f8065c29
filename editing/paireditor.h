#pragma once
// The mouse tools over one project: a state machine over the project's Mode
// (codes in model/project.h) that turns presses, moves and releases on the
// two views into new, moved and deleted pairs and the parameter dialog for
// one pair, and follows the tool commands, the window's activation, loaded
// pictures, undo and redo and the "z" key. The editor is the only writer of
// Mode. All state lives in the project (Mode, Pairs, SavedPairs,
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
//
// Transitions (Tool = the selected tool's idle Mode, host_.ToolMode(); a
// Mode not named for an event stays as it is, with no effect):
//
//   state             event                  next              effect
//   ----------------  ---------------------  ----------------  -----------------------------
//   emNoImage         Press left             emNoImage         AskForStartImage
//   emEnter           Press left             emStretch         pending pair made; kStretch
//   emEdit            Press left on P / Q    emMoveP / emMoveQ pair selected; move text
//   emEdit            Press left on a line   emMoveLine        pair selected; kMoveLine(Both)
//   emDelete          Press left on a pair   emDelete          pair deleted, recorded
//   any               Press right on a pair  emPairParams,     dialog on the pair; changed
//                                            then the same     parameters recorded
//   emStretch         Move                   emStretch         both pending Q follow
//   emMoveP/Q         Move                   emMoveP/Q         the end point follows
//   emMoveLine        Move                   emMoveLine        the line (or both) follows
//   emStretch         Release                emEnter           pair added unless empty,
//                                                              recorded; kEnterIdle
//   emMoveP/Q/Line    Release                emEdit            move recorded; kEditIdle
//   emStretch         KeyTyped 'z'           emEnter           pending pair freed, no redraw
//   emStretch         Cancel                 emEnter           pending pair freed; redraw
//   emMoveP/Q/Line    Cancel                 emEdit            pair put back; redraw
//   not emNoImage     ChooseTool(t)          IdleMode(t)       Cancel first; tool-bar text
//   not emNoImage     Activate               Tool              Cancel first
//   any               ImagesLoaded           Tool
//   any, no pictures  HistoryStepped         emNoImage
//   emNoImage, with   HistoryStepped         Tool
//     pictures

#include <cstdint>
#include <optional>

#include "editing/editorhost.h"
#include "editing/mousebutton.h"
#include "editing/pairselection.h"
#include "editing/pick.h"
#include "editing/selectioncommands.h"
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
    // The same for a pointer at the unrounded picture position (x, y) over
    // pixel (X, Y): the picks measure from (x, y), so that at a zoom the
    // reach is the same on every side; what is made or moved takes (X, Y).
    void PressAt(View view, MouseButton button, int X, int Y, double x, double y, bool shift);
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
    // Pictures were loaded into the project: Mode follows the selected tool.
    void ImagesLoaded();
    // An undo or redo was done: a project left without pictures goes back to
    // emNoImage, one that got them back takes the selected tool's Mode.
    void HistoryStepped();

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

    // The gathered pairs (Ctrl+click, select all), apart from Selected().
    PairSelection& Selection() { return selection_; }
    const PairSelection& Selection() const { return selection_; }
    // A Ctrl+click: the pair under (x, y) (the unrounded picture position,
    // as for PressAt) joins the selection or leaves it. Outside a drag only;
    // whether a pair was hit.
    bool ToggleSelectionAt(View view, double x, double y);
    // The view the pointer was last on (a press, a move, a hover).
    View LastView() const { return lastView_; }
    void PointerOn(View view) { lastView_ = view; }
    // What the arrow keys move now: the selected pairs' lines on the last
    // view, else the end point or line picked last; nothing during a drag.
    std::optional<NudgeTarget> NudgeTargetNow() const;

private:
    void editPairParameters(View view);
    void startNewPair(int X, int Y);
    void pickEndpointToMove(View view, int X, int Y, bool shift);
    void pickLineToMove(View view, int X, int Y, bool shift);
    void moveLine(View view, int X, int Y);
    void select(const RadaVektoru* pair);
    void deletePairAt(View view);
    void endNewPair(View view);
    void endMove(View view);
    void redrawBoth();

    Project& project_;
    EditorHost& host_;
    std::int64_t reach_ = kPickReach;
    double scale_ = 1.0;
    // Where the press being handled measures its picks from.
    double pickX_ = 0;
    double pickY_ = 0;
    const RadaVektoru* selected_ = nullptr;
    PairSelection selection_;
    View lastView_ = View::Start;
    // Which part of the selected pair was picked last, and on which view.
    View pickedView_ = View::Start;
    NudgeTarget::Part pickedPart_ = NudgeTarget::Part::Line;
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
