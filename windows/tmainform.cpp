/*
 * Runs the application's frame: it builds the menus, tool bar and dialogs, opens project windows
 * in the MDI area and passes commands to the active one. Most handlers look up ActiveChild first
 * and do nothing without it. Whether a morph, warp or average is going is asked through RunGoing,
 * and each start or end of a run comes back through onRunStateChanged, which sets the cancel
 * controls and then UpdateMenuItems. The sequence and average commands read several windows at
 * once, addressing them by position through ChildCount and Child.
 */
#include "windows/tmainform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/oppositepairs.h"
#include "model/morphjob.h"
#include "model/sequencefile.h"
#include "windows/averagewindows.h"
#include "windows/commandguard.h"
#include "windows/frameshortcuts.h"
#include "windows/helpwindow.h"
#include "windows/localpath.h"
#include "windows/mdiwindows.h"
#include "windows/numbertext.h"
#include "windows/picturefilters.h"
#include "windows/projectfiles.h"
#include "windows/shortcutwatch.h"
#include "windows/tabout.h"
#include "windows/tmdichild.h"
#include "windows/toolicons.h"
#include "windows/tparamdialog.h"
#include "windows/tpocsnimdlg.h"
#include "windows/tsequencedlg.h"
#include "windows/viewtoggles.h"

using namespace zeltra;

// Set by the constructor and cleared by the destructor, so it is null before the window is built
// and after it is gone.
TMainForm* MainForm = nullptr;

namespace {

// Colours are kept as one number with red in the lowest byte, then green, then blue. 0xFF8000
// gives red 0, green 128, blue 255.
QColor fromBgr(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The inverse of fromBgr: red 0, green 128, blue 255 give 0xFF8000 again. The casts come before
// the shifts so that these are done on unsigned values. Any alpha of the colour is dropped.
std::uint32_t toBgr(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

}  // namespace

// The order matters: connectCommands and the first UpdateMenuItems use the actions, buttons and
// lists made before them. The closing UpdateMenuItems finds no project window and so leaves the
// commands that need one disabled from the start.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    MainForm = this;
    setWindowTitle(QStringLiteral("Zeltra"));
    setWindowIcon(ToolIcon(QStringLiteral("MorphButton")));
    resize(435, 300);

    OpenDialog.kind = FileDialog::Open;
    // Every picture Zeltra reads is offered first; plain BMP files as well.
    OpenDialog.filters = {AllPicturesFilter(), QStringLiteral("Bitmap files (*.bmp)")};
    SaveDialog.kind = FileDialog::Save;
    SaveDialog.filters = {QStringLiteral("Bitmap files (*.bmp)"), QStringLiteral("PNG (*.png)")};
    SaveDialog.defaultSuffix = QStringLiteral("bmp");
    SaveDialog.askBeforeCreating = true;
    SaveDialogVek.kind = FileDialog::Save;
    SaveDialogVek.filters = {QStringLiteral("Vektory (*.vek)")};
    SaveDialogVek.defaultSuffix = QStringLiteral("vek");
    OpenVekDlg.kind = FileDialog::Open;
    OpenVekDlg.filters = {QStringLiteral("Soubor vektorů (*.vek)")};
    AverageDialog.kind = FileDialog::Save;
    AverageDialog.filters = {QStringLiteral("Bitmap files (*.bmp)"), QStringLiteral("PNG (*.png)")};
    AverageDialog.defaultSuffix = QStringLiteral("bmp");
    AverageDialog.askBeforeCreating = true;
    SequenceSaveDialog.kind = FileDialog::Save;
    SequenceSaveDialog.filters = {QStringLiteral("Sekvence Zeltra (*.zeltraseq)")};
    SequenceSaveDialog.defaultSuffix = QStringLiteral("zeltraseq");

    QWidget* speedPanel = CreateFrameLayout(this, statusText_);
    CreateActions(this);
    CreateToolBar(speedPanel);
    CreateMenus(this);
    needWindow_ = NeedWindow();
    changeProject_ = ChangeProject();
    connectCommands();
    new FrameShortcuts(this);
    updateWindowMenu();

    About = new TAbout(this);
    ParamDialog = new TParamDialog(this, ParamA, ParamB, ParamP);
    PocSnimDlg = new TPocSnimDlg(this, FrameCount);
    SequenceDlg = new TSequenceDlg(this);

    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::onSubWindowActivated);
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
    // subWindowList returns a list of its own, so deleting windows, which takes them out of the
    // area, does not disturb the loop.
    for (QMdiSubWindow* w : MdiArea->subWindowList()) delete w;
    // The global is cleared only if it still means this window; a main window made later would
    // have put itself there.
    if (MainForm == this) MainForm = nullptr;
}

