/*
 * Builds the main window around an MDI area and routes its commands: a menu item or button looks
 * up the project window in front with ActiveChild and calls it, and the project windows in turn
 * ask this frame for tool, colours, parameters and dialogs. What is enabled is worked out afresh
 * by UpdateMenuItems when a window is activated or destroyed and when a run starts or ends. The
 * tool bar's buttons hold the chosen tool and the show-vectors state; the menu items mirror the
 * tool. Opening a project reads its file first, then makes a window and fills it.
 */
#include "windows/tmainform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/projectfile.h"
#include "model/vectorfile.h"
#include "windows/commandguard.h"
#include "windows/localpath.h"
#include "windows/morphoutputs.h"
#include "windows/numbertext.h"
#include "windows/picturefilters.h"
#include "windows/recentprojects.h"
#include "windows/tabout.h"
#include "windows/tmdichild.h"
#include "windows/toolicons.h"
#include "windows/tparamdialog.h"
#include "windows/tpocsnimdlg.h"

using namespace zeltra;

TMainForm* MainForm = nullptr;

namespace {

// The stored colours keep red in the lowest byte and blue in the third: 0x0080FF gives red 255,
// green 128, blue 0. toBgr below is the reverse.
QColor fromBgr(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    MainForm = this;
    setWindowTitle(QStringLiteral("Zeltra"));
    setWindowIcon(ToolIcon(QStringLiteral("MorphButton")));
    resize(435, 300);

    OpenDialog.kind = FileDialog::Open;
    // Every picture Zeltra reads is offered first; plain BMP files as well.
    OpenDialog.filters = {AllPicturesFilter(), QStringLiteral("Bitmap files (*.bmp)")};
    SaveDialog.kind = FileDialog::Save;
    SaveDialog.filters = {QStringLiteral("Bitmap files (*.bmp)")};
    SaveDialog.defaultSuffix = QStringLiteral("bmp");
    SaveDialogVek.kind = FileDialog::Save;
    SaveDialogVek.filters = {QStringLiteral("Vektory (*.vek)")};
    SaveDialogVek.defaultSuffix = QStringLiteral("vek");
    OpenVekDlg.kind = FileDialog::Open;
    OpenVekDlg.filters = {QStringLiteral("Soubor vektorů (*.vek)")};
    OpenProjectDlg.kind = FileDialog::Open;
    OpenProjectDlg.filters = {QStringLiteral("Projekty Zeltra (*.zeltra)")};
    SaveProjectDlg.kind = FileDialog::Save;
    SaveProjectDlg.filters = OpenProjectDlg.filters;
    SaveProjectDlg.defaultSuffix = QStringLiteral("zeltra");

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* speedPanel = new QWidget(central);
    speedPanel->setObjectName("SpeedPanel");
    speedPanel->setFixedHeight(30);
    column->addWidget(speedPanel);
    MdiArea = new QMdiArea(central);
    MdiArea->setObjectName("MdiArea");
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(MdiArea, 1);
    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(0);
    ProgressBar = new QProgressBar(central);
    ProgressBar->setObjectName("ProgressBar");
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
    CancelRunBtn->setVisible(false);
    progressRow->addWidget(CancelRunBtn);
    column->addLayout(progressRow);
    setCentralWidget(central);
    statusBar()->setObjectName("StatusBar");
    statusBar()->setFixedHeight(20);
    statusBar()->setSizeGripEnabled(false);
    // The program's text lives in a label: hints (menu items, buttons) are
    // the status bar's passing messages, shown over it and gone again.
    statusText_ = new QLabel(statusBar());
    statusText_->setObjectName("StatusText");
    statusBar()->addWidget(statusText_, 1);
    PairInfo = new QLabel(statusBar());
    PairInfo->setObjectName("PairInfo");
    // A permanent widget stays visible while a passing hint covers the status text.
    statusBar()->addPermanentWidget(PairInfo);

    // The order matters: createActions connects CancelRunBtn, so that button exists by now, and
    // createMenus puts the finished actions into the menus and into the lists that UpdateMenuItems
    // walks.
    createActions();
    createViewActions();
    createToolBar(speedPanel);
    createMenus();

    About = new TAbout(this);
    ParamDialog = new TParamDialog(this, ParamA, ParamB, ParamP);
    PocSnimDlg = new TPocSnimDlg(this);

    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::onSubWindowActivated);
    // Last, because it touches the buttons, menus and PairInfo made above; with no project yet it
    // disables the commands that need one.
    UpdateMenuItems();
}

