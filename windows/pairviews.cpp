#include "windows/pairviews.h"

#include <QMdiArea>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editing/paireditor.h"
#include "editing/pick.h"
#include "windows/linedisplay.h"

namespace zeltra {

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Pairs far outside the picture (possible from vector files) get no label.
bool drawable(const souradnice& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e6 && std::fabs(p.y) < 1e6;
}

}  // namespace

PairViews::PairViews(const Project& project, ProjectWindowHost& frame, QWidget* parent)
    : QWidget(parent),
      Im_Poc_Obr(new ImageView),
      Im_Kon_Obr(new ImageView),
      project_(project),
      frame_(frame),
      content_(new QWidget),
      area_(new ZoomArea(content_, this)) {
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(area_);
    area_->setFocusPolicy(Qt::NoFocus);
    content_->setObjectName("Views");
    Im_Poc_Obr->setParent(content_);
    Im_Poc_Obr->setObjectName("Im_Poc_Obr");
    Im_Kon_Obr->setParent(content_);
    Im_Kon_Obr->setObjectName("Im_Kon_Obr");
    preview_ = new MorphPreviewPanel(content_);
    for (View v : {View::Start, View::End}) {
        connect(ViewOf(v), &ImageView::Hovered, this,
                [this, v](int x, int y) { hoverAt(v, x, y); });
        connect(ViewOf(v), &ImageView::Left, this, [this] { setHovered(nullptr); });
        connect(ViewOf(v), &ImageView::PaintingOverlay, this,
                [this, v](QPainter& p) { paintOverlay(v, p); });
        area_->PanWith(ViewOf(v));
    }
    area_->PanWith(content_);
    area_->OnZoomWheel = [this](int steps, QPoint at) {
        double s = zoom_;
        for (int i = 0; i < std::abs(steps); ++i) s = steps > 0 ? ZoomStepIn(s) : ZoomStepOut(s);
        SetZoomAt(s, at);
    };
}

void PairViews::UseEditor(PairEditor& editor) {
    editor_ = &editor;
    // The middle button pans unless a drag is under way, where its release
    // on the start view ends the drag.
    area_->CanPan = [this] { return !editor_->Dragging(); };
}

QSize PairViews::ContentSize() const { return content_->size(); }

// ---- Layout ----

void PairViews::ShowBlackSquares() {
    // Two black 100 x 100 squares until the first image arrives.
    Im_Poc_Obr->move(10, 10);
    Im_Kon_Obr->move(120, 10);
    for (ImageView* v : {Im_Poc_Obr, Im_Kon_Obr}) {
        QImage black(100, 100, QImage::Format_RGB32);
        black.fill(Qt::black);
        v->SetPicture(std::move(black));
        v->setFixedSize(100, 100);
        const QColor brush = v->Canvas().BrushColor;
        v->Canvas().BrushColor = Qt::black;
        v->Canvas().Rectangle(0, 0, 100, 100);
        v->Canvas().BrushColor = brush;
    }
    layoutWithoutImage();
}

void PairViews::setClientSize(int w, int h) {
    content_->setFixedSize(w, h);
    emit SizeWanted(w, h);
}

QSize PairViews::shownImageSize() const {
    if (zoom_ == 1.0) return {project_.ImgWidth, project_.ImgHeight};
    auto side = [this](int n) { return std::max(1, static_cast<int>(std::lround(n * zoom_))); };
    return {side(project_.ImgWidth), side(project_.ImgHeight)};
}

void PairViews::LayoutForImage() {
    const QSize shown = shownImageSize();
    Im_Poc_Obr->move(10, 10);
    Im_Kon_Obr->move(shown.width() + 20, 10);
    Im_Poc_Obr->setFixedSize(shown);
    Im_Kon_Obr->setFixedSize(shown);
    if (preview_->Shown())
        placePreview(2 * shown.width() + 30, project_.ImgWidth, project_.ImgHeight);
    else
        setClientSize(2 * shown.width() + 30, shown.height() + 20);
}

void PairViews::layoutWithoutImage() {
    if (preview_->Shown())
        placePreview(230, 100, 100);
    else
        setClientSize(230, 120);
}

