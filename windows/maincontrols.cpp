/*
 * Builds the main window's widgets, actions, menus and tool bar and leaves pointers to them in the
 * struct's fields. CreateFrameLayout returns the panel that CreateToolBar puts its buttons on.
 * CreateActions has to run before CreateMenus, which hands the finished actions to the menus and
 * would pass null pointers otherwise. No signal is connected here, so the starting states
 * (checked, disabled, hidden) are set without a handler hearing of them, and whoever connects
 * later must begin from the same states.
 */
#include "windows/maincontrols.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "windows/facesuggester.h"
#include "windows/toolicons.h"

namespace zeltra {

// Stacks the panel, the MDI area and the progress row in one column. The panel and the row's
// widgets have fixed heights, so the MDI area, the one part added with a stretch, takes whatever
// height is left. Qt's parents own all the widgets; the fields are plain pointers that die with
// the frame.
QWidget* MainControls::CreateFrameLayout(QMainWindow* frame, QLabel*& statusText) {
    auto* central = new QWidget(frame);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* speedPanel = new QWidget(central);
    speedPanel->setObjectName("SpeedPanel");
    speedPanel->setFixedHeight(30);
    column->addWidget(speedPanel);
    MdiArea = new QMdiArea(central);
    MdiArea->setObjectName("MdiArea");
    // QMdiArea keeps its scroll bars off by default; with this policy a project window pushed past
    // the edge can still be scrolled to.
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(MdiArea, 1);
    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(0);
    ProgressBar = new QProgressBar(central);
    ProgressBar->setObjectName("ProgressBar");
    // Progress is set in whole percent; QProgressBar ignores a value outside this range.
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(20);
    progressRow->addWidget(ProgressBar, 1);
    CancelRunBtn = new QToolButton(central);
    CancelRunBtn->setObjectName("CancelRunBtn");
    CancelRunBtn->setText(QStringLiteral("Přerušit"));
    CancelRunBtn->setToolTip(QStringLiteral("Přerušit běh (Esc)"));
    CancelRunBtn->setFixedHeight(20);
    // A hidden widget takes no room in the layout, so the progress bar fills the row until the
    // button is shown. Both are 20 high, so showing it does not shift the MDI area.
    CancelRunBtn->setVisible(false);
    progressRow->addWidget(CancelRunBtn);
    column->addLayout(progressRow);
    frame->setCentralWidget(central);
    QStatusBar* status = frame->statusBar();
    status->setObjectName("StatusBar");
    status->setFixedHeight(20);
    status->setSizeGripEnabled(false);
    // The program's text lives in a label: hints (menu items, buttons) are
    // the status bar's passing messages, shown over it and gone again.
    statusText = new QLabel(status);
    statusText->setObjectName("StatusText");
    status->addWidget(statusText, 1);
    PairInfo = new QLabel(status);
    PairInfo->setObjectName("PairInfo");
    // Permanent widgets sit at the right end, in the order they are added, and unlike the text
    // label they are not covered by a passing message.
    status->addPermanentWidget(PairInfo);
    OppositeInfo = new QLabel(status);
    OppositeInfo->setObjectName("OppositeInfo");
    status->addPermanentWidget(OppositeInfo);
    ZoomInfo = new QLabel(status);
    ZoomInfo->setObjectName("ZoomInfo");
    ZoomInfo->setToolTip(QStringLiteral("Zvětšení"));
    status->addPermanentWidget(ZoomInfo);
    return speedPanel;
}

// Each action gets the frame as its parent, so it outlives any menu it is put in. A shortcut works
// only once its action belongs to a widget: most get there through CreateMenus, the others are
// added to the frame below.
void MainControls::CreateActions(QMainWindow* frame) {
    // The "&" in a text marks the menu's access key. Without `keys` the action simply has no
    // shortcut; several keys all trigger the same action.
    auto make = [frame](const char* name, const QString& text, QList<QKeySequence> keys = {}) {
        auto* a = new QAction(text, frame);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) a->setShortcuts(keys);
        return a;
    };
    FileNewItem = make("FileNewItem", "&Nový", {QKeySequence("Ctrl+N")});
    FileCloseItem = make("FileCloseItem", "&Zavřít", {QKeySequence("Ctrl+Z")});
    FileSaveAsItem = make("FileSaveAsItem", "&Uložit");
    NacteniVektoru = make("NacteniVektoru", "N&ačtení vektorů");
    UlozeniVektoru = make("UlozeniVektoru", "&Uložení vektorů");
    NacPocObr = make("NacPocObr", "Načtení &počátečního obrázku", {QKeySequence("Ctrl+P")});
    NacKonObr = make("NacKonObr", "Načtení &koncového obrázku", {QKeySequence("Ctrl+K")});
    FileExitItem = make("FileExitItem", "&Konec", {QKeySequence("Ctrl+X")});
    FileExitItem->setStatusTip(QStringLiteral("Exit the application"));
    // Ctrl+Z closes a window and Ctrl+X ends the program here, so undo and
    // redo take keys that nothing else uses.
    OpenProjectItem = make("OpenProjectItem", "Otevřít projekt…");
    SaveProjectItem = make("SaveProjectItem", "Uložit projekt…");
    UndoItem =
        make("UndoItem", "Zpět", {QKeySequence("Alt+Backspace"), QKeySequence("Ctrl+Shift+Z")});
    RedoItem = make("RedoItem", "Znovu", {QKeySequence("Ctrl+Y")});
    Zadavani = make("Zadavani", "Zadávání");
    Uprava = make("Uprava", "Úprava");
    CutItem = make("CutItem", "Mazání");
    // No action group joins these three, so checking one leaves the others as they are; code that
    // switches the tool has to uncheck them itself.
    for (QAction* a : {Zadavani, Uprava, CutItem}) a->setCheckable(true);
    // Keys of our own for the tools, clear of Ctrl+N/Z/P/K/X and of "z".
    Zadavani->setShortcut(QKeySequence(Qt::Key_F2));
    Uprava->setShortcut(QKeySequence(Qt::Key_F3));
    CutItem->setShortcut(QKeySequence(Qt::Key_F4));
    // The same tool starts checked as in CreateToolBar (SipkyButton); change both together, or the
    // menu and the tool bar begin in disagreement.
    Zadavani->setChecked(true);
    ZmBarNak = make("ZmBarNak", "Nakreslených");
    Aktivnch1 = make("Aktivnch1", "Aktivních");
    ZmenaParam = make("ZmenaParam", "Změna parametrů");
    FacePairsItem = make("FacePairsItem", "Navrhnout páry z obličejů");
    FaceFitItem = make("FaceFitItem", "Zarovnat koncový obrázek podle obličejů");
    WindowCascadeItem = make("WindowCascadeItem", "&Kaskáda");
    WindowTileItem = make("WindowTileItem", "&Dlaždice");
    WindowArrangeItem = make("WindowArrangeItem", "&Uspořádej ikony");
    WindowMinimizeItem = make("WindowMinimizeItem", "&Minimalizuj vše");
    HelpAboutItem = make("HelpAboutItem", "&O aplikaci");
    CancelRunItem = make("CancelRunItem", "Přerušit", {QKeySequence(Qt::Key_Escape)});
    // A disabled action does not take its shortcut, so Escape stays free for other widgets until
    // this is enabled for a run.
    CancelRunItem->setEnabled(false);
    // It stands in no menu, so without this line Escape would never reach it.
    frame->addAction(CancelRunItem);

