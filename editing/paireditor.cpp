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
    return m == emStretch || m == emMoveP || m == emMoveQ;
}

void PairEditor::redrawBoth() {
    host_.UpdateView(View::Start, {true, nullptr, false});
    host_.UpdateView(View::End, {true, nullptr, false});
}

void PairEditor::Press(View view, MouseButton button, int X, int Y) {
    if (button == MouseButton::Right) {
        editPairParameters(view, X, Y);
        return;
    }
    if (button != MouseButton::Left) return;
    switch (project_.Mode) {
        case emEnter:
            startNewPair(X, Y);
            break;
        case emEdit:
            pickEndpointToMove(view, X, Y);
            break;
        case emDelete:
            deletePairAt(view, X, Y);
            break;
        case emNoImage:
            host_.AskForStartImage();
            break;
        default:
            break;
    }
}

void PairEditor::editPairParameters(View view, int X, int Y) {
    const PairHit hit = PickPair(project_, view, X, Y, reach_);
    if (!hit.pair) return;
    RadaVektoru& pair = *hit.pair;
    const PairValues before = PairValues::Of(pair);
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
        !sameBits(before.P, pair.ParamP))
        project_.history.Record(PairChanged(edit_names::kParams, hit.position - 1, before));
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

void PairEditor::pickEndpointToMove(View view, int X, int Y) {
    const EndpointHit hit = PickEndpoint(project_, view, X, Y, reach_);
    if (!hit.pair) return;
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

void PairEditor::deletePairAt(View view, int X, int Y) {
    const PairHit hit = PickPair(project_, view, X, Y, reach_);
    if (!hit.pair) return;
    const PairValues removed = PairValues::Of(*hit.pair);
    if (hit.before == nullptr)
        project_.Pairs = hit.pair->Next;
    else
        hit.before->Next = hit.pair->Next;
    delete hit.pair;
    project_.history.Record(PairDeleted(hit.position - 1, removed));
    redrawBoth();
}

void PairEditor::Move(View view, int X, int Y) {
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
        default:
            break;
    }
}

void PairEditor::Release(View view, MouseButton button) {
    if (view == View::End && button != MouseButton::Left) return;
    if (project_.Mode == emStretch)
        endNewPair(view);
    else if (project_.Mode == emMoveP || project_.Mode == emMoveQ)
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
        RadaVektoru* pair = PushPair(project_.Pairs, *project_.NewStartVec, *project_.NewEndVec);
        const PairParameters params = host_.NewPairParameters();
        pair->ParamA = params.A;
        pair->ParamB = params.B;
        pair->ParamP = params.P;
        project_.history.Record(PairAdded(project_));
    }
    redrawBoth();
    // Freed either way: a new pair holds copies.
    project_.FreePendingPair();
}

void PairEditor::endMove(View view) {
    project_.Mode = emEdit;
    host_.SetStatusText(status::kEditIdle);
    (view == View::Start ? project_.NewStartVec : project_.NewEndVec)->UpdateGeometry();
    if (movedFrom_) {
        // One drag is one step; a press and release without a move is none.
        const vektor& now = view == View::Start ? *project_.NewStartVec : *project_.NewEndVec;
        const vektor& was = view == View::Start ? movedFrom_->start : movedFrom_->end;
        if (!sameBits(now.P, was.P) || !sameBits(now.Q, was.Q)) {
            RadaVektoru* pair = project_.Pairs;
            for (int i = 0; i < movedFrom_->index && pair != nullptr; ++i) pair = pair->Next;
            if (pair != nullptr) {
                PairValues before = PairValues::Of(*pair);
                before.start = movedFrom_->start;
                before.end = movedFrom_->end;
                project_.history.Record(PairChanged(edit_names::kMove, movedFrom_->index, before));
            }
        }
    }
    movedFrom_.reset();
    redrawBoth();
}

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
            if (movedFrom_) {
                *project_.NewStartVec = movedFrom_->start;
                *project_.NewEndVec = movedFrom_->end;
                movedFrom_.reset();
            }
            project_.Mode = emEdit;
            break;
        default:
            return;
    }
    redrawBoth();
}

void PairEditor::ChooseTool(Tool tool, bool fromToolBar) {
    if (project_.Mode == emNoImage) return;
    Cancel();
    project_.Mode = IdleMode(tool);
    if (fromToolBar) host_.SetStatusText(ToolBarStatusText(tool));
}

void PairEditor::Activate() {
    if (project_.Mode == emNoImage) return;
    Cancel();
    project_.Mode = host_.ToolMode();
}

}  // namespace zeltra