TMainForm::~TMainForm() {
    // Project windows go first, while the main window they reach is whole,
    // and without menu updates on a window that is being torn down.
    disconnect(MdiArea, nullptr, this, nullptr);
    // Closed windows awaiting their deferred delete are no longer listed but
    // still die with the area, after this object has stopped being a TMainForm.
    for (QMdiSubWindow* w : MdiArea->findChildren<QMdiSubWindow*>())
        disconnect(w, nullptr, this, nullptr);
    for (QMdiSubWindow* w : MdiArea->subWindowList()) delete w;
    // Cleared only while it still points here, so a main window made later keeps its own entry.
    if (MainForm == this) MainForm = nullptr;
}

QColor TMainForm::DrawnColorQ() const { return fromBgr(DrawnColor); }
QColor TMainForm::ActiveColorQ() const { return fromBgr(ActiveColor); }

void TMainForm::createActions() {
    // Makes one action owned by the main window; the handler is a member function, and an empty
    // key leaves the action without a shortcut.
    auto make = [this](const char* name, const QString& text, auto handler, QKeySequence key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    FileNewItem =
        make("FileNewItem", "&Nový", &TMainForm::FileNewItemClick, QKeySequence("Ctrl+N"));
    FileCloseItem =
        make("FileCloseItem", "&Zavřít", &TMainForm::FileCloseItemClick, QKeySequence("Ctrl+Z"));
    FileSaveAsItem = make("FileSaveAsItem", "&Uložit", &TMainForm::FileSaveAsItemClick);
    NacteniVektoru = make("NacteniVektoru", "N&ačtení vektorů", &TMainForm::NacteniVektoruClick);
    UlozeniVektoru = make("UlozeniVektoru", "&Uložení vektorů", &TMainForm::UlozeniVektoruClick);
    NacPocObr = make("NacPocObr", "Načtení &počátečního obrázku", &TMainForm::NacPocObrClick,
                     QKeySequence("Ctrl+P"));
    NacKonObr = make("NacKonObr", "Načtení &koncového obrázku", &TMainForm::NacKonObrClick,
                     QKeySequence("Ctrl+K"));
    FileExitItem =
        make("FileExitItem", "&Konec", &TMainForm::FileExitItemClick, QKeySequence("Ctrl+X"));
    FileExitItem->setStatusTip(QStringLiteral("Exit the application"));
    // Ctrl+Z closes a window and Ctrl+X ends the program here, so undo and
    // redo take keys that nothing else uses.
    OpenProjectItem = make("OpenProjectItem", "Otevřít projekt…", &TMainForm::OpenProjectItemClick);
    SaveProjectItem = make("SaveProjectItem", "Uložit projekt…", &TMainForm::SaveProjectItemClick);
    UndoItem = make("UndoItem", "Zpět", &TMainForm::UndoItemClick);
    UndoItem->setShortcuts({QKeySequence("Alt+Backspace"), QKeySequence("Ctrl+Shift+Z")});
    RedoItem = make("RedoItem", "Znovu", &TMainForm::RedoItemClick, QKeySequence("Ctrl+Y"));
    Zadavani = make("Zadavani", "Zadávání", &TMainForm::ZadavaniClick);
    Uprava = make("Uprava", "Úprava", &TMainForm::UpravaClick);
    CutItem = make("CutItem", "Mazání", &TMainForm::CutItemClick);
    // No action group ties these three together; selectTool keeps exactly one of them checked.
    for (QAction* a : {Zadavani, Uprava, CutItem}) a->setCheckable(true);
    // Keys of our own for the tools, clear of Ctrl+N/Z/P/K/X and of "z".
    Zadavani->setShortcut(QKeySequence(Qt::Key_F2));
    Uprava->setShortcut(QKeySequence(Qt::Key_F3));
    CutItem->setShortcut(QKeySequence(Qt::Key_F4));
    Zadavani->setChecked(true);
    ZmBarNak = make("ZmBarNak", "Nakreslených", &TMainForm::ZmBarNakClick);
    Aktivnch1 = make("Aktivnch1", "Aktivních", &TMainForm::Aktivnch1Click);
    ZmenaParam = make("ZmenaParam", "Změna parametrů", &TMainForm::ZmenaParamClick);
    WindowCascadeItem = make("WindowCascadeItem", "&Kaskáda", &TMainForm::WindowCascadeItemClick);
    WindowTileItem = make("WindowTileItem", "&Dlaždice", &TMainForm::WindowTileItemClick);
    WindowArrangeItem =
        make("WindowArrangeItem", "&Uspořádej ikony", &TMainForm::WindowArrangeItemClick);
    WindowMinimizeItem =
        make("WindowMinimizeItem", "&Minimalizuj vše", &TMainForm::WindowMinimizeItemClick);
    HelpAboutItem = make("HelpAboutItem", "&O aplikaci", &TMainForm::HelpAboutItemClick);
    CancelRunItem =
        make("CancelRunItem", "Přerušit", &TMainForm::CancelRunClick, QKeySequence(Qt::Key_Escape));
    CancelRunItem->setEnabled(false);
    // createMenus does not put this action into a menu, so the window itself takes it; otherwise
    // its Escape shortcut would have no widget to work from. While it is disabled the key is left
    // to the focused widget.
    addAction(CancelRunItem);
    connect(CancelRunBtn, &QToolButton::clicked, this, &TMainForm::CancelRunClick);
}

void TMainForm::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    QMenu* file = bar->addMenu(QStringLiteral("&Soubor"));
    file->setObjectName("File1");
    file->addActions({FileNewItem, FileCloseItem, FileSaveAsItem, NacteniVektoru, UlozeniVektoru});
    file->addSeparator()->setObjectName("N3");
    file->addActions({OpenProjectItem, SaveProjectItem});
    RecentProjectsMenu = file->addMenu(QStringLiteral("Poslední projekty"));
    RecentProjectsMenu->setObjectName("RecentProjects");
    connect(RecentProjectsMenu, &QMenu::aboutToShow, this, &TMainForm::updateRecentMenu);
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
    createViewMenu(edit);
    edit->addAction(CislaParu);

    // The project window's own menus join the bar here while one is active.
    auto childItem = [this](QMenu* menu, const char* name, const QString& text,
                            void (TMDIChild::*handler)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        // The window is looked up when the item is chosen, not when the menu is built, so one item
        // serves whichever project is in front and does nothing when there is none.
        connect(a, &QAction::triggered, this, [this, handler] {
            if (TMDIChild* c = ActiveChild()) (c->*handler)();
        });
    };
    Rotate = bar->addMenu(QStringLiteral("&Rotace"));
    Rotate->setObjectName("Rotate");
    childItem(Rotate, "RotacePo90", "90° &Po směru hodinových ručiček",
              &TMDIChild::RotacePo90Click);
    childItem(Rotate, "RotaceProti90", "90° Proti směru hodinových ručiček",
              &TMDIChild::RotaceProti90Click);
    Flip = bar->addMenu(QStringLiteral("&Převrátit"));
    Flip->setObjectName("Flip");
    childItem(Flip, "Horizontally", "&Horizontálně", &TMDIChild::HorizontallyClick);
    childItem(Flip, "Vertically", "&Vertikálně", &TMDIChild::VerticallyClick);
    Spust = bar->addMenu(QStringLiteral("Sp&usť"));
    Spust->setObjectName("Spust");
    childItem(Spust, "Warping", "&Warping", &TMDIChild::WarpingClick);
    childItem(Spust, "Morphing", "&Morphing", &TMDIChild::MorphingClick);
    childItem(Spust, "NahledMorphingu", "&Náhled morphingu", &TMDIChild::NahledMorphinguClick);

    windowMenu_ = bar->addMenu(QStringLiteral("&Okna"));
    windowMenu_->setObjectName("Window1");
    connect(windowMenu_, &QMenu::aboutToShow, this, &TMainForm::updateWindowMenu);
    updateWindowMenu();

    bar->addAction(HelpAboutItem);

    needWindow_ = {FileCloseItem,     FileSaveAsItem,     NacteniVektoru,    UlozeniVektoru,
                   NacPocObr,         NacKonObr,          WindowCascadeItem, WindowTileItem,
                   WindowArrangeItem, WindowMinimizeItem, SaveProjectItem,   ZoomInItem,
                   ZoomOutItem,       ZoomActualItem,     ZoomFitItem};
    // These are all in needWindow_ too. UpdateMenuItems sets that list first and this one after
    // it, so the stricter rule, no run in the active project, has the last word.
    changeProject_ = {FileSaveAsItem, NacteniVektoru, UlozeniVektoru, NacPocObr, NacKonObr};
}

