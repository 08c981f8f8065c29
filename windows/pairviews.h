#pragma once
// The two views of a project window side by side, in a scrolling area, with
// the morph preview's place beside them: their layout for the image size,
// the zoom, the pairs' lines drawn over them, and the overlay of pair
// numbers and the pair under the pointer. The views show the project; only
// the editor and the window's commands change it. The mouse tools reach the
// views through this part (it is their EditorHost).

#include <QWidget>
#include <cstdint>
#include <optional>

#include "editing/editorhost.h"
#include "model/project.h"
#include "windows/imageview.h"
#include "windows/morphpreviewpanel.h"
#include "windows/originalend.h"
#include "windows/projectwindowhost.h"
#include "windows/splitviews.h"
#include "windows/zoomarea.h"

namespace zeltra {

class PairEditor;

class PairViews : public QWidget, public EditorHost {
    Q_OBJECT
public:
    PairViews(const Project& project, ProjectWindowHost& frame, QWidget* parent = nullptr);

    ImageView* const Im_Poc_Obr;  // start view
    ImageView* const Im_Kon_Obr;  // end view
    ImageView* ViewOf(View v) const { return v == View::Start ? Im_Poc_Obr : Im_Kon_Obr; }
    MorphPreviewPanel* Preview() const { return preview_; }
    ZoomArea* Area() const { return area_; }
    // The areas of the views when their scrolling is not linked.
    SplitViews* Split() const { return split_; }
    // The editor whose drags and pick reach the views follow; set once.
    void UseEditor(PairEditor& editor);
    // What the views and the preview take at the current zoom (side by side
    // when they scroll apart).
    QSize ContentSize() const;

    // Line display: every pair's start vektor on the start view and end
    // vektor on the end view, in the drawn colour; the canvases are left with
    // the active colour. None of them reloads a view first.
    void DrawPairs();
    void DrawStartVectors();
    void DrawEndVectors();
    // One view or both from their buffers (black squares while there is no
    // image).
    void ReloadView(View v);
    void ReloadViews();

    // Lays the views out for the current image size: views at (10, 10) and
    // (ImgWidth + 20, 10), client area (2 * ImgWidth + 30) x (ImgHeight + 20)
    // at 1:1 (zoomed: the views' shown sizes). With the morph preview shown,
    // its view follows the two views and its controls go below them.
    void LayoutForImage();
    // The views and the layout of a project without pictures.
    void ShowBlackSquares();

    // The live morph preview, shown or hidden, and told that the pairs (and
    // with `pictures` the images) may have changed; it computes a new frame
    // only when they did. Every change of the images must call it with
    // `pictures`.
    void ShowPreview(bool shown);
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

    // Scrolls so that the middle of the pair's line on view `v` comes to the
    // middle of the window (as far as the scroll bars go). Unlinked, each
    // view is centred on the pair's line on that view (the preview on the
    // line where its frame has it).
    void ShowPair(const RadaVektoru& pair, View v);

    // Linked (the default): the views and the preview in one scrolling area,
    // scrolled together. Unlinked: each in an area of its own (SplitViews).
    bool LinkedScrolling() const { return linked_; }
    void SetLinkedScrolling(bool linked);

    // The end view showing the end picture as it was loaded instead of the
    // warp that replaced it (OriginalEnd); what it shows only.
    bool OriginalEndAvailable() const { return OriginalEnd::Available(project_); }
    bool OriginalEndShown() { return originalEnd_.On(project_); }
    void ShowOriginalEnd(bool on);

    // The pair under the pointer, or null.
    const RadaVektoru* Hovered() const;
    // The overlay of both views changed (labels shown or hidden).
    void UpdateOverlay();

    // What the editor asks of its window.
    void SetStatusText(std::string_view text) override;
    void UpdateView(View v, const ViewUpdate& update) override;
    void EditPairParameters(RadaVektoru& pair) override;
    PairParameters NewPairParameters() const override;
    std::int32_t ToolMode() const override;
    void AskForStartImage() override;
    // Shows the selected pair's number, A, B and P on the frame.
    void SelectionChanged() override;

signals:
    // The client area the views need (w x h at the current zoom); the window
    // takes that size as far as the frame has room.
    void SizeWanted(int w, int h);
    // A left press on a project without images.
    void StartImageWanted();
    // The zoom changed (screen pixels per image pixel).
    void ZoomChanged(double scale);

private:
    // The pairs the views list: while a pair's parameters are being edited,
    // the pairs as they were before.
    const RadaVektoru* listedPairs() const;
    bool listed(const RadaVektoru* pair) const;
    // A pair's number on the views (the oldest is 1); 0 when not listed.
    int pairNumber(const RadaVektoru* pair) const;
    void layoutWithoutImage();
    // Places the views (and the preview) for the current zoom and returns
    // the client area they need; the window takes that size when asked.
    QSize arrange();
    void relayout(bool resizeWindow);
    // The preview's view at `left` (w x h) and its controls below the views;
    // returns the client area the views and the preview need.
    QSize arrangePreview(int left, int w, int h);
    // The zoom, keeping the content point under `at` of the linked area (or
    // of split area `area`) in place, the middles elsewhere.
    void zoomAt(double scale, int area, std::optional<QPoint> at);
    double stepped(int steps) const;
    // The point of the pictures in the middle of what is shown (on whichever
    // view it lies), in view coordinates.
    QPointF shownMiddle() const;
    QSize shownImageSize() const;
    static void setCanvasColours(ImageView* view, const QColor& colour);
    void drawVectors(bool start, bool end);
    // The pair numbers and the highlighted pair, over one view.
    void paintOverlay(View v, QPainter& p) const;
    // The lines of the pairs whose lines point opposite ways, marked.
    void paintOpposite(View v, QPainter& p) const;
    // The selected pairs' lines, drawn apart.
    void paintSelection(View v, QPainter& p) const;
    // (X, Y): the pointer's unrounded picture position.
    void hoverAt(View v, double X, double Y);
    void setHovered(const RadaVektoru* pair);

    const Project& project_;
    ProjectWindowHost& frame_;
    PairEditor* editor_ = nullptr;
    QWidget* content_;
    ZoomArea* area_;
    SplitViews* split_;
    MorphPreviewPanel* preview_;
    OriginalEnd originalEnd_;
    bool linked_ = true;
    // What the views need side by side when they scroll apart.
    QSize splitSize_;
    double zoom_ = 1.0;
    const RadaVektoru* hovered_ = nullptr;
};

}  // namespace zeltra
