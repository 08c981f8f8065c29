#pragma once
// The project window: a child of the main window's MDI area holding one
// project, shown in the start view and the end view side by side. The
// window routes its commands to its parts: the views (PairViews), the runs
// (ProjectRunner) and the files (ProjectFiles), with the mouse tools
// (PairEditor) between the views and the project.

#include <QWidget>
#include <cstdint>
#include <memory>

#include "editing/paireditor.h"
#include "editing/undoablecommands.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "windows/clientsize.h"
#include "windows/facesuggester.h"
#include "windows/linetoggle.h"
#include "windows/paircheck.h"
#include "windows/pairviews.h"
#include "windows/projectfiles.h"
#include "windows/projectrunner.h"
#include "windows/projectwindowhost.h"
#include "windows/runcommands.h"
#include "windows/selectionactions.h"

class TMDIChild : public QWidget {
    Q_OBJECT
public:
    explicit TMDIChild(zeltra::ProjectWindowHost& frame, QWidget* parent = nullptr);
    ~TMDIChild() override;

    // The project this window holds.
    zeltra::Project& Model() { return project_; }
    const zeltra::Project& Model() const { return project_; }
    zeltra::PairViews& Views() const { return *views_; }

    zeltra::ImageView* Im_Poc_Obr;  // start view
    zeltra::ImageView* Im_Kon_Obr;  // end view

    // Activation: Mode follows the selected tool unless there is no image yet.
    void FormActivate();
    // The window is no longer the active one: a drag under way is abandoned.
    void FormDeactivate();
    // The mouse tools of this window.
    zeltra::PairEditor& Editor() { return editor_; }
    // The commands over the selected pairs (keys, Delete, copy a line).
    zeltra::SelectionActions& Selection() { return *selection_; }
    // Asks for a picture and makes it the start and the end image.
    void LoadStartImage();
    // Loads the end image (both images when the project has none yet).
    void LoadEndImage();
    // Asks for a file name and saves the end image (pads rows that a
    // rotation left unaligned); whether it was saved.
    bool SaveEndImage();
    // Asks for a vector file and adds its pairs, drawn when lines are shown.
    void LoadVectors();
    // Asks for a file name and saves the pairs as a vector file; whether
    // they were saved.
    bool SaveVectors();
    // The show-vectors toggle was pressed: the lines drawn again or wiped
    // off (during a run: when it has ended).
    void ShowLines();

    bool HasUnsavedPairs() const { return files_.HasUnsavedPairs(); }
    void MarkPairsSaved() { files_.MarkPairsSaved(); }
    // Whether the end picture holds a warp that was not saved.
    bool HasUnsavedWarp() const { return files_.HasUnsavedWarp(); }
    // The project file this window was opened from or saved to last; empty
    // for none.
    const std::string& ProjectPath() const { return files_.ProjectPath; }
    // Saves the project (its pictures' files, pairs and the frame's
    // parameters for new pairs) to `path`; whether it was saved.
    bool SaveProject(const std::string& file);
    // Takes in an opened project file read from `file`: its pictures (an end
    // picture that cannot be read is told, the rest still opens), its pairs
    // in their order; nothing to undo and nothing unsaved afterwards. A start
    // picture that cannot be read is told and nothing is taken in: returns
    // false, and the window is to go.
    bool RestoreProject(const zeltra::ProjectFileData& project, const std::string& file);
    // Files dropped on the window or named on the command line: the first
    // picture becomes the start (and end) picture, a second one the end
    // picture; vector files add their pairs; project files are handed on
    // (ProjectFileDropped).
    void TakeFiles(const std::vector<std::string>& files);

    // Before unsaved pairs or an unsaved warp of the end picture are lost:
    // asks for each to save it, to give it up or to keep the window;
    // whether the window may go.
    bool MayClose();

    // Commands of the project window's own menus.
    void RotacePo90Click();
    void RotaceProti90Click();
    void HorizontallyClick();
    void VerticallyClick();
    void WarpingClick();
    void MorphingClick();
    void NahledMorphinguClick();
    // Suggests pairs from the faces of the two pictures on a worker thread;
    // they are added as one step, or the user is told why none were.
    void SuggestFacePairsClick();
    bool SuggestingPairs() const { return faces_->Running(); }
    // "Zarovnat koncový obrázek podle obličejů": the end picture laid by its
    // face onto the start picture's face on a worker thread, as one step
    // that can be undone, or the user is told why it was not.
    void AlignEndImageClick();
    // "Kontrola párů…": the batch tool's check of the pairs on a worker
    // thread, its report in a notice when it ends.
    void CheckPairsClick();
    bool CheckingPairs() const { return check_->Running(); }
    // The selected pairs' (or the picked pair's) line of the view the
    // pointer was on last becomes their line on the other view.
    void KopirovatCaruClick();
    // Scrolls to the picked pair (else the first selected one) on the view
    // the pointer was on last.
    void UkazatParClick();
    // Takes back the newest change of the project, or does again the newest
    // one taken back, and shows the result.
    void Undo();
    void Redo();
    // The warp and the morph on this window, with progress on the main
    // window and the results shown (the callers check for pairs). Each
    // starts a run on a worker thread and returns; the window stays
    // responsive, its own commands and mouse editing are refused until the
    // run has ended (RunStateChanged(false)). A cancelled warp leaves the end
    // image as it was; a cancelled morph leaves the frames done so far.
    void RunWarpCommand();
    void RunMorphCommand(std::int32_t frames, const QString& prefix);
    // A sequence of several windows' projects, run and shown in this window.
    void RunSequence(std::vector<zeltra::MorphJob> steps, const zeltra::MorphRequest& request);
    // Whether a warp or a morph of this window is going on.
    bool Running() const { return runner_->Running(); }
    // Asks the run to stop at its next row; returns at once.
    void CancelRun() { runner_->Cancel(); }
    // Ends a drag under way (a moved point goes back); whether there was one.
    bool EndDrag();

