#include "editing/paireditor.h"

#include <cstring>

#include "editing/statustexts.h"
#include "model/projectedits.h"

namespace zeltra {

namespace {

// Bit for bit, so that a NaN that stayed counts as unchanged.
bool sameBits(const souradnice& a, const souradnice& b) {
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
}
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

PairEditor::PairEditor(Project& project, EditorHost& host) : project_(project), host_(host) {}

bool PairEditor::Dragging() const {
    const std::int32_t m = project_.Mode;
    return m == emStretch || m == emMoveP || m == emMoveQ || m == emMoveLine;
}

const RadaVektoru* PairEditor::Selected() const {
    // Pairs can leave the list behind the editor's back (a vector file, a
    // close); only a pair still listed counts.
    for (const RadaVektoru* r = project_.ListedPairs(); r != nullptr; r = r->Next)
        if (r == selected_) return r;
    return nullptr;
}

void PairEditor::select(const RadaVektoru* pair) {
    selected_ = pair;
    host_.SelectionChanged();
}

void PairEditor::redrawBoth() {
    host_.UpdateView(View::Start, {true, nullptr, false});
    host_.UpdateView(View::End, {true, nullptr, false});
}

bool PairEditor::ToggleSelectionAt(View view, double X, double Y) {
    lastView_ = view;
    if (Dragging() || project_.Mode == emPairParams) return false;
    const RadaVektoru* pair = PairNear(project_, view, X, Y, reach_, scale_);
    if (pair == nullptr) return false;
    selection_.Toggle(pair);
    redrawBoth();
    return true;
}

std::optional<NudgeTarget> PairEditor::NudgeTargetNow() const {
    if (Dragging() || project_.Mode == emPairParams || project_.Mode == emNoImage)
        return std::nullopt;
    NudgeTarget t;
    t.positions = selection_.Positions(project_.Pairs);
    if (!t.positions.empty()) {
        t.view = lastView_;
        return t;
    }
    const RadaVektoru* picked = Selected();
    if (picked == nullptr) return std::nullopt;
    int i = 0;
    for (const RadaVektoru* r = project_.Pairs; r != picked; r = r->Next) ++i;
    t.positions = {i};
    t.view = pickedView_;
    t.part = pickedPart_;
    return t;
}

void PairEditor::Press(View view, MouseButton button, int X, int Y, bool shift) {
    PressAt(view, button, X, Y, X, Y, shift);
}

void PairEditor::PressAt(View view, MouseButton button, int X, int Y, double x, double y,
                         bool shift) {
    pickX_ = x;
    pickY_ = y;
    lastView_ = view;
    if (button == MouseButton::Right) {
        editPairParameters(view);
        return;
    }
    if (button != MouseButton::Left) return;
    switch (project_.Mode) {
        case emEnter:
            startNewPair(X, Y);
            break;
        case emEdit:
            pickEndpointToMove(view, X, Y, shift);
            break;
        case emDelete:
            deletePairAt(view);
            break;
        case emNoImage:
            host_.AskForStartImage();
            break;
        default:
            break;
    }
}

void PairEditor::editPairParameters(View view) {
    const PairHit hit = PickPair(project_, view, pickX_, pickY_, reach_, scale_);
    if (!hit.pair) return;
    RadaVektoru& pair = *hit.pair;
    const PairValues before = PairValues::Of(pair);
    select(&pair);
    // The picked pair stands out in the active colour while the dialog is open.
    host_.UpdateView(View::Start, {false, &pair.StartVec, true});
    host_.UpdateView(View::End, {false, &pair.EndVec, true});
    // While the dialog is open the list seen through Pairs begins with the
    // picked pair and SavedPairs keeps the first; put back however the dialog
    // ends.
    {
        struct Restore {
            Project& p;
            std::int32_t mode;
            ~Restore() {
                p.Mode = mode;
                p.Pairs = p.SavedPairs;
            }
        } restore{project_, project_.Mode};
        project_.Mode = emPairParams;
        project_.SavedPairs = project_.Pairs;
        project_.Pairs = &pair;
        host_.EditPairParameters(pair);
    }
    if (!sameBits(before.A, pair.ParamA) || !sameBits(before.B, pair.ParamB) ||
        !sameBits(before.P, pair.ParamP)) {
        // The dialog set the values on the pair; the history makes the change.
        const PairValues after = PairValues::Of(pair);
        before.ApplyTo(pair);
        project_.history.Do(project_, PairChange(edit_names::kParams, hit.position - 1, after));
    }
    // The dialog may have changed what the selection shows.
    host_.SelectionChanged();
    // Without the new pair's lines during a drag, until its next move.
    redrawBoth();
}

void PairEditor::startNewPair(int X, int Y) {
    project_.MakePendingPair(souradnice(static_cast<float>(X), static_cast<float>(Y)));
    host_.UpdateView(View::Start, {false, project_.NewStartVec, false});
    host_.UpdateView(View::End, {false, project_.NewEndVec, false});
    host_.SetStatusText(status::kStretch);
    project_.Mode = emStretch;
}

void PairEditor::pickEndpointToMove(View view, int X, int Y, bool shift) {
    const EndpointHit hit = PickEndpoint(project_, view, pickX_, pickY_, reach_, scale_);
    if (!hit.pair) {
        pickLineToMove(view, X, Y, shift);
        return;
    }
    select(hit.pair);
    pickedView_ = view;
    pickedPart_ = hit.isP ? NudgeTarget::Part::P : NudgeTarget::Part::Q;
    movedFrom_ = MovedFrom{hit.pair->StartVec, hit.pair->EndVec, hit.position - 1};
    project_.NewStartVec = &hit.pair->StartVec;
    project_.NewEndVec = &hit.pair->EndVec;
    project_.Mode = hit.isP ? emMoveP : emMoveQ;
    if (view == View::Start)
        host_.SetStatusText(hit.isP ? status::kMoveStartP : status::kMoveStartQ);
    else
        host_.SetStatusText(hit.isP ? status::kMoveEndP : status::kMoveEndQ);
    host_.UpdateView(View::Start, {false, project_.NewStartVec, false});
    host_.UpdateView(View::End, {false, project_.NewEndVec, false});
}

void PairEditor::pickLineToMove(View view, int X, int Y, bool shift) {
    // Beyond an end of the line the end point's reach alone counts: a press
    // there that misses the end point grabs nothing.
    const PairHit hit = PickLine(project_, view, pickX_, pickY_, reach_, scale_);
    if (!hit.pair) return;
    select(hit.pair);
    pickedView_ = view;
    pickedPart_ = NudgeTarget::Part::Line;
    movedFrom_ = MovedFrom{hit.pair->StartVec, hit.pair->EndVec, hit.position - 1, X, Y, shift};
    project_.NewStartVec = &hit.pair->StartVec;
    project_.NewEndVec = &hit.pair->EndVec;
    project_.Mode = emMoveLine;
    host_.SetStatusText(shift ? status::kMoveLineBoth : status::kMoveLine);
    host_.UpdateView(View::Start, {false, project_.NewStartVec, false});
    host_.UpdateView(View::End, {false, project_.NewEndVec, false});
}

void PairEditor::moveLine(View view, int X, int Y) {
    if (!movedFrom_) return;
    // Offsets from where the line was grabbed, applied to the line as it was
    // then, so that the line keeps its shape exactly however the pointer goes.
    const double dx = static_cast<double>(X) - movedFrom_->grabX,
                 dy = static_cast<double>(Y) - movedFrom_->grabY;
    // Grabbed at (10, 10) with the pointer now at (13, 8), the offsets are 3 and -2, so an end at
    // (20, 20) goes to (23, 18). Adding each small step to the current position instead would pile
    // up float rounding.
    auto shifted = [&](vektor& v, const vektor& from) {
        v.P = souradnice(static_cast<float>(from.P.x + dx), static_cast<float>(from.P.y + dy));
        v.Q = souradnice(static_cast<float>(from.Q.x + dx), static_cast<float>(from.Q.y + dy));
    };
    // Without shift only the vektor of the view under the pointer moves; with it both move by the
    // same offsets.
    const bool start = view == View::Start || movedFrom_->both;
    const bool end = view == View::End || movedFrom_->both;
    if (start) shifted(*project_.NewStartVec, movedFrom_->start);
    if (end) shifted(*project_.NewEndVec, movedFrom_->end);
    if (start) host_.UpdateView(View::Start, {true, project_.NewStartVec, true});
    if (end) host_.UpdateView(View::End, {true, project_.NewEndVec, true});
}

void PairEditor::deletePairAt(View view) {
    const PairHit hit = PickPair(project_, view, pickX_, pickY_, reach_, scale_);
    if (!hit.pair) return;
    selection_.Toggle(selection_.Contains(hit.pair) ? hit.pair : nullptr);
    project_.history.Do(project_, PairDeletion(hit.position - 1));
    redrawBoth();
}

void PairEditor::Move(View view, int X, int Y) {
    lastView_ = view;
    const souradnice at(static_cast<float>(X), static_cast<float>(Y));
    switch (project_.Mode) {
        case emStretch:
            // The derived fields follow only at the release.
            project_.NewStartVec->Q = at;
            project_.NewEndVec->Q = at;
            host_.UpdateView(View::Start, {true, project_.NewStartVec, true});
            host_.UpdateView(View::End, {true, project_.NewEndVec, true});
            break;
        case emMoveP:
        case emMoveQ: {
            // Only the view being edited is redrawn; the other keeps showing
            // the pair's other vektor in the active colour.
            vektor* edited = view == View::Start ? project_.NewStartVec : project_.NewEndVec;
            (project_.Mode == emMoveP ? edited->P : edited->Q) = at;
            host_.UpdateView(view, {true, edited, true});
            break;
        }
        case emMoveLine:
            moveLine(view, X, Y);
            break;
        default:
            break;
    }
}

void PairEditor::Release(View view, MouseButton button) {
    // On the start view the release of any button ends a drag; on the end view only the left one
    // does.
    if (view == View::End && button != MouseButton::Left) return;
    if (project_.Mode == emStretch)
        endNewPair(view);
    else if (project_.Mode == emMoveP || project_.Mode == emMoveQ || project_.Mode == emMoveLine)
        endMove(view);
}

void PairEditor::endNewPair(View view) {
    project_.Mode = emEnter;
    host_.SetStatusText(status::kEnterIdle);
    const vektor& v = view == View::Start ? *project_.NewStartVec : *project_.NewEndVec;
    // A press without a move, or a drag back onto the spot, makes no pair.
    if (v.P.x != v.Q.x || v.P.y != v.Q.y) {
        project_.NewStartVec->UpdateGeometry();
        project_.NewEndVec->UpdateGeometry();
        RadaVektoru made(*project_.NewStartVec, *project_.NewEndVec, nullptr);
        const PairParameters params = host_.NewPairParameters();
        made.ParamA = params.A;
        made.ParamB = params.B;
        made.ParamP = params.P;
        project_.history.Do(project_, PairAddition(PairValues::Of(made)));
        select(project_.Pairs);
    }
    redrawBoth();
    // Freed either way: a new pair holds copies.
    project_.FreePendingPair();
}

void PairEditor::endMove(View view) {
    host_.SetStatusText(status::kEditIdle);
    if (project_.Mode == emMoveLine) {
        const bool both = movedFrom_ && movedFrom_->both;
        if (view == View::Start || both) project_.NewStartVec->UpdateGeometry();
        if (view == View::End || both) project_.NewEndVec->UpdateGeometry();
    } else {
        (view == View::Start ? project_.NewStartVec : project_.NewEndVec)->UpdateGeometry();
    }
    project_.Mode = emEdit;
    if (movedFrom_) {
        // One drag is one step; a press and release without a move is none.
        const auto moved = [](const vektor& now, const vektor& was) {
            return !sameBits(now.P, was.P) || !sameBits(now.Q, was.Q);
        };
        if (moved(*project_.NewStartVec, movedFrom_->start) ||
            moved(*project_.NewEndVec, movedFrom_->end)) {
            RadaVektoru* pair = project_.Pairs;
            for (int i = 0; i < movedFrom_->index && pair != nullptr; ++i) pair = pair->Next;
            if (pair != nullptr) {
                // The drag moved the pair itself; the history makes the change.
                const PairValues after = PairValues::Of(*pair);
                pair->StartVec = movedFrom_->start;
                pair->EndVec = movedFrom_->end;
                project_.history.Do(project_,
                                    PairChange(edit_names::kMove, movedFrom_->index, after));
            }
        }
    }
    movedFrom_.reset();
    // The parameters shown for the selection stay, its place changed.
    host_.SelectionChanged();
    redrawBoth();
}

// A lower-case z drops the new pair while it is being stretched; in other modes it does nothing.
void PairEditor::KeyTyped(char32_t key) {
    if (key != U'z' || project_.Mode != emStretch) return;
    project_.FreePendingPair();
    project_.Mode = emEnter;
}

void PairEditor::Cancel() {
    switch (project_.Mode) {
        case emStretch:
            project_.FreePendingPair();
            project_.Mode = emEnter;
            break;
        case emMoveP:
        case emMoveQ:
        case emMoveLine:
            // Whole vektors are put back, derived fields included, so no geometry update is needed
            // and no history step arises.
            if (movedFrom_) {
                *project_.NewStartVec = movedFrom_->start;
                *project_.NewEndVec = movedFrom_->end;
                movedFrom_.reset();
            }
            project_.Mode = emEdit;
            break;
        default:
            // With no drag under way nothing has changed, so the redraw is skipped.
            return;
    }
    redrawBoth();
}

void PairEditor::ChooseTool(Tool tool, bool fromToolBar) {
    if (project_.Mode == emNoImage) return;
    // Has to come before the new Mode is set: Cancel tells from the old one what to undo, and
    // leaves an idle mode of its own that the next line replaces.
    Cancel();
    project_.Mode = IdleMode(tool);
    if (fromToolBar) host_.SetStatusText(ToolBarStatusText(tool));
}

// Takes up the tool the host has selected, dropping an unfinished drag first; a project without
// images stays in emNoImage, where a left press asks for the start image.
void PairEditor::Activate() {
    if (project_.Mode == emNoImage) return;
    Cancel();
    project_.Mode = host_.ToolMode();
}

void PairEditor::ImagesLoaded() { project_.Mode = host_.ToolMode(); }

void PairEditor::HistoryStepped() {
    // Pairs the step took out leave the selection.
    selection_.Prune(project_.Pairs);
    if (!project_.HasImages())
        project_.Mode = emNoImage;
    else if (project_.Mode == emNoImage)
        project_.Mode = host_.ToolMode();
}

}  // namespace zeltra