void TMainForm::createToolBar(QWidget* panel) {
    // One row per button: field is the member that receives the new button, x its left edge.
    // Buttons are 25 wide, so the gaps group them: CutBtn ends at 155 and VykresliButton starts at
    // 172.
    struct Button {
        QToolButton** field;
        const char* name;
        int x;
        const char* hint;  // tooltip | long hint (always empty on the tool bar)
        void (TMainForm::*handler)();
    };
    const Button buttons[] = {
        {&OpenBtn, "OpenBtn", 7, "Nový projekt|", &TMainForm::FileNewItemClick},
        {&SaveBtn, "SaveBtn", 31, "Uložit|", &TMainForm::FileSaveItemClick},
        {&SipkyButton, "SipkyButton", 80, "Zadávání vektorů|", &TMainForm::SipkyButtonClick},
        {&UpravaButton, "UpravaButton", 105, "Úprava vektorů|", &TMainForm::UpravaButtonClick},
        {&CutBtn, "CutBtn", 130, "Mazání vektorů|", &TMainForm::CutBtnClick},
        {&VykresliButton, "VykresliButton", 172, "Zobrazení vektorů|",
         &TMainForm::VykresliButtonClick},
        {&ParametryButton, "ParametryButton", 198, "Změna parametrů|",
         &TMainForm::ParametryButtonClick},
        {&WarpButton, "WarpButton", 250, "Spusť warpovaní|", &TMainForm::WarpButtonClick},
        {&MorphButton, "MorphButton", 276, "Spusť morphování|", &TMainForm::MorphButtonClick},
        {&ExitBtn, "ExitBtn", 360, "Konec|", &TMainForm::FileExitItemClick},
    };
    for (const Button& b : buttons) {
        auto* t = new QToolButton(panel);
        t->setObjectName(QString::fromLatin1(b.name));
        t->setGeometry(b.x, 2, 25, 25);
        t->setAutoRaise(true);
        t->setIcon(ToolIcon(QString::fromLatin1(b.name)));
        t->setIconSize(QSize(19, 19));
        const QString hint = QString::fromUtf8(b.hint);
        // Split at the bar: "Nový projekt|" gives the tooltip "Nový projekt" and an empty status
        // tip.
        t->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        t->setStatusTip(hint.section(QLatin1Char('|'), 1));
        // clicked comes from a press and not from setChecked, so selectTool can set a button
        // without running its command.
        connect(t, &QToolButton::clicked, this, b.handler);
        *b.field = t;
    }
    // The three tools are one radio group: one is always down, pressing the
    // one that is down keeps it down and still runs its command.
    auto* tools = new QButtonGroup(this);
    tools->setExclusive(true);
    for (QToolButton* t : {SipkyButton, UpravaButton, CutBtn}) {
        t->setCheckable(true);
        tools->addButton(t);
    }
    SipkyButton->setChecked(true);
    VykresliButton->setCheckable(true);
    VykresliButton->setChecked(true);
}