// Connects the commands from tables of pointer and member function. The first two tables call this
// window's own slots; the child and zoom tables call a member of whichever project window is
// active at the moment of the click, so nothing has to be reconnected when windows change.
void TMainForm::connectCommands() {
    const std::pair<QAction*, void (TMainForm::*)()> items[] = {
        {FileNewItem, &TMainForm::FileNewItemClick},
        {FileCloseItem, &TMainForm::FileCloseItemClick},
        {FileSaveAsItem, &TMainForm::FileSaveAsItemClick},
        {NacteniVektoru, &TMainForm::NacteniVektoruClick},
        {UlozeniVektoru, &TMainForm::UlozeniVektoruClick},
        {NacPocObr, &TMainForm::NacPocObrClick},
        {NacKonObr, &TMainForm::NacKonObrClick},
        {FileExitItem, &TMainForm::FileExitItemClick},
        {OpenProjectItem, &TMainForm::OpenProjectItemClick},
        {SaveProjectItem, &TMainForm::SaveProjectItemClick},
        {UndoItem, &TMainForm::UndoItemClick},
        {RedoItem, &TMainForm::RedoItemClick},
        {Zadavani, &TMainForm::ZadavaniClick},
        {Uprava, &TMainForm::UpravaClick},
        {CutItem, &TMainForm::CutItemClick},
        {ZmBarNak, &TMainForm::ZmBarNakClick},
        {Aktivnch1, &TMainForm::Aktivnch1Click},
        {ZmenaParam, &TMainForm::ZmenaParamClick},
        {WindowCascadeItem, &TMainForm::WindowCascadeItemClick},
        {WindowTileItem, &TMainForm::WindowTileItemClick},
        {WindowArrangeItem, &TMainForm::WindowArrangeItemClick},
        {WindowMinimizeItem, &TMainForm::WindowMinimizeItemClick},
        {HelpAboutItem, &TMainForm::HelpAboutItemClick},
        {CancelRunItem, &TMainForm::EscapeClick},
        {HelpItem, &TMainForm::HelpItemClick},
    };
    for (const auto& [action, handler] : items) connect(action, &QAction::triggered, this, handler);
    viewToggles_ = new ViewToggles(PropojitPosun, PuvodniKonec, MdiArea, this);
    // The watch filters the events of the three tool actions, so that ZadavaniClick, UpravaClick
    // and CutItemClick can ask afterwards whether a key or the menu triggered them. Other actions
    // are not watched.
    toolKeys_ = new ShortcutWatch(this);
    for (QAction* a : {Zadavani, Uprava, CutItem}) toolKeys_->Watch(a);
    connect(CancelRunBtn, &QToolButton::clicked, this, &TMainForm::CancelRunClick);
    const std::pair<QToolButton*, void (TMainForm::*)()> buttons[] = {
        {OpenBtn, &TMainForm::FileNewItemClick},
        {SaveBtn, &TMainForm::FileSaveItemClick},
        {SipkyButton, &TMainForm::SipkyButtonClick},
        {UpravaButton, &TMainForm::UpravaButtonClick},
        {CutBtn, &TMainForm::CutBtnClick},
        {VykresliButton, &TMainForm::VykresliButtonClick},
        {ParametryButton, &TMainForm::ParametryButtonClick},
        {WarpButton, &TMainForm::WarpButtonClick},
        {MorphButton, &TMainForm::MorphButtonClick},
        {ExitBtn, &TMainForm::FileExitItemClick},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QToolButton::clicked, this, handler);
    // The project window's own commands go to the active one.
    const std::pair<QAction*, void (TMDIChild::*)()> childItems[] = {
        {RotacePo90, &TMDIChild::RotacePo90Click},
        {RotaceProti90, &TMDIChild::RotaceProti90Click},
        {Horizontally, &TMDIChild::HorizontallyClick},
        {Vertically, &TMDIChild::VerticallyClick},
        {Warping, &TMDIChild::WarpingClick},
        {Morphing, &TMDIChild::MorphingClick},
        {NahledMorphingu, &TMDIChild::NahledMorphinguClick},
        {FacePairsItem, &TMDIChild::SuggestFacePairsClick},
        {FaceFitItem, &TMDIChild::AlignEndImageClick},
        {KontrolaParu, &TMDIChild::CheckPairsClick},
        {KopirovatCaru, &TMDIChild::KopirovatCaruClick},
        {UkazatPar, &TMDIChild::UkazatParClick},
    };
    // The handler is copied into the lambda under its own name because a structured binding cannot
    // be captured directly in C++17, and the loop variable is gone by the time the action fires.
    for (const auto& [action, handler] : childItems)
        connect(action, &QAction::triggered, this, [this, handler = handler] {
            if (TMDIChild* c = ActiveChild()) (c->*handler)();
        });
    const std::pair<QAction*, void (PairViews::*)()> zoomItems[] = {
        {ZoomInItem, &PairViews::ZoomIn},
        {ZoomOutItem, &PairViews::ZoomOut},
        {ZoomActualItem, &PairViews::ZoomActual},
        {ZoomFitItem, &PairViews::ZoomFit},
    };
    for (const auto& [action, handler] : zoomItems)
        connect(action, &QAction::triggered, this, [this, handler = handler] {
            if (TMDIChild* c = ActiveChild()) (c->Views().*handler)();
        });
    connect(Sekvence, &QAction::triggered, this, &TMainForm::SekvenceClick);
    connect(PrumerOken, &QAction::triggered, this, &TMainForm::PrumerOkenClick);
    // The numbers are drawn in each window's overlay, not only the active one's, so a change of
    // the toggle has to reach all of them.
    connect(CislaParu, &QAction::toggled, this, [this] {
        for (int i = 0; i < ChildCount(); ++i) Child(i)->Views().UpdateOverlay();
    });
    // The recent projects and the window list are filled just before their menus open, so they
    // need no upkeep while projects open and close.
    connect(RecentProjectsMenu, &QMenu::aboutToShow, this,
            [this] { opener_.FillRecentMenu(*RecentProjectsMenu); });
    connect(WindowMenu, &QMenu::aboutToShow, this, &TMainForm::updateWindowMenu);
}

