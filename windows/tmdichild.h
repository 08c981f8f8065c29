#pragma once
// The project window: a child of the main window's MDI area holding the
// start view and the end view side by side, over the project's data.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editing/editorhost.h"
#include "editing/paireditor.h"
#include "editing/undoablecommands.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "windows/backgroundrun.h"
#include "windows/imageview.h"
#include "windows/morphpreviewpanel.h"
#include "windows/projectwindowhost.h"
#include "windows/zoomarea.h"

namespace zeltra {
struct MorphOutputs;
}
// Whether the file is a project file (by its extension ".zeltra").
bool IsProjectFile(const QString& path);

class TMDIChild : public QWidget, public zeltra::Project, private zeltra::EditorHost {
    Q_OBJECT
public:
    explicit TMDIChild(zeltra::ProjectWindowHost& frame, QWidget* parent = nullptr);
    ~TMDIChild() override;

    zeltra::ImageView* Im_Poc_Obr;  // start view
    zeltra::ImageView* Im_Kon_Obr;  // end view

    // Activation: Mode follows the selected tool unless there is no image yet.
    void FormActivate();
    // The window is no longer the active one: a drag under way is abandoned.
    void FormDeactivate();
    // The mouse tools of this window.
    zeltra::PairEditor& Editor() { return editor_; }
    // Asks for a picture and makes it the start and the end image.
    void LoadStartImage();
    // Loads the end image (both images when the project has none yet).
    void LoadEndImage();
    // Saves the end image (pads rows that a rotation left unaligned).
    void SaveEndImage();
    // Asks for a file name and saves the pairs as a vector file; whether
    // they were saved.
    bool SaveVectors();

    // Whether the pairs differ from what was last saved or loaded (a vector
    // file, a project). Undoing back to that state makes them saved again.
    bool HasUnsavedPairs() const;
    void MarkPairsSaved();
    // The project file this window was opened from or saved to last; empty
    // for none.
    QString ProjectPath;
    // What a project file holds of this window, with the frame's parameters
    // for new pairs.
    zeltra::ProjectFileData ProjectData(const zeltra::PairParameters& newPairs) const;
    // Takes in an opened project file: its pictures (one that cannot be read
    // is told, the rest still opens), its pairs in their order; nothing to
    // undo and nothing unsaved afterwards.
    void RestoreProject(const zeltra::ProjectFileData& project);
    // Files dropped on the window or named on the command line: the first
    // picture becomes the start (and end) picture, a second one the end
    // picture; vector files add their pairs; project files open in windows
    // of their own.
    void TakeFiles(const QStringList& paths);

    // Before unsaved pairs are lost: asks to save them, to give them up or
    // to keep the window; whether the window may go.
    bool MayClose();

    // Commands of the project window's own menus.
    void RotacePo90Click();
    void RotaceProti90Click();
    void HorizontallyClick();
    void VerticallyClick();
    void WarpingClick();
    void MorphingClick();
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
    void RunMorphCommand(std::int32_t frames, const QString& prefix,
                         const zeltra::MorphOutputs& outputs);
    // Whether a warp or a morph of this window is going on.
    bool Running() const { return run_ != nullptr; }
    // Asks the run to stop at its next row; returns at once.
    void CancelRun();

    // Mouse handlers of the two views; positions in image pixels. Each
    // forwards to the editor.
    void Im_Poc_ObrMouseDown(Qt::MouseButton button, int X, int Y);
    void Im_Poc_ObrMouseMove(int X, int Y);
    void Im_Poc_ObrMouseUp(Qt::MouseButton button, int X, int Y);
    void Im_Kon_ObrMouseDown(Qt::MouseButton button, int X, int Y);
    void Im_Kon_ObrMouseMove(int X, int Y);
    void Im_Kon_ObrMouseUp(Qt::MouseButton button, int X, int Y);

    // Line display: every pair's start vektor on the start view and end
    // vektor on the end view, in the drawn colour; the canvases are left with
    // the active colour. None of them reloads a view first.
    void DrawPairs();
    void DrawStartVectors();
    void DrawEndVectors();
    // Both views from their buffers (black squares while there is no image).
    void ReloadViews();

    // Lays the window out for the current image size: views at (10, 10) and
    // (ImgWidth + 20, 10), client area (2 * ImgWidth + 30) x (ImgHeight + 20)
    // at 1:1 (zoomed: the views' shown sizes). A window that would not fit
    // the frame is made as large as fits, with scroll bars. With the morph
    // preview shown, its view follows the two views and its controls go
    // below them.
    void LayoutForImage();