void TMainForm::SetStatusText(const QString& text) { statusText_->setText(text); }
QString TMainForm::StatusText() const { return statusText_->text(); }
QString TMainForm::StatusHintText() const { return statusBar()->currentMessage(); }

TMDIChild* TMainForm::ActiveChild() const {
    // currentSubWindow and not activeSubWindow: it still names the window while the program itself
    // is not the active one. An MDI window holding something other than a TMDIChild gives null.
    QMdiSubWindow* w = MdiArea->currentSubWindow();
    return w ? qobject_cast<TMDIChild*>(w->widget()) : nullptr;
}

int TMainForm::ChildCount() const {
    int n = 0;
    for (QMdiSubWindow* w : MdiArea->subWindowList())
        if (qobject_cast<TMDIChild*>(w->widget())) ++n;
    return n;
}

// Counts just as ChildCount does, so each i from 0 to ChildCount() - 1 gives a window; other
// values give null. The number is a position in the area's list and can shift when a window
// closes.
TMDIChild* TMainForm::Child(int i) const {
    int n = 0;
    for (QMdiSubWindow* w : MdiArea->subWindowList())
        if (auto* c = qobject_cast<TMDIChild*>(w->widget())) {
            if (n == i) return c;
            ++n;
        }
    return nullptr;
}

void TMainForm::ShowRowProgress(int percent) {
    SetStatusText(QString::number(percent) + QLatin1Char('%'));
    ProgressBar->setValue(percent);
}

// True while any project window runs, not just the one in front, since one run blocks the start of
// another.
bool TMainForm::RunGoing() const {
    for (int i = 0; i < ChildCount(); ++i)
        if (Child(i)->Running()) return true;
    return false;
}