QColor TMainForm::DrawnColorQ() const { return fromBgr(DrawnColor); }
QColor TMainForm::ActiveColorQ() const { return fromBgr(ActiveColor); }

void TMainForm::SetStatusText(const QString& text) { statusText_->setText(text); }
QString TMainForm::StatusText() const { return statusText_->text(); }
QString TMainForm::StatusHintText() const { return statusBar()->currentMessage(); }

// Uses the area's current window rather than its active one: Qt keeps the current window while the
// application itself is not in front, so commands still find their project then. Null when no
// window is open or the current one does not hold a project.
TMDIChild* TMainForm::ActiveChild() const {
    QMdiSubWindow* w = MdiArea->currentSubWindow();
    return w ? qobject_cast<TMDIChild*>(w->widget()) : nullptr;
}

int TMainForm::ChildCount() const {
    int n = 0;
    for (QMdiSubWindow* w : MdiArea->subWindowList())
        if (qobject_cast<TMDIChild*>(w->widget())) ++n;
    return n;
}

// The i-th project window in the list's order, counting only windows that hold a project, just as
// ChildCount does. The two must filter alike, since callers loop below ChildCount and use the
// result without a null check. An index out of range gives null.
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

// Resets the bar only; the percentage stays in the status text until the caller writes something
// else there.
void TMainForm::ClearRowProgress() { ProgressBar->setValue(0); }

// True while an average is being made or any project window runs. It reads the live state each
// time, so a finished run must be let go of before this is asked again.
bool TMainForm::RunGoing() const {
    if (averageRun_) return true;
    for (int i = 0; i < ChildCount(); ++i)
        if (Child(i)->Running()) return true;
    return false;
}

// Asks every window and the average to cancel, without looking for the one that runs. The average
// is only told to stop here: averageRun_ stays set, and RunGoing true, until its Ended signal
// arrives.
void TMainForm::CancelRunClick() {
    for (int i = 0; i < ChildCount(); ++i) Child(i)->CancelRun();
    if (averageRun_) averageRun_->Cancel();
}

void TMainForm::EscapeClick() {
    // A drag in the active window is what Escape is meant for, even while
    // another window runs.
    TMDIChild* c = ActiveChild();
    // When the active window had a drag to end, the key is used up and the run goes on; a second
    // Escape then cancels the run.
    if (c && c->EndDrag()) return;
    CancelRunClick();
}

// Called at the start and the end of a run. The state is worked out anew from RunGoing instead of
// being taken from the sender, so the same slot serves project windows and the average.
void TMainForm::onRunStateChanged() {
    const bool going = RunGoing();
    CancelRunBtn->setVisible(going);
    CancelRunItem->setEnabled(going);
    UpdateMenuItems();
}

PairParameters TMainForm::NewPairParameters() const { return {ParamA, ParamB, ParamP}; }

void TMainForm::EditPairParameters(RadaVektoru& pair, int number) {
    ParamDialog->ExecFor(&pair, number);
}

