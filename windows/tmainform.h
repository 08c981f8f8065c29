#pragma once
// The main window: the MDI frame with the menu, the tool bar, the progress
// bar and the status bar; the settings of the run (parameters for new pairs,
// morph frame count, line colours) and the common dialogs. Every command is
// routed to the active project window or opens a dialog.

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "editing/tools.h"
#include "model/radavektoru.h"
#include "windows/backgroundrun.h"
#include "windows/maincontrols.h"
#include "windows/projectopener.h"
#include "windows/projectwindowhost.h"
#include "windows/userdialogs.h"

class QMdiSubWindow;
class TMDIChild;
class TAbout;
namespace zeltra {
class HelpWindow;
class ShortcutWatch;
class ViewToggles;
}  // namespace zeltra
class TParamDialog;
class TPocSnimDlg;
class TSequenceDlg;

class TMainForm : public QMainWindow,
                  public zeltra::MainControls,
                  public zeltra::ProjectWindowHost,
                  public zeltra::OpenerHost {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Settings of the run; nothing saves them.
    float ParamA = zeltra::kNewPairA;
    float ParamB = zeltra::kNewPairB;
    float ParamP = zeltra::kNewPairP;
    std::int32_t FrameCount = 5;
    std::int32_t ProjectCount = 0;
    std::uint32_t DrawnColor = 0x00FF00;   // 0x00BBGGRR: green
    std::uint32_t ActiveColor = 0x0000FF;  // red
    QColor DrawnColorQ() const override;
    QColor ActiveColorQ() const override;

    // The common dialogs, shared by all project windows.
    zeltra::FileDialog OpenDialog;
    zeltra::FileDialog SaveDialog;
    zeltra::FileDialog SaveDialogVek;
    zeltra::FileDialog OpenVekDlg;
    zeltra::FileDialog AverageDialog;

    TAbout* About;
    TParamDialog* ParamDialog;
    TPocSnimDlg* PocSnimDlg;
    TSequenceDlg* SequenceDlg;

    // The morph dialog: reads the count and keeps it; the request, unless
    // cancelled or a run is going on.
    std::optional<zeltra::MorphRequest> AskForMorph(const zeltra::OutputSettings& settings = {},
                                                    const zeltra::MorphTargets& last = {}) override;

    // The one status text of the status bar. It stays while menu items and
    // buttons show their hints over it, and comes back when they are gone.
    void SetStatusText(const QString& text) override;
    QString StatusText() const override;
    // The hint shown over the status text, or empty.
    QString StatusHintText() const;

    // The active project window, or null.
    TMDIChild* ActiveChild() const;
    int ChildCount() const;
    TMDIChild* Child(int i) const;

    // The percentage of a warp or morph pass in the status bar and on the
    // progress bar (a run delivers it a few dozen times a second).
    void ShowRowProgress(int percent) override;
    void ClearRowProgress() override;
    // Whether any project window is running a warp or a morph.
    bool RunGoing() const;

    // The idle Mode of the selected tool.
    std::int32_t ToolMode() const override;

    // The rest of what a project window asks of its frame.
    zeltra::PairParameters NewPairParameters() const override;
    void EditPairParameters(RadaVektoru& pair, int number) override;
    bool VectorsShown() const override;
    bool PairNumbersShown() const override;
    void ShowPairInfo(const QString& text) override;
    zeltra::FileDialog& ImageOpenDialog() override { return OpenDialog; }
    zeltra::FileDialog& ImageSaveDialog() override { return SaveDialog; }
    zeltra::FileDialog& VectorOpenDialog() override { return OpenVekDlg; }
    zeltra::FileDialog& VectorSaveDialog() override { return SaveDialogVek; }

    // A new project window, the active one.
    TMDIChild& NewProject() override;
    void UpdateMenuItems();
    // Undo and redo items for the active window's history.
    void UpdateUndoItems() override;
    void ShowSequence(const std::vector<TMDIChild*>& windows, int frames) override;
    void TakeNewPairParameters(const zeltra::PairParameters& p) override {
        ParamA = p.A;
        ParamB = p.B;
        ParamP = p.P;
    }

    // Command handlers.
    void FileNewItemClick();
    void FileCloseItemClick();
    void FileSaveItemClick();
    void FileSaveAsItemClick();
    void FileExitItemClick();
    void OpenProjectItemClick();
    void SaveProjectItemClick();
    // Opens a project file in a new project window (a sequence file: its
    // projects, then the sequence dialog); a file that cannot be read is
    // told and opens nothing.
    void OpenProject(const std::string& file);
    // Files from the command line, named by the bytes of the arguments: each
    // project file in its own window, the pictures and vector files together
    // in one new window.
    void OpenFiles(const std::vector<std::string>& files) { opener_.OpenFiles(files); }
    void UndoItemClick();
    void RedoItemClick();
    void NacPocObrClick();
    void NacKonObrClick();
    void NacteniVektoruClick();
    void UlozeniVektoruClick();
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowArrangeItemClick();
    void WindowMinimizeItemClick();
    void HelpAboutItemClick();
    // Shows the help window (made at the first call).
    void HelpItemClick();
    zeltra::HelpWindow* Help() const { return help_; }
    void SipkyButtonClick();
    void UpravaButtonClick();
    void CutBtnClick();
    void ZadavaniClick();
    void UpravaClick();
    void CutItemClick();
    void VykresliButtonClick();
    void ZmBarNakClick();
    void Aktivnch1Click();
    void ParametryButtonClick();
    void ZmenaParamClick();
    void WarpButtonClick();
    void MorphButtonClick();
    // "Sekvence…": the open windows' projects as one sequence, chosen and
    // ordered in TSequenceDlg, run in the first of them.
    void SekvenceClick();
    // The sequence's save dialog ("Uložit…" in the sequence dialog).
    zeltra::FileDialog SequenceSaveDialog;
    // The open windows' start pictures averaged by their pairs' start lines
    // into a file chosen in AverageDialog, on a worker thread with progress
    // and "Přerušit" as a run has (it counts as a run: one at a time).
    void PrumerOkenClick();
    bool Averaging() const { return averageRun_ != nullptr; }
    // Stops the run of the project window that has one, and the average.
    void CancelRunClick();
    // Escape while a run goes: ends a drag in the active window if there is
    // one, else stops the run.
    void EscapeClick();

protected:
    // Ends the program once every project window with unsaved pairs was
    // saved or given up; a cancel keeps everything open.
    void closeEvent(QCloseEvent* event) override;

private:
    // What the actions, buttons and menus do.
    void connectCommands();
    void updateWindowMenu();
    void onSubWindowActivated(QMdiSubWindow* window);
    void onRunStateChanged();
    // The active window's zoom in its status bar field.
    void showZoom();
    // The sequence dialog over the windows with pictures and pairs, those of
    // `first` listed first in their order and alone chosen (all when it is
    // empty); `frames` a step unless 0. Runs what the user asks for.
    void runSequenceDialog(const std::vector<TMDIChild*>& first, int frames);
    // "Uložit…" of the sequence dialog: the chosen windows' project files in
    // order, refused while one has none or unsaved pairs.
    void saveSequence(const std::vector<TMDIChild*>& windows);
    // The count of the active window's pairs whose lines point opposite ways.
    void showOppositePairs();
    // Step A of a tool command: the active window takes the idle Mode; from
    // the tool bar also the status text.
    void applyTool(zeltra::Tool tool, bool fromToolBar);
    // Step B: the radio group of buttons and check marks.
    void selectTool(QToolButton* button, QAction* item);

    zeltra::ProjectOpener opener_{*this, *this};
    QPointer<QMdiSubWindow> lastActivated_;
    QList<QAction*> needWindow_;
    // The actions that change the active project, refused during its run.
    QList<QAction*> changeProject_;
    QLabel* statusText_ = nullptr;
    zeltra::HelpWindow* help_ = nullptr;
    // Whether a tool item was triggered by its key (F2-F4).
    zeltra::ShortcutWatch* toolKeys_ = nullptr;
    zeltra::ViewToggles* viewToggles_ = nullptr;
    // The average going on, if any (on copies of the windows' pictures).
    std::unique_ptr<zeltra::BackgroundRun> averageRun_;
};

// The one main window of the run.
extern TMainForm* MainForm;