// Reaches each project window whether it runs or not; CancelRun does nothing where there is no
// run.
void TMainForm::CancelRunClick() {
    for (int i = 0; i < ChildCount(); ++i) Child(i)->CancelRun();
}

void TMainForm::onRunStateChanged() {
    // The signal speaks for one window, so the state of them all is asked again before the cancel
    // controls are shown or hidden.
    const bool going = RunGoing();
    CancelRunBtn->setVisible(going);
    CancelRunItem->setEnabled(going);
    UpdateMenuItems();
}

PairParameters TMainForm::NewPairParameters() const { return {ParamA, ParamB, ParamP}; }

void TMainForm::EditPairParameters(RadaVektoru& pair) { ParamDialog->ExecFor(&pair); }

bool TMainForm::VectorsShown() const { return VykresliButton->isChecked(); }

// Read from the tool bar, where the exclusive group keeps one of three buttons down; with neither
// of the first two down it is CutBtn.
std::int32_t TMainForm::ToolMode() const {
    if (SipkyButton->isChecked()) return emEnter;
    if (UpravaButton->isChecked()) return emEdit;
    return emDelete;
}

void TMainForm::NewProject() {
    auto* sub = new QMdiSubWindow;
    // Closing deletes the sub-window and the project in it, which sends the destroyed signal that
    // updates the menus below.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    auto* child = new TMDIChild(*this);
    sub->setWidget(child);
    MdiArea->addSubWindow(sub);
    // A closed window's data is gone before the menus are updated for it.
    connect(sub, &QObject::destroyed, this, [this] { UpdateMenuItems(); });
    connect(child, &TMDIChild::RunStateChanged, this, &TMainForm::onRunStateChanged);
    child->history.onChange = [this] { UpdateUndoItems(); };
    // Raised here and not lowered by a close, so numbers are not handed out again: with 1 to 3
    // made and 2 closed, the next is 4.
    ++ProjectCount;
    child->setWindowTitle(QString::number(ProjectCount));
    sub->adjustSize();
    sub->show();
    // OpenProject and OpenFiles pick up the new window through ActiveChild right after this
    // method, so it has to be the current one on return.
    MdiArea->setActiveSubWindow(sub);
    child->setFocus();
}

// Two layers: first whether there is a window, then what runs forbid. busy is about the project in
// front, going about all of them. With project 1 running and project 2 in front, pictures can
// still be loaded into 2 and its rotations chosen, but neither warp nor morph can be started.
void TMainForm::UpdateMenuItems() {
    const bool any = ChildCount() > 0;
    for (QAction* a : needWindow_) a->setEnabled(any);
    for (QToolButton* b : {SaveBtn, WarpButton, VykresliButton, MorphButton}) b->setEnabled(any);
    const bool active = ActiveChild() != nullptr;
    for (QMenu* m : {Rotate, Flip, Spust}) m->menuAction()->setVisible(active);
    if (!active) PairInfo->clear();
    // One run at a time (it takes every core), and nothing changes the
    // project that a run is using.
    const bool going = RunGoing();
    const bool busy = active && ActiveChild()->Running();
    for (QAction* a : changeProject_) a->setEnabled(any && !busy);
    SaveBtn->setEnabled(any && !busy);
    for (QToolButton* b : {WarpButton, MorphButton}) b->setEnabled(any && !going);
    for (QMenu* m : {Rotate, Flip}) m->menuAction()->setEnabled(!busy);
    Spust->menuAction()->setEnabled(!going);
    UpdateUndoItems();
}

void TMainForm::UpdateUndoItems() {
    // Without a window, during its run or with an empty history both flags are false, and the
    // texts drop back to the bare words; this also keeps UndoName and RedoName from being asked
    // when there is no step to name.
    const TMDIChild* c = ActiveChild();
    const bool canUndo = c && !c->Running() && c->history.CanUndo();
    const bool canRedo = c && !c->Running() && c->history.CanRedo();
    UndoItem->setEnabled(canUndo);
    RedoItem->setEnabled(canRedo);
    UndoItem->setText(canUndo ? "Zpět: " + QString::fromStdString(c->history.UndoName())
                              : QStringLiteral("Zpět"));
    RedoItem->setText(canRedo ? "Znovu: " + QString::fromStdString(c->history.RedoName())
                              : QStringLiteral("Znovu"));
}