bool TMainForm::VectorsShown() const { return VykresliButton->isChecked(); }

bool TMainForm::PairNumbersShown() const { return CislaParu->isChecked(); }

void TMainForm::ShowPairInfo(const QString& text) { PairInfo->setText(text); }

void TMainForm::showZoom() {
    const TMDIChild* c = ActiveChild();
    // A zoom of 0.333 shows as "33 %". The last percent sign has no digit after it, so arg leaves
    // it alone. Without a project window the field is emptied.
    ZoomInfo->setText(c ? QStringLiteral("%1 %").arg(std::lround(c->Zoom() * 100)) : QString());
}

// The tool buttons hold the mode; nothing else stores it here. Delete is what remains when neither
// of the other two buttons is checked.
std::int32_t TMainForm::ToolMode() const {
    if (SipkyButton->isChecked()) return emEnter;
    if (UpravaButton->isChecked()) return emEdit;
    return emDelete;
}

// Opens an empty project window and makes it the active one. The area owns the subwindow and that
// owns the project, and closing deletes both, so the returned reference holds only until the
// window is closed.
TMDIChild& TMainForm::NewProject() {
    auto* sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    auto* child = new TMDIChild(*this);
    sub->setWidget(child);
    MdiArea->addSubWindow(sub);
    // A closed window's data is gone before the menus are updated for it.
    connect(sub, &QObject::destroyed, this, [this] { UpdateMenuItems(); });
    connect(child, &TMDIChild::RunStateChanged, this, &TMainForm::onRunStateChanged);
    connect(child, &TMDIChild::ProjectFileDropped, this, &TMainForm::OpenProject);
    connect(&child->Views(), &PairViews::ZoomChanged, this, &TMainForm::showZoom);
    // Every change of the history refreshes the undo and redo items and the count of opposite
    // pairs, without the rest of UpdateMenuItems. The callback holds this window, so the project
    // must not outlive it; the destructor deletes the project windows first.
    child->Model().history.onChange = [this] { UpdateUndoItems(); };
    // The title is a running number that is not given back when a window closes: after closing
    // window 2 of 2, the next one is 3.
    ++ProjectCount;
    child->setWindowTitle(QString::number(ProjectCount));
    sub->adjustSize();
    sub->show();
    MdiArea->setActiveSubWindow(sub);
    child->setFocus();
    return *child;
}

// Sets the enabled state of the commands from scratch in layers: first what needs a window, then
// what a run forbids. The later lines override the earlier ones for the same button or action, so
// the order must stay.
void TMainForm::UpdateMenuItems() {
    const bool any = ChildCount() > 0;
    for (QAction* a : needWindow_) a->setEnabled(any);
    for (QToolButton* b : {SaveBtn, WarpButton, VykresliButton, MorphButton}) b->setEnabled(any);
    const bool active = ActiveChild() != nullptr;
    for (QMenu* m : {Rotate, Flip, Spust}) m->menuAction()->setVisible(active);
    if (!active) PairInfo->clear();
    showZoom();
    // One run at a time (it takes every core), and nothing changes the
    // project that a run is using.
    const bool going = RunGoing();
    // "going" means a run anywhere, "busy" one in the active window. If window 1 runs and window 2
    // is active, going is true and busy false: project 2 can be edited and saved, but no second
    // warp or morph started.
    const bool busy = active && ActiveChild()->Running();
    for (QAction* a : changeProject_) a->setEnabled(any && !busy);
    SaveBtn->setEnabled(any && !busy);
    for (QToolButton* b : {WarpButton, MorphButton}) b->setEnabled(any && !going);
    for (QMenu* m : {Rotate, Flip}) m->menuAction()->setEnabled(!busy);
    Spust->menuAction()->setEnabled(!going);
    UpdateUndoItems();
}

void TMainForm::UpdateUndoItems() {
    // The check covers calls that come before connectCommands has made the toggles.
    if (viewToggles_) viewToggles_->Follow();
    TMDIChild* c = ActiveChild();
    // A running project offers neither undo nor redo, even with steps in its history, because
    // either would change the data the run is using. The same flag picks the text, so a step's
    // name appears only when the item can be used.
    const bool canUndo = c && !c->Running() && c->Model().history.CanUndo();
    const bool canRedo = c && !c->Running() && c->Model().history.CanRedo();
    UndoItem->setEnabled(canUndo);
    RedoItem->setEnabled(canRedo);
    UndoItem->setText(canUndo ? "Zpět: " + QString::fromStdString(c->Model().history.UndoName())
                              : QStringLiteral("Zpět"));
    RedoItem->setText(canRedo ? "Znovu: " + QString::fromStdString(c->Model().history.RedoName())
                              : QStringLiteral("Znovu"));
    showOppositePairs();
}

