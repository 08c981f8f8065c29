#pragma once
// The main window's controls: its layout (tool panel, MDI area, progress
// row, status bar), its actions with their names, texts and keys, its
// menus and its tool bar. Made here in their places and states; what they
// do is connected by the main window.

#include <QList>

class QAction;
class QLabel;
class QMainWindow;
class QMdiArea;
class QMenu;
class QProgressBar;
class QToolButton;
class QWidget;

namespace zeltra {

struct MainControls {
    QMdiArea* MdiArea = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QToolButton* OpenBtn = nullptr;
    QToolButton* SaveBtn = nullptr;
    QToolButton* SipkyButton = nullptr;
    QToolButton* UpravaButton = nullptr;
    QToolButton* CutBtn = nullptr;
    QToolButton* VykresliButton = nullptr;
    QToolButton* ParametryButton = nullptr;
    QToolButton* WarpButton = nullptr;
    QToolButton* MorphButton = nullptr;
    QToolButton* ExitBtn = nullptr;
    // Beside the progress bar, shown only while a run is going on; Escape
    // does the same.
    QToolButton* CancelRunBtn = nullptr;
    QAction* CancelRunItem = nullptr;

    QAction* FileNewItem = nullptr;
    QAction* FileCloseItem = nullptr;
    QAction* FileSaveAsItem = nullptr;
    QAction* NacteniVektoru = nullptr;
    QAction* UlozeniVektoru = nullptr;
    QAction* NacPocObr = nullptr;
    QAction* NacKonObr = nullptr;
    QAction* FileExitItem = nullptr;
    QAction* OpenProjectItem = nullptr;  // "Otevřít projekt…"
    QAction* SaveProjectItem = nullptr;  // "Uložit projekt…"
    QMenu* RecentProjectsMenu = nullptr;
    QAction* UndoItem = nullptr;  // "Zpět: <what>", enabled when the active window has it
    QAction* RedoItem = nullptr;  // "Znovu: <what>"
    QAction* Zadavani = nullptr;
    QAction* Uprava = nullptr;
    QAction* CutItem = nullptr;
    QAction* ZmBarNak = nullptr;
    QAction* Aktivnch1 = nullptr;
    QAction* ZmenaParam = nullptr;
    QAction* FacePairsItem = nullptr;
    QAction* FaceFitItem = nullptr;
    QAction* PrumerOken = nullptr;  // "Průměr oken…": the windows' start pictures averaged
    QAction* WindowCascadeItem = nullptr;
    QAction* WindowTileItem = nullptr;
    QAction* WindowArrangeItem = nullptr;
    QAction* WindowMinimizeItem = nullptr;
    QAction* HelpAboutItem = nullptr;
    // Zoom of the active project window's views, and the pair numbers.
    QAction* ZoomInItem = nullptr;
    QAction* ZoomOutItem = nullptr;
    QAction* ZoomActualItem = nullptr;
    QAction* ZoomFitItem = nullptr;
    QAction* CislaParu = nullptr;
    // The selected pairs' line of the view last pointed at, given to the
    // other view.
    QAction* KopirovatCaru = nullptr;
    // Scrolls the active window to the picked (or first selected) pair.
    QAction* UkazatPar = nullptr;
    // Checked (the default): the active window's views scroll together;
    // unchecked, each on its own. Per project window.
    QAction* PropojitPosun = nullptr;
    // After a warp, the end view shows the end picture as it was loaded.
    QAction* PuvodniKonec = nullptr;
    // F1: the help window; a key of the frame, the menu bar keeps "&O aplikaci".
    QAction* HelpItem = nullptr;
    QMenu* ViewMenu = nullptr;
    // The selected pair's A, B and P, a permanent field of the status bar.
    QLabel* PairInfo = nullptr;
    // How many of the active window's pairs point opposite ways (empty when
    // none do); the numbers in its tool tip.
    QLabel* OppositeInfo = nullptr;
    // The active window's zoom as a percentage, a permanent field too.
    QLabel* ZoomInfo = nullptr;
    // The project window's menus, shown while one is active, and their items.
    QMenu* Rotate = nullptr;
    QMenu* Flip = nullptr;
    QMenu* Spust = nullptr;
    QAction* RotacePo90 = nullptr;
    QAction* RotaceProti90 = nullptr;
    QAction* Horizontally = nullptr;
    QAction* Vertically = nullptr;
    QAction* Warping = nullptr;
    QAction* Morphing = nullptr;
    QAction* NahledMorphingu = nullptr;
    QAction* Sekvence = nullptr;
    // "Kontrola párů…": the active window's pairs measured as the batch
    // tool's check measures them.
    QAction* KontrolaParu = nullptr;
    QMenu* WindowMenu = nullptr;

protected:
    // The central widget, the status bar (with `statusText`, the program's
    // own text) and the tool panel, which is returned.
    QWidget* CreateFrameLayout(QMainWindow* frame, QLabel*& statusText);
    // Every action of the frame (owned by `frame`), unconnected.
    void CreateActions(QMainWindow* frame);
    void CreateToolBar(QWidget* panel);
    // The menu bar; the window menu is filled by the frame as it opens.
    void CreateMenus(QMainWindow* frame);
    // The items that need a project window, and those that change its
    // project (refused during its run).
    QList<QAction*> NeedWindow() const;
    QList<QAction*> ChangeProject() const;
};

}  // namespace zeltra