void TMainForm::updateRecentMenu() {
    // clear deletes the actions the menu owns, and their connections go with them.
    RecentProjectsMenu->clear();
    const QStringList files = RecentProjects::List();
    for (const QString& file : files) {
        QAction* a = RecentProjectsMenu->addAction(file);
        connect(a, &QAction::triggered, this, [this, file] {
            // Tested on choosing, not on listing: the entry may be older than the file's removal.
            // The stored text goes to Remove unchanged, as it compares texts without making them
            // absolute.
            if (!QFileInfo::exists(file)) {
                RecentProjects::Remove(file);
                UserDialogs::Current().ShowNotice(
                    QStringLiteral("Projekt %1 už neexistuje; byl odebrán ze seznamu.").arg(file),
                    this);
                return;
            }
            OpenProject(file);
        });
    }
    if (files.isEmpty())
        RecentProjectsMenu->addAction(QStringLiteral("(žádné)"))->setEnabled(false);
}

void TMainForm::OpenProjectItemClick() {
    const QString path = UserDialogs::Current().Execute(OpenProjectDlg, this);
    if (!path.isEmpty()) OpenProject(path);
}

void TMainForm::OpenProject(const QString& path) {
    RunCommand(this, [&] {
        // Read and checked before any window is made.
        const ProjectFileData opened = LoadProjectFile(LocalPath(path));
        // The frame holds one set of A, B and P for new pairs, so opening a project replaces it
        // for the other windows as well. It is set after a successful read, so a file that fails
        // to load changes nothing.
        ParamA = opened.newA;
        ParamB = opened.newB;
        ParamP = opened.newP;
        NewProject();
        TMDIChild* c = ActiveChild();
        c->ProjectPath = QFileInfo(path).absoluteFilePath();
        c->RestoreProject(opened);
        // Reached even if a picture was missing, since RestoreProject guards each picture by
        // itself.
        RecentProjects::Add(path);
        UpdateUndoItems();
    });
}

void TMainForm::SaveProjectItemClick() {
    TMDIChild* c = ActiveChild();
    if (!c) return;
    if (!c->ProjectPath.isEmpty()) SaveProjectDlg.fileName = c->ProjectPath;
    const QString path = UserDialogs::Current().Execute(SaveProjectDlg, this);
    if (!path.isEmpty()) SaveProject(c, path);
}

bool TMainForm::SaveProject(TMDIChild* c, const QString& path) {
    bool saved = false;
    RunCommand(c, [&] {
        // The path, the saved mark and the recent entry follow only a write that succeeded. saved
        // is set last, so a failure at one of these steps returns false.
        SaveProjectFile(LocalPath(path), c->ProjectData(NewPairParameters()));
        c->ProjectPath = QFileInfo(path).absoluteFilePath();
        c->MarkPairsSaved();
        RecentProjects::Add(path);
        saved = true;
    });
    return saved;
}

// Each project file goes to a window of its own, and the remaining files share one more, made
// after them: a.zeltra, b.png and c.vek give one window for the project and one with picture b and
// the pairs of c.
void TMainForm::OpenFiles(const QStringList& paths) {
    QStringList rest;
    for (const QString& path : paths) {
        if (IsProjectFile(path))
            OpenProject(path);
        else
            rest.append(path);
    }
    if (rest.isEmpty()) return;
    NewProject();
    ActiveChild()->TakeFiles(rest);
}

void TMainForm::UndoItemClick() {
    if (TMDIChild* c = ActiveChild()) c->Undo();
}

void TMainForm::RedoItemClick() {
    if (TMDIChild* c = ActiveChild()) c->Redo();
}

void TMainForm::onSubWindowActivated(QMdiSubWindow* window) {
    // Done before the early return below, since the menus also have to follow a null window, which
    // means that none is active now.
    UpdateMenuItems();
    // Only a window that becomes the active one is activated; the frame
    // losing and regaining focus (a modal dialog) does not activate it again.
    if (!window || window == lastActivated_) return;
    // The window that was active is left mid-drag no more.
    if (lastActivated_)
        if (auto* old = qobject_cast<TMDIChild*>(lastActivated_->widget())) old->FormDeactivate();
    lastActivated_ = window;
    if (auto* c = qobject_cast<TMDIChild*>(window->widget())) c->FormActivate();
}