// Puts the count of opposite pairs in the status field and their numbers in its tooltip. Pairs 2
// and 5 give a count of 2 and a tooltip ending in "2, 5". With no window or no such pair both are
// emptied, so no stale list stays behind.
void TMainForm::showOppositePairs() {
    const TMDIChild* c = ActiveChild();
    const std::vector<int> numbers =
        c ? OppositePairNumbers(c->Model().ListedPairs()) : std::vector<int>{};
    QStringList listed;
    for (int n : numbers) listed << QString::number(n);
    OppositeInfo->setText(numbers.empty() ? QString()
                                          : QStringLiteral("Opačně otočené páry: %1")
                                                .arg(static_cast<qsizetype>(numbers.size())));
    OppositeInfo->setToolTip(
        numbers.empty() ? QString()
                        : QStringLiteral("Čáry těchto párů míří opačně (o víc než 90°) a trhají "
                                         "morfing: ") +
                              listed.join(QStringLiteral(", ")));
}

void TMainForm::OpenProjectItemClick() { opener_.OpenChosenProject(); }

// Tells sequence files from single projects, so callers can pass either kind. Files dropped on a
// project window arrive here as well.
void TMainForm::OpenProject(const std::string& file) {
    if (IsSequenceFile(file))
        opener_.OpenSequence(file);
    else
        opener_.OpenProject(file);
}

void TMainForm::SaveProjectItemClick() {
    if (TMDIChild* c = ActiveChild()) opener_.SaveChosenProject(*c);
}

void TMainForm::UndoItemClick() {
    if (TMDIChild* c = ActiveChild()) c->Undo();
}

void TMainForm::RedoItemClick() {
    if (TMDIChild* c = ActiveChild()) c->Redo();
}

void TMainForm::onSubWindowActivated(QMdiSubWindow* window) {
    // Runs before the early return, since the menus also need refreshing when no window is active
    // or the same one is reported again.
    UpdateMenuItems();
    // Only a window that becomes the active one is activated; the frame
    // losing and regaining focus (a modal dialog) does not activate it again.
    if (!window || window == lastActivated_) return;
    // The window that was active is left mid-drag no more.
    if (lastActivated_)
        if (auto* old = qobject_cast<TMDIChild*>(lastActivated_->widget())) old->FormDeactivate();
    // Recorded after the old window's FormDeactivate and before the new one's FormActivate. A null
    // window never gets this far, so the last real one is remembered while the frame is out of
    // focus.
    lastActivated_ = window;
    if (auto* c = qobject_cast<TMDIChild*>(window->widget())) c->FormActivate();
}

void TMainForm::updateWindowMenu() {
    FillWindowMenu(*WindowMenu, *MdiArea,
                   {WindowCascadeItem, WindowTileItem, WindowArrangeItem, WindowMinimizeItem});
}

void TMainForm::FileNewItemClick() { NewProject(); }

void TMainForm::FileCloseItemClick() {
    if (QMdiSubWindow* w = MdiArea->currentSubWindow()) w->close();
}

// Saves the active project's end image. The tool bar's save button and the Save As item both end
// up here.
void TMainForm::FileSaveItemClick() {
    if (TMDIChild* c = ActiveChild()) c->SaveEndImage();
}

void TMainForm::FileSaveAsItemClick() { FileSaveItemClick(); }