void PairViews::placePreview(int left, int w, int h) {
    const QSize size = arrangePreview(left, w, h);
    setClientSize(size.width(), size.height());
}

QSize PairViews::arrangePreview(int left, int w, int h) {
    preview_->View->move(left, 10);
    preview_->View->setFixedSize(w, h);
    // The controls go below the tallest view (the zoomed ones may be taller).
    const int below = std::max(h, project_.HasImages() ? shownImageSize().height() : 100) + 20;
    QWidget* controls = preview_->Controls;
    const QSize hint = controls->sizeHint();
    const int width = std::max(left + w + 10, hint.width() + 20);
    controls->setGeometry(10, below, width - 20, hint.height());
    return {width, below + hint.height() + 10};
}

void PairViews::ShowPreview(bool shown) {
    preview_->SetShown(shown);
    if (project_.HasImages())
        LayoutForImage();
    else
        layoutWithoutImage();
    FollowProject(true);
}

void PairViews::FollowProject(bool pictures) { preview_->Follow(project_, pictures); }

// ---- Zoom: both views at one scale, the point under the pointer kept ----

void PairViews::SetZoom(double scale) { SetZoomAt(scale, area_->viewport()->rect().center()); }

void PairViews::SetZoomAt(double scale, QPoint at) {
    scale = std::clamp(scale, 1.0 / 16, 16.0);
    if (scale == zoom_) return;
    // The content point under `at`, in picture units beyond the margin.
    const QPointF before(area_->horizontalScrollBar()->value() + at.x(),
                         area_->verticalScrollBar()->value() + at.y());
    const double ratio = scale / zoom_;
    const bool images = project_.HasImages();
    // A drag goes on at the new zoom: the figures it drew stay in the views'
    // lists and are painted at the new scale.
    for (View v : {View::Start, View::End}) {
        ImageView* shown = ViewOf(v);
        const bool hadFigures = shown->FiguresInPicture();
        shown->SetScale(scale);
        if (hadFigures && scale != 1.0)
            RefreshPicture(shown, !images            ? nullptr
                                  : v == View::Start ? project_.StartBmp.get()
                                                     : project_.EndBmp.get());
    }
    zoom_ = scale;
    if (editor_) editor_->SetViewScale(scale);
    const QSize shown = images ? shownImageSize() : Im_Poc_Obr->size();
    Im_Poc_Obr->move(10, 10);
    Im_Kon_Obr->move(shown.width() + 20, 10);
    if (preview_->Shown())
        content_->setFixedSize(arrangePreview(2 * shown.width() + 30,
                                              images ? project_.ImgWidth : 100,
                                              images ? project_.ImgHeight : 100));
    else
        content_->setFixedSize(2 * shown.width() + 30, shown.height() + 20);
    area_->ScrollTo(before * ratio, at);
    emit ZoomChanged(zoom_);
}

void PairViews::ShowPair(const RadaVektoru& pair, View v) {
    const vektor& line = v == View::Start ? pair.StartVec : pair.EndVec;
    const double mx = (double{line.P.x} + line.Q.x) / 2, my = (double{line.P.y} + line.Q.y) / 2;
    if (!std::isfinite(mx) || !std::isfinite(my)) return;
    const ImageView* shown = ViewOf(v);
    const QPointF inView = shown->ToScreen(mx, my);
    area_->ScrollTo(inView + QPointF(shown->pos()), area_->viewport()->rect().center());
}

void PairViews::ZoomIn() { SetZoom(ZoomStepIn(zoom_)); }
void PairViews::ZoomOut() { SetZoom(ZoomStepOut(zoom_)); }
void PairViews::ZoomActual() { SetZoom(1.0); }

void PairViews::ZoomFit() {
    const QSize room = area_->maximumViewportSize();
    const QSize picture =
        project_.HasImages() ? QSize(project_.ImgWidth, project_.ImgHeight) : QSize(100, 100);
    const double across = double(room.width() - 30) / (2.0 * picture.width());
    const double down = double(room.height() - 20) / picture.height();
    // A hair below the exact fit, so that rounding the shown sizes cannot
    // bring the scroll bars back.
    const double fit = std::floor(std::min(across, down) * 1000) / 1000;
    if (fit > 0) SetZoom(fit);
}

