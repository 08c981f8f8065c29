/*
 * Turns keys, Ctrl presses and commands into changes of the pair selection and of the selected
 * pairs. The selection itself lives in the editor; most methods ask it for positions in the
 * project's pair list and hand those to the editing functions. SelectionChanged and ProjectChanged
 * tell listeners what to refresh, the latter only when the project really changed. Arrow steps run
 * on as one burst in nudger_, so other actions call EndBurst before they act.
 */
#include "windows/selectionactions.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "editing/selectioncommands.h"

namespace zeltra {

SelectionActions::SelectionActions(Project& project, PairEditor& editor, QObject* parent)
    : QObject(parent), project_(project), editor_(editor) {}

// Returns whether the key was used up. Ctrl+A, Delete and the arrows count as used even when they
// changed nothing.
bool SelectionActions::HandleKey(const QKeyEvent& event) {
    // Other modifiers are masked out, such as the keypad flag that Qt sets on arrow keys on some
    // platforms; with it the comparisons below would fail.
    const Qt::KeyboardModifiers mods =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event.key();
    if (key == Qt::Key_A && mods == Qt::ControlModifier) {
        EndBurst();
        SelectAll();
        return true;
    }
    if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
        EndBurst();
        DeleteSelected();
        return true;
    }
    if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
        const int step = mods == Qt::ShiftModifier ? 10 : 1;
        int dx = 0, dy = 0;
        switch (key) {
            case Qt::Key_Left:
                dx = -step;
                break;
            case Qt::Key_Right:
                dx = step;
                break;
            case Qt::Key_Up:
                dy = -step;
                break;
            case Qt::Key_Down:
                dy = step;
                break;
            default:
                break;
        }
        // No EndBurst here, so that repeated arrows stay in one burst. Shift+Left arrives as dx =
        // -10, dy = 0.
        if (dx != 0 || dy != 0) {
            Nudge(dx, dy);
            return true;
        }
    }
    // Modifier keys alone (Shift held for a bigger step) keep the burst.
    if (key != Qt::Key_Shift && key != Qt::Key_Control) EndBurst();
    return false;
}

// A left press with Ctrl is taken even where it toggles no pair, so the caller does not treat it
// as an ordinary press. Any press ends the burst.
bool SelectionActions::CtrlPress(View view, bool left, double X, double Y) {
    EndBurst();
    if (!left || !(QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) return false;
    if (editor_.ToggleSelectionAt(view, X, Y)) emit SelectionChanged();
    return true;
}

// The picked pair goes before the selection. Positions count from 0, so position 2 follows Next
// twice; they must be walked on the same list they were asked for, here ListedPairs() and not
// Pairs.
const RadaVektoru* SelectionActions::PairToShow() const {
    if (const RadaVektoru* picked = editor_.Selected()) return picked;
    const std::vector<int> selected = editor_.Selection().Positions(project_.ListedPairs());
    if (selected.empty()) return nullptr;
    const RadaVektoru* r = project_.ListedPairs();
    for (int i = 0; i < selected.front(); ++i) r = r->Next;
    return r;
}

void SelectionActions::SelectAll() {
    editor_.Selection().SelectAll(project_.Pairs);
    emit SelectionChanged();
}

bool SelectionActions::Clear() {
    if (SelectedCount() == 0) return false;
    editor_.Selection().Clear();
    emit SelectionChanged();
    return true;
}

// Reporting 0 in the emPairParams mode also makes Clear, DeleteSelected and SetSelectionParameters
// do nothing there.
int SelectionActions::SelectedCount() const {
    if (project_.Mode == emPairParams) return 0;
    return editor_.Selection().Count(project_.Pairs);
}

// The selected pairs or, with none selected, the picked one alone: if that is the third in the
// list, the result is {2}. Empty when there is neither.
std::vector<int> SelectionActions::targets() const {
    std::vector<int> positions = editor_.Selection().Positions(project_.Pairs);
    if (!positions.empty()) return positions;
    int i = 0;
    for (const RadaVektoru* r = project_.Pairs; r != nullptr; r = r->Next, ++i)
        if (r == editor_.Selected()) return {i};
    return {};
}

bool SelectionActions::DeleteSelected() {
    if (editor_.Dragging() || SelectedCount() == 0) return false;
    // The positions are read before the selection is cleared, while it still names the pairs to
    // delete.
    const bool deleted = DeletePairs(project_, editor_.Selection().Positions(project_.Pairs));
    editor_.Selection().Clear();
    emit SelectionChanged();
    if (deleted) emit ProjectChanged();
    return deleted;
}

bool SelectionActions::Nudge(int dx, int dy) {
    // The editor decides what an arrow moves; with no target the project stays untouched.
    const std::optional<NudgeTarget> target = editor_.NudgeTargetNow();
    if (!target) return false;
    const bool moved = nudger_.Nudge(project_, *target, dx, dy);
    if (moved) emit ProjectChanged();
    return moved;
}

bool SelectionActions::CopyLine(View from) {
    if (editor_.Dragging() || project_.Mode == emPairParams) return false;
    // Comes after the refusals, so a refused copy leaves the burst open.
    EndBurst();
    const bool copied = CopyLinesToOtherView(project_, targets(), from);
    if (copied) emit ProjectChanged();
    return copied;
}

PartialParameters SelectionActions::SelectionParameters() const {
    return SharedParameters(project_, editor_.Selection().Positions(project_.Pairs));
}

bool SelectionActions::SetSelectionParameters(const PartialParameters& values) {
    if (SelectedCount() == 0) return false;
    EndBurst();
    const bool set =
        SetPairParameters(project_, editor_.Selection().Positions(project_.Pairs), values);
    if (set) emit ProjectChanged();
    return set;
}

}  // namespace zeltra