// Averages the pictures of the open projects into one file on a background run. The checks and the
// file dialog come first; then the input is prepared, the signals are connected and the run is
// started. While averageRun_ is set, RunGoing keeps other runs from starting.
void TMainForm::PrumerOkenClick() {
    if (RunGoing()) return;
    std::vector<const Project*> projects;
    for (int i = 0; i < ChildCount(); ++i) projects.push_back(&Child(i)->Model());
    const auto withPictures = std::count_if(projects.begin(), projects.end(),
                                            [](const Project* p) { return p->HasImages(); });
    // Only windows with pictures count towards the two needed: three windows of which one has
    // pictures are refused. PrepareAverage is still handed every project, the empty ones included.
    if (withPictures < 2) {
        UserDialogs::Current().ShowNotice(
            QStringLiteral("Průměr potřebuje aspoň dvě okna s obrázky."), this);
        return;
    }
    const QString path = UserDialogs::Current().Execute(AverageDialog, this);
    if (path.isEmpty()) return;
    const TMDIChild* active = ActiveChild();
    RunCommand(this, [&] {
        auto average = std::make_shared<const AverageOfProjects>(
            PrepareAverage(projects, active ? active->Model().Output : OutputSettings{}));
        auto run = std::make_unique<BackgroundRun>();
        connect(run.get(), &BackgroundRun::Delivered, this,
                [this](int percent, const MemoryStream*) {
                    // A negative percentage is not progress and is passed over.
                    if (percent >= 0) ShowRowProgress(percent);
                });
        connect(
            run.get(), &BackgroundRun::Ended, this,
            [this, path, count = average->pictures.size()](BackgroundRun::Outcome outcome,
                                                           const QString& message) {
                // The handler is called by the run's own signal, so the object cannot be destroyed
                // on the spot; deleteLater waits for the event loop, and the parent takes it along
                // if the main window goes first. Releasing it must come before onRunStateChanged,
                // or RunGoing would still report a run and leave the commands disabled.
                BackgroundRun* done = averageRun_.release();
                done->setParent(this);
                done->deleteLater();
                ClearRowProgress();
                onRunStateChanged();
                switch (outcome) {
                    case BackgroundRun::Outcome::Completed:
                        SetStatusText(
                            QStringLiteral("Hotovo: průměr %1 obrázků v %2").arg(count).arg(path));
                        break;
                    case BackgroundRun::Outcome::Cancelled:
                        SetStatusText(
                            QStringLiteral("Přerušeno: průměr nebyl uložen (%1).").arg(path));
                        break;
                    case BackgroundRun::Outcome::Failed:
                        SetStatusText(QString());
                        UserDialogs::Current().ShowError(message, this);
                        break;
                }
            });
        // The work holds its own share of the prepared average, so the data lives as long as the
        // run needs it, after this function has returned. The path is converted here, before the
        // run starts.
        run->Start([average, file = LocalPath(path)](BackgroundRun& r) {
            WriteAverage(*average, file, [&r](int percent) { r.Progress(percent); });
        });
        averageRun_ = std::move(run);
        onRunStateChanged();
    });
}

void TMainForm::FileExitItemClick() { close(); }