// ---- Lines: on the views' pictures only, never into the image buffers ----

void PairViews::setCanvasColours(ImageView* view, const QColor& colour) {
    view->Canvas().PenColor = colour;
    view->Canvas().BrushColor = colour;
    view->Canvas().BrushClear = true;
}

void PairViews::drawVectors(bool start, bool end) {
    const QColor drawn = frame_.DrawnColorQ();
    const QColor active = frame_.ActiveColorQ();
    if (start) setCanvasColours(Im_Poc_Obr, drawn);
    if (end) setCanvasColours(Im_Kon_Obr, drawn);
    for (const RadaVektoru* r = project_.Pairs; r != nullptr; r = r->Next) {
        if (start) DrawVektor(Im_Poc_Obr, r->StartVec);
        if (end) DrawVektor(Im_Kon_Obr, r->EndVec);
    }
    if (start) setCanvasColours(Im_Poc_Obr, active);
    if (end) setCanvasColours(Im_Kon_Obr, active);
}

void PairViews::DrawPairs() { drawVectors(true, true); }
void PairViews::DrawStartVectors() { drawVectors(true, false); }
void PairViews::DrawEndVectors() { drawVectors(false, true); }

void PairViews::ReloadView(View v) {
    if (project_.HasImages()) {
        zeltra::ReloadView(ViewOf(v), v == View::Start ? *project_.StartBmp : *project_.EndBmp);
        return;
    }
    // Without images the views are the black squares they started as.
    ImageView* shown = ViewOf(v);
    shown->Canvas().EndPainting();
    shown->Canvas().Picture().fill(Qt::black);
    shown->update();
}

void PairViews::ReloadViews() {
    ReloadView(View::Start);
    ReloadView(View::End);
}

// ---- The overlay: painted at screen resolution, never into the pictures ----

const RadaVektoru* PairViews::listedPairs() const { return project_.ListedPairs(); }

bool PairViews::listed(const RadaVektoru* pair) const {
    if (!pair) return false;
    for (const RadaVektoru* r = listedPairs(); r; r = r->Next)
        if (r == pair) return true;
    return false;
}

const RadaVektoru* PairViews::Hovered() const { return listed(hovered_) ? hovered_ : nullptr; }

void PairViews::UpdateOverlay() {
    Im_Poc_Obr->update();
    Im_Kon_Obr->update();
}

void PairViews::setHovered(const RadaVektoru* pair) {
    if (pair == hovered_) return;
    hovered_ = pair;
    UpdateOverlay();
}

void PairViews::hoverAt(View v, int X, int Y) {
    if (!project_.HasImages() || editor_->Dragging() || project_.Mode == emPairParams) return;
    setHovered(PairNear(project_, v, X, Y, editor_->PickReach(), zoom_));
}

void PairViews::paintOverlay(View v, QPainter& p) const {
    // The selection, the highlight and the numbers go with the lines.
    if (!frame_.VectorsShown()) return;
    const ImageView* shown = ViewOf(v);
    if (editor_) paintSelection(v, p);
    const RadaVektoru* hovered = Hovered();
    if (hovered) {
        const vektor& line = v == View::Start ? hovered->StartVec : hovered->EndVec;
        if (drawable(line.P) && drawable(line.Q)) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(QColor(255, 230, 0, 120), 7, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(shown->ToScreen(std::trunc(line.P.x), std::trunc(line.P.y)),
                       shown->ToScreen(std::trunc(line.Q.x), std::trunc(line.Q.y)));
        }
    }
    if (!frame_.PairNumbersShown()) return;
    int count = 0;
    const RadaVektoru* first = listedPairs();
    for (const RadaVektoru* r = first; r; r = r->Next) ++count;
    QFont small = p.font();
    small.setPixelSize(10);
    p.setFont(small);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics metrics(small);
    // Numbered in the order the pairs were made: the last in the list is 1.
    int number = count;
    for (const RadaVektoru* r = first; r; r = r->Next, --number) {
        const vektor& line = v == View::Start ? r->StartVec : r->EndVec;
        if (!drawable(line.P)) continue;
        const QString text = QString::number(number);
        const QPointF at = shown->ToScreen(std::trunc(line.P.x), std::trunc(line.P.y));
        // Up and to the left of the marker circle, clear of the line's start.
        QRectF box(0, 0, metrics.horizontalAdvance(text) + 4, metrics.height());
        box.moveBottomRight(at + QPointF(-4, -4));
        // Where that would cut it off, below or right of the marker instead.
        if (box.top() < 0) box.moveTop(at.y() + 4);
        if (box.left() < 0) box.moveLeft(at.x() + 4);
        p.fillRect(box, r == hovered ? QColor(90, 70, 0, 200) : QColor(0, 0, 0, 160));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, text);
    }
}