void TMainForm::updateWindowMenu() {
    // The four fixed actions belong to the main window, so clear only takes them out; the window
    // entries belong to the menu and are deleted.
    windowMenu_->clear();
    windowMenu_->addActions(
        {WindowCascadeItem, WindowTileItem, WindowArrangeItem, WindowMinimizeItem});
    const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
    if (!windows.isEmpty()) windowMenu_->addSeparator();
    for (QMdiSubWindow* w : windows) {
        QAction* a = windowMenu_->addAction(w->windowTitle());
        a->setCheckable(true);
        a->setChecked(w == MdiArea->currentSubWindow());
        connect(a, &QAction::triggered, this, [this, w] {
            // The window may have been closed since the menu was filled. contains compares only
            // the pointer, so w is not followed until it is known to be in the list.
            if (MdiArea->subWindowList().contains(w)) {
                if (w->isMinimized()) w->showNormal();
                MdiArea->setActiveSubWindow(w);
            }
        });
    }
}

void TMainForm::FileNewItemClick() { NewProject(); }

void TMainForm::FileCloseItemClick() {
    // close rather than delete, so that the project window's own close handling can refuse.
    if (QMdiSubWindow* w = MdiArea->currentSubWindow()) w->close();
}

void TMainForm::FileSaveItemClick() {
    if (TMDIChild* c = ActiveChild()) c->SaveEndImage();
}

void TMainForm::FileSaveAsItemClick() { FileSaveItemClick(); }

void TMainForm::FileExitItemClick() { close(); }