    // Mouse handlers of the two views; positions in image pixels. Each
    // forwards to the editor.
    void Im_Poc_ObrMouseDown(Qt::MouseButton button, int X, int Y);
    void Im_Poc_ObrMouseMove(int X, int Y);
    void Im_Poc_ObrMouseUp(Qt::MouseButton button, int X, int Y);
    void Im_Kon_ObrMouseDown(Qt::MouseButton button, int X, int Y);
    void Im_Kon_ObrMouseMove(int X, int Y);
    void Im_Kon_ObrMouseUp(Qt::MouseButton button, int X, int Y);

    // The views' own commands, as PairViews has them.
    void DrawPairs() { views_->DrawPairs(); }
    void ReloadViews() { views_->ReloadViews(); }
    void LayoutForImage() { views_->LayoutForImage(); }
    zeltra::MorphPreviewPanel* Preview() const { return views_->Preview(); }
    void ShowPreview(bool shown) { views_->ShowPreview(shown); }
    void FollowProject(bool pictures = false) { views_->FollowProject(pictures); }
    double Zoom() const { return views_->Zoom(); }
    void SetZoom(double scale) { views_->SetZoom(scale); }
    zeltra::ZoomArea* Area() const { return views_->Area(); }
    const RadaVektoru* Hovered() const { return views_->Hovered(); }

    QSize sizeHint() const override;

signals:
    // A run of this window has started or ended.
    void RunStateChanged(bool running);
    // A project file was dropped on the window; it opens in a window of its own.
    void ProjectFileDropped(const std::string& file);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormClose();
    void FormKeyPress(QChar key);
    // A press on a view as the view reports it (see ImageView::PressedAt).
    void pressAt(zeltra::View view, Qt::MouseButton button, int X, int Y, QPointF exact,
                 bool shift);
    // Whether the project has images; tells the user when it has none.
    bool hasImagesOrSays();
    // Runs a rotation or flip on the data, then lays out, reloads and draws.
    void transform(zeltra::Turn turn);
    void stepHistory(bool redo);
    // Loads the chosen picture as both images (start image load, steps after
    // the dialog).
    void takeStartImage(const std::string& file);
    // Takes the picture as the end image; one of another size is brought to
    // the project's size as the user chooses. Whether it was taken (not
    // when the user cancelled, nor yet when it is being laid by its face:
    // takeFitted takes it then).
    bool takeEndImage(const std::string& file);
    // The end picture laid by its face (faces_), as read from
    // `fitFile_` or, without one, made from the project's own.
    void takeFitted();
    // Starts laying the project's own end picture by its face, the faces
    // chosen as a suggestion chooses them (a view zoomed in on one picks it).
    void startAlignment();

    zeltra::Project project_;
    zeltra::ProjectWindowHost& frame_;
    zeltra::PairViews* views_;
    zeltra::ClientSize* clientSize_;
    zeltra::LineToggle lines_;
    zeltra::PairEditor editor_;
    zeltra::ProjectFiles files_;
    zeltra::SelectionActions* selection_;
    // Declared after the project: its worker ends before the project goes.
    std::unique_ptr<zeltra::ProjectRunner> runner_;
    zeltra::FaceSuggester* faces_;
    zeltra::PairCheck* check_;
    zeltra::RunCommands* runs_;
    // The status text that counted the pairs suggested from faces, and the
    // history's state it was true of.
    QString faceText_;
    std::uint64_t faceState_ = 0;
    // The file whose picture is being laid by its face as the end picture;
    // empty while the project's own end picture is.
    std::string fitFile_;
    // Faces of very different sizes: the user chose to lay the end picture
    // by its face first; the suggestion follows the fit (suggestAfterFit_),
    // asks nothing and says the picture was laid (alignedFirst_).
    bool suggestAfterFit_ = false;
    bool alignedFirst_ = false;
};
