#pragma once
// The project window: a child of the main window's MDI area holding the
// start view and the end view side by side, over the project's data.

#include <QWidget>

#include "editing/editorhost.h"
#include "editing/paireditor.h"
#include "model/project.h"
#include "windows/imageview.h"
#include "windows/projectwindowhost.h"
#include "windows/zoomarea.h"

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

    // Commands of the project window's own menus.
    void RotacePo90Click();
    void RotaceProti90Click();
    void HorizontallyClick();
    void VerticallyClick();
    void WarpingClick();
    void MorphingClick();
    // The warp and the morph on this window, with progress on the main
    // window and the results shown (the callers check for pairs).
    void RunWarpCommand();
    void RunMorphCommand(std::int32_t frames, const QString& prefix);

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
    // the frame is made as large as fits, with scroll bars.
    void LayoutForImage();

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

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormClose();
    void FormKeyPress(QChar key);
    void setClientSize(int w, int h);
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
    void transform(void (*command)(zeltra::Project&));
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

    zeltra::ProjectWindowHost& frame_;
    zeltra::PairEditor editor_;
    QWidget* content_;
    zeltra::ZoomArea* area_;
    double zoom_ = 1.0;
    const RadaVektoru* hovered_ = nullptr;
};
