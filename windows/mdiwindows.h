#pragma once
// The window menu's arrangements of the project windows in the MDI area,
// and the menu's list of them.

#include <QList>

class QAction;
class QMdiArea;
class QMenu;

namespace zeltra {

// Stacked one above the other, each as wide as the area.
void TileStacked(QMdiArea& area);
// The minimised windows lined up along the bottom edge, left to right.
void ArrangeMinimized(QMdiArea& area);
// Every window minimised, the newest first.
void MinimizeAll(QMdiArea& area);
// The menu: the `commands`, then one checkable item per window that brings
// it to the front (the active one checked).
void FillWindowMenu(QMenu& menu, QMdiArea& area, const QList<QAction*>& commands);

}  // namespace zeltra
