#pragma once
// The commands over the selected pairs of a project window: select all,
// clear, delete, nudge with the arrow keys, copy a line to the other view,
// and the parameters of the selection. Each change goes through the
// project's history as one step; the window redraws on ProjectChanged.

#include <QObject>

#include "editing/editorhost.h"
#include "editing/paireditor.h"
#include "editing/selectioncommands.h"
#include "model/project.h"

class QKeyEvent;

namespace zeltra {

class SelectionActions : public QObject {
    Q_OBJECT
public:
    // Both must outlive this part.
    SelectionActions(Project& project, PairEditor& editor, QObject* parent = nullptr);

    // Ctrl+A, Delete and the arrows (Shift: ten pixels); whether the key was
    // one of them. Arrows on the same target are one step however slowly
    // they come; any other key ends a burst of them.
    bool HandleKey(const QKeyEvent& event);

    void SelectAll();
    // Whether anything was selected.
    bool Clear();
    // The selected pairs go, as one step; nothing selected: nothing.
    bool DeleteSelected();
    // The selection's lines on the view the pointer was on last, or the
    // picked end point or line, by (dx, dy) image pixels.
    bool Nudge(int dx, int dy);
    void EndBurst() { nudger_.EndBurst(); }
    // The selected pairs' (or else the picked pair's) line on the other view
    // becomes their line on `from`.
    bool CopyLine(View from);

    // A press on a view: with Ctrl held a left press toggles the pair under
    // it in the selection and never starts a drag; whether it was one. Any
    // press ends a burst of arrows.
    // (x, y): the unrounded picture position, as for PairEditor::PressAt.
    bool CtrlPress(View view, bool left, double x, double y);
    // The picked pair, else the first selected one, else null.
    const RadaVektoru* PairToShow() const;

    int SelectedCount() const;
    // The A, B and P the selected pairs share (missing where they differ).
    PartialParameters SelectionParameters() const;
    // Gives every selected pair the values present, as one step; the others
    // stay each pair's own.
    bool SetSelectionParameters(const PartialParameters& values);

signals:
    // The pairs changed: the views must be drawn again.
    void ProjectChanged();
    // The selection changed (the overlay shows it).
    void SelectionChanged();

private:
    // The selection's positions, or else the picked pair's.
    std::vector<int> targets() const;

    Project& project_;
    PairEditor& editor_;
    Nudger nudger_;
};

}  // namespace zeltra