    // Reachable while the menu bar hides nothing: the zoom keys work always.
    ZoomInItem =
        make("ZoomInItem", QStringLiteral("&Přiblížit"),
             {QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
    ZoomOutItem =
        make("ZoomOutItem", QStringLiteral("&Oddálit"), {QKeySequence(QStringLiteral("Ctrl+-"))});
    ZoomActualItem = make("ZoomActualItem", QStringLiteral("&Skutečná velikost"),
                          {QKeySequence(QStringLiteral("Ctrl+0"))});
    ZoomFitItem = make("ZoomFitItem", QStringLiteral("Přizpůsobit &oknu"),
                       {QKeySequence(QStringLiteral("Ctrl+9"))});
    frame->addActions({ZoomInItem, ZoomOutItem, ZoomActualItem, ZoomFitItem});
    CislaParu = make("CislaParu", QStringLiteral("Čísla párů"));
    CislaParu->setCheckable(true);
    CislaParu->setChecked(true);
    KopirovatCaru = make("KopirovatCaru", QStringLiteral("Kopírovat čáru do druhého obrázku"));
    UkazatPar = make("UkazatPar", QStringLiteral("Ukázat pár"));
    PropojitPosun = make("PropojitPosun", QStringLiteral("Propojit posun"));
    PropojitPosun->setCheckable(true);
    // Checked from the start, so the views' own starting state must be linked scrolling as well.
    PropojitPosun->setChecked(true);
    PuvodniKonec = make("PuvodniKonec", QStringLiteral("Ukázat původní koncový obrázek"));
    PuvodniKonec->setCheckable(true);
    // Stays disabled until there is an original end picture to go back to.
    PuvodniKonec->setEnabled(false);
    HelpItem = make("HelpItem", QStringLiteral("Nápověda"), {QKeySequence(Qt::Key_F1)});
    frame->addAction(HelpItem);
}

// Places the buttons at fixed spots on the panel, with no layout, so they do not move when the
// window is resized. Each table row carries the address of a field, which the loop fills; code
// that uses the buttons by field has to come after the loop.
void MainControls::CreateToolBar(QWidget* panel) {
    struct Button {
        QToolButton** field;
        const char* name;
        int x;
        const char* hint;  // tooltip | long hint (always empty on the tool bar)
    };
    const Button buttons[] = {
        {&OpenBtn, "OpenBtn", 7, "Nový projekt|"},
        {&SaveBtn, "SaveBtn", 31, "Uložit|"},
        {&SipkyButton, "SipkyButton", 80, "Zadávání vektorů|"},
        {&UpravaButton, "UpravaButton", 105, "Úprava vektorů|"},
        {&CutBtn, "CutBtn", 130, "Mazání vektorů|"},
        {&VykresliButton, "VykresliButton", 172, "Zobrazení vektorů|"},
        {&ParametryButton, "ParametryButton", 198, "Změna parametrů|"},
        {&WarpButton, "WarpButton", 250, "Spusť warpovaní|"},
        {&MorphButton, "MorphButton", 276, "Spusť morphování|"},
        {&ExitBtn, "ExitBtn", 360, "Konec|"},
    };
    for (const Button& b : buttons) {
        auto* t = new QToolButton(panel);
        t->setObjectName(QString::fromLatin1(b.name));
        // Top 2 plus height 25 ends at 27, inside the panel's fixed height of 30. A larger button
        // needs a higher panel too.
        t->setGeometry(b.x, 2, 25, 25);
        t->setAutoRaise(true);
        // The name serves twice, as object name and as the key for the icon, so renaming a button
        // also changes what ToolIcon is asked for.
        t->setIcon(ToolIcon(QString::fromLatin1(b.name)));
        t->setIconSize(QSize(19, 19));
        const QString hint = QString::fromUtf8(b.hint);
        t->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        // The text after the first "|" goes here: "Uložit|" gives the tool tip "Uložit" and an
        // empty status tip.
        t->setStatusTip(hint.section(QLatin1Char('|'), 1));
        *b.field = t;
    }
    // The three tools are one radio group: one is always down, pressing the
    // one that is down keeps it down and still runs its command.
    auto* tools = new QButtonGroup(panel->window());
    tools->setExclusive(true);
    for (QToolButton* t : {SipkyButton, UpravaButton, CutBtn}) {
        t->setCheckable(true);
        tools->addButton(t);
    }
    // An exclusive group starts with no button down; from this call on, one of the three is always
    // checked.
    SipkyButton->setChecked(true);
    // A toggle of its own outside the group, so changing the tool leaves it alone. It starts down.
    VykresliButton->setCheckable(true);
    VykresliButton->setChecked(true);
}

// Fills the menu bar from left to right in the order of the calls. Actions from CreateActions are
// only shown here and stay the frame's, while those made by childItem belong to their menu.
void MainControls::CreateMenus(QMainWindow* frame) {
    QMenuBar* bar = frame->menuBar();
    bar->setObjectName("MainMenu1");
    QMenu* file = bar->addMenu(QStringLiteral("&Soubor"));
    file->setObjectName("File1");
    file->addActions({FileNewItem, FileCloseItem, FileSaveAsItem, NacteniVektoru, UlozeniVektoru});
    file->addSeparator()->setObjectName("N3");
    file->addActions({OpenProjectItem, SaveProjectItem});
    // Left empty here; its entries have to be added by other code.
    RecentProjectsMenu = file->addMenu(QStringLiteral("Poslední projekty"));
    RecentProjectsMenu->setObjectName("RecentProjects");
    file->addSeparator()->setObjectName("N4");
    file->addActions({UndoItem, RedoItem});
    file->addSeparator()->setObjectName("N2");
    file->addActions({NacPocObr, NacKonObr});
    file->addSeparator()->setObjectName("N1");
    file->addAction(FileExitItem);

    QMenu* edit = bar->addMenu(QStringLiteral("&Vektory"));
    edit->setObjectName("Edit1");
    edit->addActions({Zadavani, Uprava, CutItem});
    QMenu* colours = edit->addMenu(QStringLiteral("Změna barvy"));
    colours->setObjectName("Zmnabarvy1");
    colours->addActions({ZmBarNak, Aktivnch1});
    edit->addAction(ZmenaParam);
    edit->addActions({FacePairsItem, FaceFitItem});
    // Without the face library both items stay visible but disabled, and the status tip says why.
    if (!FaceSuggester::Available())
        for (QAction* item : {FacePairsItem, FaceFitItem}) {
            item->setEnabled(false);
            item->setStatusTip(
                QStringLiteral("Program byl sestaven bez knihovny dlib: obličeje hledat neumí."));
        }
    edit->addAction(KopirovatCaru);
    // The zoom's submenu goes here, so that the menu bar stays as it is.
    ViewMenu = edit->addMenu(QStringLiteral("&Zobrazení"));
    ViewMenu->setObjectName("ViewMenu");
    ViewMenu->addActions({ZoomInItem, ZoomOutItem, ZoomActualItem, ZoomFitItem, UkazatPar,
                          PropojitPosun, PuvodniKonec});
    edit->addAction(CislaParu);

    // The project window's own menus join the bar here while one is active.
    auto childItem = [](QMenu* menu, const char* name, const QString& text) {
        // The new action's parent is the menu, so it goes when the menu is deleted.
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Rotate = bar->addMenu(QStringLiteral("&Rotace"));
    Rotate->setObjectName("Rotate");
    RotacePo90 = childItem(Rotate, "RotacePo90", "90° &Po směru hodinových ručiček");
    RotaceProti90 = childItem(Rotate, "RotaceProti90", "90° Proti směru hodinových ručiček");
    Flip = bar->addMenu(QStringLiteral("&Převrátit"));
    Flip->setObjectName("Flip");
    Horizontally = childItem(Flip, "Horizontally", "&Horizontálně");
    Vertically = childItem(Flip, "Vertically", "&Vertikálně");
    Spust = bar->addMenu(QStringLiteral("Sp&usť"));
    Spust->setObjectName("Spust");
    Warping = childItem(Spust, "Warping", "&Warping");
    Morphing = childItem(Spust, "Morphing", "&Morphing");
    NahledMorphingu = childItem(Spust, "NahledMorphingu", "&Náhled morphingu");
    Sekvence = childItem(Spust, "Sekvence", "&Sekvence…");
    PrumerOken = childItem(Spust, "PrumerOken", "&Průměr oken…");
    KontrolaParu = childItem(Spust, "KontrolaParu", "&Kontrola párů…");

    WindowMenu = bar->addMenu(QStringLiteral("&Okna"));
    // The four window arrangement actions are not added here; they get into this menu as the
    // `commands` of FillWindowMenu, which clears it first.
    WindowMenu->setObjectName("Window1");
    // An action put straight on the bar, without a menu: one click triggers it.
    bar->addAction(HelpAboutItem);
}

// FacePairsItem, FaceFitItem, PuvodniKonec and CancelRunItem are left out, although they act on a
// project or a run: their enabling has further conditions, and switching this whole list on must
// not override them.
QList<QAction*> MainControls::NeedWindow() const {
    return {FileCloseItem,     FileSaveAsItem,     NacteniVektoru,    UlozeniVektoru,
            NacPocObr,         NacKonObr,          WindowCascadeItem, WindowTileItem,
            WindowArrangeItem, WindowMinimizeItem, SaveProjectItem,   ZoomInItem,
            ZoomOutItem,       ZoomActualItem,     ZoomFitItem,       KopirovatCaru,
            UkazatPar,         PropojitPosun};
}

// Each of these is in NeedWindow too, so enabling them again after a run must also check that a
// window is still open.
QList<QAction*> MainControls::ChangeProject() const {
    return {FileSaveAsItem, NacteniVektoru, UlozeniVektoru, NacPocObr, NacKonObr};
}

}  // namespace zeltra