// Goes through the windows with unsaved pairs or an unsaved warp and asks each in turn. The first
// refusal ignores the event, which keeps the program open, and the remaining windows are not
// asked.
void TMainForm::closeEvent(QCloseEvent* event) {
    for (QMdiSubWindow* w : MdiArea->subWindowList()) {
        auto* c = qobject_cast<TMDIChild*>(w->widget());
        if (!c || (!c->HasUnsavedPairs() && !c->HasUnsavedWarp())) continue;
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
    if (TMDIChild* c = ActiveChild()) c->LoadVectors();
}

void TMainForm::UlozeniVektoruClick() {
    TMDIChild* c = ActiveChild();
    // A running project's vectors are not saved, even if the command gets here by another way than
    // its menu item.
    if (!c || c->Running()) return;
    c->SaveVectors();
}

void TMainForm::WindowCascadeItemClick() { MdiArea->cascadeSubWindows(); }
void TMainForm::WindowTileItemClick() { TileStacked(*MdiArea); }
void TMainForm::WindowArrangeItemClick() { ArrangeMinimized(*MdiArea); }
void TMainForm::WindowMinimizeItemClick() { MinimizeAll(*MdiArea); }

void TMainForm::HelpAboutItemClick() { About->exec(); }

// The help window is made on first use and kept. The call that raises it and the one that
// activates it matter when it is already open behind others, where show alone changes nothing.
void TMainForm::HelpItemClick() {
    if (!help_) help_ = new HelpWindow(this);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

// Passes the tool to the active window's editor; fromToolBar says whether the choice is announced
// in the status bar. Without a window, or during a run, only the buttons and menu marks change,
// and ToolMode reports the choice from them.
void TMainForm::applyTool(Tool tool, bool fromToolBar) {
    // A running project takes the tool when its run ends.
    if (TMDIChild* c = ActiveChild(); c && !c->Running()) c->Editor().ChooseTool(tool, fromToolBar);
}

// Brings button and menu in line whichever was clicked. setChecked does not emit clicked or
// triggered, so the handlers that call this are not called again.
void TMainForm::selectTool(QToolButton* button, QAction* item) {
    for (QAction* a : {Zadavani, Uprava, CutItem}) a->setChecked(a == item);
    button->setChecked(true);
}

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
void TMainForm::ZadavaniClick() {
    selectTool(SipkyButton, Zadavani);
    // A tool key is announced like the tool bar button, a menu choice stays silent. TakeByKey runs
    // before applyTool looks for a window, so the mark of the key is cleared even when the tool
    // reaches no editor and cannot leak into a later menu choice.
    applyTool(Tool::Enter, toolKeys_->TakeByKey());
}
void TMainForm::UpravaClick() {
    selectTool(UpravaButton, Uprava);
    applyTool(Tool::Edit, toolKeys_->TakeByKey());
}
void TMainForm::CutItemClick() {
    selectTool(CutBtn, CutItem);
    applyTool(Tool::Delete, toolKeys_->TakeByKey());
}

void TMainForm::VykresliButtonClick() {
    if (TMDIChild* c = ActiveChild()) c->ShowLines();
}

void TMainForm::ZmBarNakClick() {
    // A cancelled colour dialog returns an empty optional and leaves the stored colour as it was.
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
void TMainForm::ParametryButtonClick() { ZmenaParamClick(); }
void TMainForm::ZmenaParamClick() {
    // The active window's selected pairs when it has some, else the values
    // for new pairs.
    TMDIChild* c = ActiveChild();
    // A running project counts as having nothing selected, so the dialog then edits the values for
    // new pairs and the pairs in use stay untouched.
    const int count = c && !c->Running() ? c->Selection().SelectedCount() : 0;
    if (count == 0) {
        ParamDialog->exec();
        return;
    }
    // The dialog gets the shared values and writes the answer into the same object. If three pairs
    // agree in A but not in B, only A starts out filled in, and a B still missing on accept leaves
    // each pair its own. After a cancel the edits are dropped with v.
    PartialParameters v = c->Selection().SelectionParameters();
    if (ParamDialog->ExecForSelection(v, count) == QDialog::Accepted)
        c->Selection().SetSelectionParameters(v);
}

void TMainForm::WarpButtonClick() {
    TMDIChild* c = ActiveChild();
    if (c && !RunGoing()) c->WarpingClick();
}

void TMainForm::MorphButtonClick() {
    if (TMDIChild* c = ActiveChild())
        c->MorphingClick();
    else
        AskForMorph();  // the count is kept even without a window
}

void TMainForm::SekvenceClick() { runSequenceDialog({}, 0); }

// Opens the sequence dialog with these windows listed first and chosen, and the frame count
// preset; a count of 0 keeps the dialog's own.
void TMainForm::ShowSequence(const std::vector<TMDIChild*>& windows, int frames) {
    runSequenceDialog(windows, frames);
}

// Writes the dialog's choice to a sequence file while the dialog is still open, so its notices
// belong to the dialog and the user can correct the choice. `windows` must be the very list the
// dialog was filled from, because Chosen returns positions in it.
void TMainForm::saveSequence(const std::vector<TMDIChild*>& windows) {
    const std::vector<int> chosen = SequenceDlg->Chosen();
    if (chosen.size() < 2) {
        UserDialogs::Current().ShowNotice(
            QStringLiteral("Sekvence potřebuje aspoň dva projekty s obrázky a páry."), SequenceDlg);
        return;
    }
    // The file names the projects' files: each must hold what its window
    // shows.
    SequenceFileData sequence;
    sequence.frames = SequenceDlg->Frames->value();
    for (const int i : chosen) {
        const TMDIChild* c = windows[static_cast<std::size_t>(i)];
        // The file holds paths, not pairs. A project never saved has no path to list, and one with
        // unsaved pairs would be read back without them, so either stops the whole save before a
        // file name is asked for.
        if (c->ProjectPath().empty() || c->HasUnsavedPairs()) {
            UserDialogs::Current().ShowNotice(
                QStringLiteral("Sekvence se ukládá jako seznam souborů projektů, a projekt okna "
                               "%1 %2. Uložte jej nejprve (Soubor > Uložit projekt…).")
                    .arg(c->windowTitle(), c->ProjectPath().empty()
                                               ? QStringLiteral("není uložen v souboru")
                                               : QStringLiteral("má neuložené změny párů")),
                SequenceDlg);
            return;
        }
        sequence.projects.push_back(c->ProjectPath());
    }
    const QString path = UserDialogs::Current().Execute(SequenceSaveDialog, SequenceDlg);
    if (path.isEmpty()) return;
    RunCommand(SequenceDlg, [&] {
        SaveSequenceFile(LocalPath(path), sequence);
        SetStatusText(QStringLiteral("Sekvence uložena: %1").arg(path));
    });
}

// Shows the sequence dialog and starts the chosen steps as one run. Windows 3 and 1 asked for out
// of three open ones are listed as 3, 1, 2 with the first two checked; a window named twice
// appears once.
void TMainForm::runSequenceDialog(const std::vector<TMDIChild*>& first, int frames) {
    if (RunGoing()) return;
    // The windows that can be a step: pictures and pairs; those asked for
    // first, in their order, and only they chosen.
    std::vector<TMDIChild*> windows;
    for (TMDIChild* c : first)
        if (std::find(windows.begin(), windows.end(), c) == windows.end()) windows.push_back(c);
    for (int i = 0; i < ChildCount(); ++i)
        if (std::find(windows.begin(), windows.end(), Child(i)) == windows.end())
            windows.push_back(Child(i));
    std::vector<TMDIChild*> steps;
    QStringList names;
    std::vector<bool> checked;
    for (TMDIChild* c : windows) {
        const Project& p = c->Model();
        // A window without pictures or pairs is left out altogether. Title, check mark and window
        // are added together below this line, so the same position means the same project in all
        // three lists.
        if (!p.HasImages() || p.Pairs == nullptr) continue;
        // Shows only the file's own name, "/a/b.png" as "b.png", and a question mark for a picture
        // without a file. decodeName is needed because the stored name is bytes in the file
        // system's encoding.
        const auto file = [](const std::string& name) {
            return name.empty()
                       ? QStringLiteral("?")
                       : QFileInfo(QFile::decodeName(QByteArray::fromStdString(name))).fileName();
        };
        names << QStringLiteral("%1: %2 → %3")
                     .arg(c->windowTitle(), file(p.StartFile), file(p.EndFile));
        // With no windows asked for, every usable one starts out checked.
        checked.push_back(first.empty() || std::find(first.begin(), first.end(), c) != first.end());
        steps.push_back(c);
    }
    // Has to happen before the dialog is filled and the save button connected: from here on
    // `windows` holds just the listed projects, and positions in the dialog are positions in it.
    windows = std::move(steps);
    if (windows.size() < 2) {
        UserDialogs::Current().ShowNotice(
            QStringLiteral("Sekvence potřebuje aspoň dva projekty s obrázky a páry."), this);
        return;
    }
    SequenceDlg->SetWindows(names, checked);
    if (frames > 0) SequenceDlg->Frames->setValue(frames);
    const QMetaObject::Connection save = connect(SequenceDlg->SaveBtn, &QPushButton::clicked, this,
                                                 [this, &windows] { saveSequence(windows); });
    const int answer = SequenceDlg->exec();
    // The connection refers to a local list and the dialog outlives this call. Left connected, the
    // next click on its save button would reach a list that is gone, and each opening would add
    // one more handler.
    disconnect(save);
    if (answer != QDialog::Accepted) return;
    const std::vector<int> chosen = SequenceDlg->Chosen();
    const MorphRequest request = SequenceDlg->Request();
    // Checked again, because the user can uncheck projects in the dialog after the list passed the
    // first test.
    if (chosen.size() < 2) {
        UserDialogs::Current().ShowNotice(
            QStringLiteral("Sekvence potřebuje aspoň dva projekty s obrázky a páry."), this);
        return;
    }
    if (request.videoMissing) {
        UserDialogs::Current().ShowNotice(QStringLiteral("Není zvolen soubor videa."), this);
        return;
    }
    std::vector<MorphJob> jobs;
    for (const int i : chosen) {
        jobs.push_back(MorphJobOf(windows[static_cast<std::size_t>(i)]->Model()));
        // Each job is compared with the first, which is enough for all to be equal. The first job
        // compares with itself. With 640x480, 640x480 and 800x600 the third one stops the
        // sequence, and nothing has been started yet.
        if (jobs.back().width != jobs.front().width || jobs.back().height != jobs.front().height) {
            UserDialogs::Current().ShowNotice(
                QStringLiteral("Obrázky projektů sekvence musí mít stejnou velikost."), this);
            return;
        }
    }
    // The whole sequence runs in the window of its first step, which then counts as the running
    // one for RunGoing and the menus.
    windows[static_cast<std::size_t>(chosen.front())]->RunSequence(std::move(jobs), request);
}

// Shows the morph dialog with the given settings and the last targets filled in, and returns the
// request, or nothing when another run is going or the dialog yields no frames.
std::optional<MorphRequest> TMainForm::AskForMorph(const OutputSettings& settings,
                                                   const MorphTargets& last) {
    if (RunGoing()) return std::nullopt;
    PocSnimDlg->Settings->SetSettings(settings);
    // A project's own last frame count replaces the common one before the dialog shows, and stays
    // in place even if the dialog is cancelled.
    if (last.frames) FrameCount = *last.frames;
    PocSnimDlg->ShowTargets(last);
    PocSnimDlg->exec();
    MorphRequest request = PocSnimDlg->Request();
    // The result of exec is not looked at: zero frames in the request is the sign that no morph is
    // wanted, and FrameCount is then left alone.
    if (request.job.frames == 0) return std::nullopt;
    FrameCount = request.job.frames;
    return request;
}
