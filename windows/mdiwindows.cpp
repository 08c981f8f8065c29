/*
 * Arranges the MDI area's project windows and lists them in the window menu, reading the area's
 * window list afresh on each call and keeping no state.
 */
#include "windows/mdiwindows.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace zeltra {

void TileStacked(QMdiArea& area) {
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : area.subWindowList())
        if (!w->isMinimized() && w->isVisible()) shown.append(w);
    // Also keeps the division below from dividing by zero.
    if (shown.isEmpty()) return;
    const QRect room = area.viewport()->rect();
    const int h = room.height() / static_cast<int>(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        QMdiSubWindow* w = shown[i];
        if (w->isMaximized()) w->showNormal();
        // The last window takes the rounding rest: three in a height of 500 get 166, 166 and 168.
        w->setGeometry(0, i * h, room.width(), i + 1 == shown.size() ? room.height() - i * h : h);
    }
}

void ArrangeMinimized(QMdiArea& area) {
    const QRect room = area.viewport()->rect();
    int x = 0;
    int y = room.bottom() + 1;
    for (QMdiSubWindow* w : area.subWindowList()) {
        if (!w->isMinimized()) continue;
        // In a width of 500, windows 190 wide stand at 0 and 190; the third would end at 570 and
        // starts a row above. With x at 0 even a too wide window stays.
        if (x > 0 && x + w->width() > room.width()) {
            x = 0;
            y -= w->height();
        }
        w->move(x, y - w->height());
        x += w->width();
    }
}

void MinimizeAll(QMdiArea& area) {
    const QList<QMdiSubWindow*> windows = area.subWindowList();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->showMinimized();
}

void FillWindowMenu(QMenu& menu, QMdiArea& area, const QList<QAction*>& commands) {
    // Deletes the old window items, which the menu owns; the commands survive if they belong to
    // another parent.
    menu.clear();
    menu.addActions(commands);
    const QList<QMdiSubWindow*> windows = area.subWindowList();
    if (!windows.isEmpty()) menu.addSeparator();
    for (QMdiSubWindow* w : windows) {
        QAction* a = menu.addAction(w->windowTitle());
        a->setCheckable(true);
        a->setChecked(w == area.currentSubWindow());
        QObject::connect(a, &QAction::triggered, &area, [&area, w] {
            // The window may have closed since the menu was filled, so the pointer is looked up
            // before it is used.
            if (area.subWindowList().contains(w)) {
                if (w->isMinimized()) w->showNormal();
                area.setActiveSubWindow(w);
            }
        });
    }
}

}  // namespace zeltra