    // The live morph preview ("&Náhled morphingu" turns it on and off).
    zeltra::MorphPreviewPanel* Preview() const { return preview_; }
    void ShowPreview(bool shown);
    void NahledMorphinguClick();
    // Tells the preview that the pairs (and with `pictures` the images) may
    // have changed; it computes a new frame only when they did. Every change
    // of the images must call it with `pictures`.
    void FollowProject(bool pictures = false);

    // Zoom of both views (screen pixels per image pixel), 1 at the start.
    // The point under `at` (a position in the scrolling area's viewport)
    // stays put; without one, the middle of the viewport.
    double Zoom() const { return zoom_; }
    void SetZoom(double scale);
    void SetZoomAt(double scale, QPoint at);
    void ZoomIn();
    void ZoomOut();
    void ZoomActual();
    // The largest zoom at which both views fit the window.
    void ZoomFit();
    zeltra::ZoomArea* Area() const { return area_; }
    // The pair under the pointer, or null.
    const RadaVektoru* Hovered() const;
    // The overlay of both views changed (labels shown or hidden).
    void UpdateOverlay();

    QSize sizeHint() const override;

signals:
    // A run of this window has started or ended.
    void RunStateChanged(bool running);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormClose();
    void FormKeyPress(QChar key);
    void setClientSize(int w, int h);
    // The window's layout without images: two black squares, and the
    // preview's third one when it is shown.
    void layoutWithoutImage();
    // The preview's view at `left` (w x h) and its controls below the views;
    // the client area grows to hold them.
    void placePreview(int left, int w, int h);
    // The same without resizing the window (a zoom keeps the window's size);
    // returns the client area the views and the preview need.
    QSize arrangePreview(int left, int w, int h);
    QSize shownImageSize() const;
    // The pair numbers and the highlighted pair, over one view.
    void paintOverlay(zeltra::View v, QPainter& p) const;
    void hoverAt(zeltra::View v, int X, int Y);
    void setHovered(const RadaVektoru* pair);
    // Whether `pair` is still one of the listed pairs.
    bool listed(const RadaVektoru* pair) const;
    // Whether the project has images; tells the user when it has none.
    bool hasImagesOrSays();
    static void setCanvasColours(zeltra::ImageView* view, const QColor& colour);
    void drawVectors(bool start, bool end);
    zeltra::ImageView* view(zeltra::View v) const;
    // One view from its buffer (a black square while there is no image).
    void reloadView(zeltra::View v);
    // Runs a rotation or flip on the data, then lays out, reloads and draws.
    void transform(zeltra::Turn turn);
    void stepHistory(bool redo);
    // The views and the layout of a project without pictures.
    void showBlackSquares();
    // Loads the chosen picture as both images (start image load, steps after
    // the dialog).
    void takeStartImage(const QString& path);

    // What the editor asks of its window.
    void SetStatusText(std::string_view text) override;
    void UpdateView(zeltra::View v, const zeltra::ViewUpdate& update) override;
    void EditPairParameters(RadaVektoru& pair) override;
    zeltra::PairParameters NewPairParameters() const override;
    std::int32_t ToolMode() const override;
    void AskForStartImage() override;
    void SelectionChanged() override;

    // Starts `job` on a worker thread; `ended` runs on this thread once the
    // worker is done and the window takes commands again.
    using RunEnd = std::function<void(zeltra::BackgroundRun::Outcome, const QString& message)>;
    void startRun(std::function<void(zeltra::BackgroundRun&)> job, RunEnd ended);
    void showRunState(int percent, const zeltra::MemoryStream* frame);
    // Stops a run and waits for it, without telling anything of its end.
    void abandonRun();

    // The vector file bytes of the pairs as last saved or loaded.
    std::vector<std::uint8_t> savedPairs_;
    zeltra::ProjectWindowHost& frame_;
    zeltra::PairEditor editor_;
    zeltra::MorphPreviewPanel* preview_;
    std::unique_ptr<zeltra::BackgroundRun> run_;
    // The end image as it was before a warp, put back when the warp fails.
    std::vector<std::uint8_t> endBeforeWarp_;
    // Frames a morph has completed, read once its worker has ended.
    int framesWritten_ = 0;
    QWidget* content_;
    zeltra::ZoomArea* area_;
    double zoom_ = 1.0;
    const RadaVektoru* hovered_ = nullptr;
};