void PairViews::paintSelection(View v, QPainter& p) const {
    const ImageView* shown = ViewOf(v);
    // Thick and in a colour of their own over the lines drawn in the picture,
    // with the start marked, so that the direction shows too.
    const QPen pen(QColor(0, 200, 255), 3, Qt::SolidLine, Qt::RoundCap);
    bool any = false;
    for (const RadaVektoru* r = listedPairs(); r; r = r->Next) {
        if (!editor_->Selection().Contains(r)) continue;
        const vektor& line = v == View::Start ? r->StartVec : r->EndVec;
        if (!drawable(line.P) || !drawable(line.Q)) continue;
        if (!any) p.setRenderHint(QPainter::Antialiasing, true);
        any = true;
        const QPointF from = shown->ToScreen(std::trunc(line.P.x), std::trunc(line.P.y));
        p.setPen(pen);
        p.drawLine(from, shown->ToScreen(std::trunc(line.Q.x), std::trunc(line.Q.y)));
        p.setBrush(QColor(0, 200, 255));
        p.drawEllipse(from, 4, 4);
        p.setBrush(Qt::NoBrush);
    }
}

// ---- The editor's host ----

void PairViews::SetStatusText(std::string_view text) { frame_.SetStatusText(fromUtf8(text)); }

void PairViews::UpdateView(View v, const ViewUpdate& update) {
    ImageView* shown = ViewOf(v);
    if (update.redraw) {
        // Updates that must reach the screen at once are the moves of a drag:
        // the decoded picture is kept between them.
        if (update.now && project_.HasImages())
            RestoreView(shown, v == View::Start ? *project_.StartBmp : *project_.EndBmp);
        else
            ReloadView(v);
        drawVectors(v == View::Start, v == View::End);
    }
    if (update.active) DrawVektor(shown, *update.active);
    if (update.now) shown->RepaintNow();
}

void PairViews::EditPairParameters(RadaVektoru& pair) {
    frame_.EditPairParameters(pair, pairNumber(&pair));
}

int PairViews::pairNumber(const RadaVektoru* pair) const {
    // Numbered as the labels are: the oldest pair is 1.
    int number = 0, count = 0;
    for (const RadaVektoru* p = listedPairs(); p; p = p->Next) {
        ++count;
        if (p == pair) number = count;
    }
    return number == 0 ? 0 : count - number + 1;
}

PairParameters PairViews::NewPairParameters() const { return frame_.NewPairParameters(); }

std::int32_t PairViews::ToolMode() const { return frame_.ToolMode(); }

void PairViews::AskForStartImage() { emit StartImageWanted(); }

void PairViews::SelectionChanged() {
    const RadaVektoru* r = editor_->Selected();
    if (!r) {
        frame_.ShowPairInfo({});
        return;
    }
    const int number = pairNumber(r);
    frame_.ShowPairInfo(QStringLiteral("Pár %1: A = %2, B = %3, P = %4")
                            .arg(number)
                            .arg(double{r->ParamA})
                            .arg(double{r->ParamB})
                            .arg(double{r->ParamP}));
}

}  // namespace zeltra