// Asks window by window without closing any: the first refusal ignores the event and leaves the
// program open with its projects. Windows without unsaved pairs are passed over without a
// question.
void TMainForm::closeEvent(QCloseEvent* event) {
    for (QMdiSubWindow* w : MdiArea->subWindowList()) {
        auto* c = qobject_cast<TMDIChild*>(w->widget());
        if (!c || !c->HasUnsavedPairs()) continue;
        // The window asked about is the one in front.
        MdiArea->setActiveSubWindow(w);
        if (!c->MayClose()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void TMainForm::NacPocObrClick() {
    if (TMDIChild* c = ActiveChild()) c->LoadStartImage();
}

void TMainForm::NacKonObrClick() {
    if (TMDIChild* c = ActiveChild()) c->LoadEndImage();
}

void TMainForm::NacteniVektoruClick() {
    TMDIChild* c = ActiveChild();
    // Refused during a run, because the worker is using the pairs this would change.
    if (!c || c->Running()) return;
    RunCommand(c, [&] {
        const QString path = UserDialogs::Current().Execute(OpenVekDlg, this);
        if (path.isEmpty()) return;
        // A failure part way keeps the pairs read so far and skips the drawing.
        LoadPairsFromFile(*c, LocalPath(path));
        c->MarkPairsSaved();
        c->FollowProject();
        if (VykresliButton->isChecked()) c->DrawPairs();
    });
}

void TMainForm::UlozeniVektoruClick() {
    TMDIChild* c = ActiveChild();
    if (!c || c->Running()) return;
    c->SaveVectors();
}

void TMainForm::WindowCascadeItemClick() { MdiArea->cascadeSubWindows(); }

void TMainForm::WindowTileItemClick() {
    // Stacked one above the other, each as wide as the frame's client area.
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : MdiArea->subWindowList())
        if (!w->isMinimized() && w->isVisible()) shown.append(w);
    if (shown.isEmpty()) return;
    const QRect area = MdiArea->viewport()->rect();
    // The early return keeps the count above 0. The last window takes the remainder: 500 pixels
    // for 3 windows give heights 166, 166 and 168.
    const int h = area.height() / static_cast<int>(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        QMdiSubWindow* w = shown[i];
        if (w->isMaximized()) w->showNormal();
        w->setGeometry(0, i * h, area.width(), i + 1 == shown.size() ? area.height() - i * h : h);
    }
}

void TMainForm::WindowArrangeItemClick() {
    // Lines the minimised windows up along the bottom edge, left to right.
    const QRect area = MdiArea->viewport()->rect();
    int x = 0;
    // bottom() is the last row inside, hence the + 1; y is the lower edge of the current row of
    // windows. With an area 500 wide and windows of 200, two fit, and the third starts a new row
    // above them.
    int y = area.bottom() + 1;
    for (QMdiSubWindow* w : MdiArea->subWindowList()) {
        if (!w->isMinimized()) continue;
        if (x > 0 && x + w->width() > area.width()) {
            x = 0;
            y -= w->height();
        }
        w->move(x, y - w->height());
        x += w->width();
    }
}

void TMainForm::WindowMinimizeItemClick() {
    const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->showMinimized();
}

void TMainForm::HelpAboutItemClick() { About->exec(); }

void TMainForm::applyTool(Tool tool, bool fromToolBar) {
    // A running project takes the tool when its run ends.
    if (TMDIChild* c = ActiveChild(); c && !c->Running()) c->Editor().ChooseTool(tool, fromToolBar);
}

// setChecked sends neither triggered nor clicked, so no command runs from here. Choosing a menu
// item that was already checked has just unchecked it, and this checks it again. The button group
// lifts the other two buttons.
void TMainForm::selectTool(QToolButton* button, QAction* item) {
    for (QAction* a : {Zadavani, Uprava, CutItem}) a->setChecked(a == item);
    button->setChecked(true);
}

// The click has already put the button down, so ToolMode gives the new tool while ChooseTool runs,
// and the menu items can follow afterwards.
void TMainForm::SipkyButtonClick() {
    applyTool(Tool::Enter, true);
    selectTool(SipkyButton, Zadavani);
}
void TMainForm::UpravaButtonClick() {
    applyTool(Tool::Edit, true);
    selectTool(UpravaButton, Uprava);
}
void TMainForm::CutBtnClick() {
    applyTool(Tool::Delete, true);
    selectTool(CutBtn, CutItem);
}
// Chosen from the menu, the button may not be down yet. selectTool goes first, or ToolMode would
// still name the old tool to whatever asks during ChooseTool.
void TMainForm::ZadavaniClick() {
    selectTool(SipkyButton, Zadavani);
    applyTool(Tool::Enter, false);
}
void TMainForm::UpravaClick() {
    selectTool(UpravaButton, Uprava);
    applyTool(Tool::Edit, false);
}
void TMainForm::CutItemClick() {
    selectTool(CutBtn, CutItem);
    applyTool(Tool::Delete, false);
}

void TMainForm::VykresliButtonClick() {
    TMDIChild* c = ActiveChild();
    // A running project shows or hides its lines when the run ends.
    if (!c || c->Pairs == nullptr || c->Running()) return;
    RunCommand(c, [&] {
        // Reloading takes the lines off the views, and they are drawn again only with the button
        // down; the click has already flipped it.
        c->ReloadViews();
        if (VykresliButton->isChecked()) c->DrawPairs();
    });
}

namespace {
// The reverse of fromBgr, without the alpha: red 255, green 128, blue 0 give 0x0080FF.
std::uint32_t toBgr(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}
}  // namespace

void TMainForm::ZmBarNakClick() {
    if (auto chosen = UserDialogs::Current().ChooseColor(DrawnColorQ(), this))
        DrawnColor = toBgr(*chosen);
    // Drawn again even after a cancel, over the old lines (same pixels).
    for (int i = 0; i < ChildCount(); ++i) Child(i)->DrawPairs();
}

void TMainForm::Aktivnch1Click() {
    TMDIChild* active = ActiveChild();
    if (auto chosen = UserDialogs::Current().ChooseColor(ActiveColorQ(), this))
        ActiveColor = toBgr(*chosen);
    // Also leaves the active window's canvases with the new active colour.
    if (active) active->DrawPairs();
}
void TMainForm::ParametryButtonClick() { ParamDialog->exec(); }
void TMainForm::ZmenaParamClick() { ParamDialog->exec(); }

void TMainForm::WarpButtonClick() {
    TMDIChild* c = ActiveChild();
    // Pairs are needed, and no project window may be running; the window's own check covers just
    // its own run.
    if (c && c->Pairs && !RunGoing()) c->RunWarpCommand();
}

void TMainForm::MorphButtonClick() { MorphCommand(ActiveChild()); }

void TMainForm::MorphCommand(TMDIChild* target) {
    if (RunGoing()) return;
    // Comes up even with no project in front: a number other than 0 is kept in FrameCount, and
    // only then does a missing target or one without pairs end the command.
    PocSnimDlg->exec();
    // A field without a number at its start reads 0 and ends the command; "12x" reads 12.
    const std::int32_t n = ReadInt(PocSnimDlg->Hodnota_ps->text());
    if (n == 0) return;
    FrameCount = n;
    if (!target || !target->Pairs) return;
    const MorphOutputs outputs = PocSnimDlg->Outputs();
    // Told here, before a run starts, as the outputs would otherwise carry no video file.
    if (PocSnimDlg->WantsVideo() && outputs.video.empty()) {
        UserDialogs::Current().ShowNotice(QStringLiteral("Není zvolen soubor videa."), this);
        return;
    }
    target->RunMorphCommand(n, PocSnimDlg->Hod_nazsni->text(), outputs);
}
