#include "windows/pairviews.h"

#include <QMdiArea>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "editing/paireditor.h"
#include "editing/pick.h"
#include "engine/morphframe.h"
#include "engine/oppositepairs.h"
#include "windows/linedisplay.h"
#include "windows/pairlabels.h"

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
      area_(new ZoomArea(content_, this)),
      split_(new SplitViews(this)) {
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(area_);
    fill->addWidget(split_);
    split_->hide();
    split_->OnZoomWheel = [this](int steps, int area, QPoint at) {
        zoomAt(stepped(steps), area, at);
    };
    area_->setFocusPolicy(Qt::NoFocus);
    content_->setObjectName("Views");
    Im_Poc_Obr->setParent(content_);
    Im_Poc_Obr->setObjectName("Im_Poc_Obr");
    Im_Kon_Obr->setParent(content_);
    Im_Kon_Obr->setObjectName("Im_Kon_Obr");
    preview_ = new MorphPreviewPanel(content_);
    for (View v : {View::Start, View::End}) {
        connect(ViewOf(v), &ImageView::Hovered, this,
                [this, v](int, int, QPointF exact) { hoverAt(v, exact.x(), exact.y()); });
        connect(ViewOf(v), &ImageView::Left, this, [this] { setHovered(nullptr); });
        connect(ViewOf(v), &ImageView::PaintingOverlay, this,
                [this, v](QPainter& p) { paintOverlay(v, p); });
        area_->PanWith(ViewOf(v));
    }
    area_->PanWith(content_);
    area_->OnZoomWheel = [this](int steps, QPoint at) { SetZoomAt(stepped(steps), at); };
}

double PairViews::stepped(int steps) const {
    double s = zoom_;
    for (int i = 0; i < std::abs(steps); ++i) s = steps > 0 ? ZoomStepIn(s) : ZoomStepOut(s);
    return s;
}

void PairViews::UseEditor(PairEditor& editor) {
    editor_ = &editor;
    // The middle button pans unless a drag is under way, where its release
    // on the start view ends the drag.
    area_->CanPan = [this] { return !editor_->Dragging(); };
    split_->SetCanPan(area_->CanPan);
}

QSize PairViews::ContentSize() const { return linked_ ? content_->size() : splitSize_; }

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

QSize PairViews::shownImageSize() const {
    if (zoom_ == 1.0) return {project_.ImgWidth, project_.ImgHeight};
    auto side = [this](int n) { return std::max(1, static_cast<int>(std::lround(n * zoom_))); };
    return {side(project_.ImgWidth), side(project_.ImgHeight)};
}

void PairViews::LayoutForImage() { relayout(true); }
void PairViews::layoutWithoutImage() { relayout(true); }

void PairViews::relayout(bool resizeWindow) {
    const QSize need = arrange();
    if (linked_)
        content_->setFixedSize(need);
    else
        splitSize_ = need;
    if (resizeWindow) emit SizeWanted(need.width(), need.height());
}

QSize PairViews::arrange() {
    // Without images the views are the black squares, as large as they are.
    const QSize shown = project_.HasImages() ? shownImageSize() : Im_Poc_Obr->size();
    if (project_.HasImages()) {
        Im_Poc_Obr->setFixedSize(shown);
        Im_Kon_Obr->setFixedSize(shown);
    }
    // The preview at the views' scale, as large as they are.
    if (preview_->Shown()) preview_->View->setFixedSize(shown);
    if (!linked_) {
        for (QWidget* w : {static_cast<QWidget*>(Im_Poc_Obr), static_cast<QWidget*>(Im_Kon_Obr),
                           static_cast<QWidget*>(preview_->View)})
            w->move(10, 10);
        return split_->Arrange(shown, preview_->Shown());
    }
    Im_Poc_Obr->move(10, 10);
    Im_Kon_Obr->move(shown.width() + 20, 10);
    if (preview_->Shown())
        return arrangePreview(2 * shown.width() + 30, shown.width(), shown.height());
    return {2 * shown.width() + 30, shown.height() + 20};
}

QSize PairViews::arrangePreview(int left, int w, int h) {
    preview_->View->move(left, 10);
    // The controls go below the views.
    const int below = h + 20;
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

void PairViews::SetZoom(double scale) { zoomAt(scale, -1, std::nullopt); }

void PairViews::SetZoomAt(double scale, QPoint at) { zoomAt(scale, -1, at); }

void PairViews::zoomAt(double scale, int area, std::optional<QPoint> at) {
    scale = std::clamp(scale, 1.0 / 16, 16.0);
    if (scale == zoom_) return;
    // The content points to keep, in picture units beyond the margin.
    const QPoint linkedAt = at && area < 0 ? *at : area_->viewport()->rect().center();
    const QPointF before(area_->horizontalScrollBar()->value() + linkedAt.x(),
                         area_->verticalScrollBar()->value() + linkedAt.y());
    QPointF splitBefore[SplitViews::kAreas];
    auto splitAt = [&](int i) -> const QPoint* { return at && i == area ? &*at : nullptr; };
    for (int i = 0; i < SplitViews::kAreas; ++i) splitBefore[i] = split_->ContentAt(i, splitAt(i));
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
                                                     : &originalEnd_.Shown(project_));
    }
    preview_->View->SetScale(scale);
    zoom_ = scale;
    if (editor_) editor_->SetViewScale(scale);
    relayout(false);
    if (linked_)
        area_->ScrollTo(before * ratio, linkedAt);
    else
        for (int i = 0; i < SplitViews::kAreas; ++i)
            split_->KeepAt(i, splitBefore[i], ratio, splitAt(i));
    emit ZoomChanged(zoom_);
}

void PairViews::ShowPair(const RadaVektoru& pair, View v) {
    // The middle of the pair's line drawn at `t` (0: the start line, 1: the
    // end line) on `shown`, in the content of its area.
    auto middle = [&pair](const ImageView* shown, double t) -> std::optional<QPointF> {
        auto along = [t](float a, float b) { return (1 - t) * double{a} + t * double{b}; };
        const double mx = (along(pair.StartVec.P.x, pair.EndVec.P.x) +
                           along(pair.StartVec.Q.x, pair.EndVec.Q.x)) /
                          2;
        const double my = (along(pair.StartVec.P.y, pair.EndVec.P.y) +
                           along(pair.StartVec.Q.y, pair.EndVec.Q.y)) /
                          2;
        if (!std::isfinite(mx) || !std::isfinite(my)) return std::nullopt;
        return shown->ToScreen(mx, my) + QPointF(shown->pos());
    };
    if (linked_) {
        if (const auto at = middle(ViewOf(v), v == View::Start ? 0 : 1))
            area_->ScrollTo(*at, area_->viewport()->rect().center());
        return;
    }
    for (View of : {View::Start, View::End})
        if (const auto at = middle(ViewOf(of), of == View::Start ? 0 : 1))
            split_->Centre(of == View::Start ? 0 : 1, *at);
    // The preview where its frame has the line: the morph and the onion skin
    // at t, the difference on the end lines.
    if (!preview_->Shown()) return;
    const double t =
        preview_->Mode() == PreviewMode::Difference
            ? 1.0
            : double{FrameWeightsAt(preview_->T(),
                                    project_.Output.shapeEase.value_or(project_.Output.ease))
                         .t};
    if (const auto at = middle(preview_->View, t)) split_->Centre(2, *at);
}

void PairViews::SetLinkedScrolling(bool linked) {
    if (linked == linked_) return;
    const QPointF aim = shownMiddle();
    linked_ = linked;
    const std::array<QWidget*, SplitViews::kAreas> views{Im_Poc_Obr, Im_Kon_Obr, preview_->View};
    if (linked)
        split_->GiveBack(views, preview_->Controls, content_);
    else
        split_->Take(views, preview_->Controls);
    // A new parent hides a widget.
    Im_Poc_Obr->show();
    Im_Kon_Obr->show();
    preview_->View->setVisible(preview_->Shown());
    preview_->Controls->setVisible(preview_->Shown());
    area_->setVisible(linked);
    split_->setVisible(!linked);
    relayout(true);
    layout()->activate();
    split_->layout()->activate();
    // Each view goes on showing the part of its picture that was in the
    // middle: apart, all of them the same part.
    if (linked)
        area_->ScrollTo(aim + QPointF(Im_Poc_Obr->pos()), area_->viewport()->rect().center());
    else
        for (int i = 0; i < SplitViews::kAreas; ++i) split_->Centre(i, aim + QPointF(10, 10));
}

QPointF PairViews::shownMiddle() const {
    if (!linked_) return split_->ContentAt(0, nullptr) - QPointF(10, 10);
    const QPoint middle =
        area_->viewport()->rect().center() +
        QPoint(area_->horizontalScrollBar()->value(), area_->verticalScrollBar()->value());
    for (const QWidget* v :
         {static_cast<const QWidget*>(Im_Kon_Obr), static_cast<const QWidget*>(preview_->View)})
        if (v->isVisibleTo(content_) && v->geometry().contains(middle)) return middle - v->pos();
    return middle - Im_Poc_Obr->pos();
}

void PairViews::ShowOriginalEnd(bool on) {
    originalEnd_.Set(on, project_);
    if (!project_.HasImages()) return;
    ReloadView(View::End);
    DrawEndVectors();
    Im_Kon_Obr->update();
}

void PairViews::ZoomIn() { SetZoom(ZoomStepIn(zoom_)); }
void PairViews::ZoomOut() { SetZoom(ZoomStepOut(zoom_)); }
void PairViews::ZoomActual() { SetZoom(1.0); }

void PairViews::ZoomFit() {
    const QSize picture =
        project_.HasImages() ? QSize(project_.ImgWidth, project_.ImgHeight) : QSize(100, 100);
    // The preview, when shown, is a third view of the same size.
    const int n = preview_->Shown() ? 3 : 2;
    double across, down;
    if (linked_) {
        const QSize room = area_->maximumViewportSize();
        const int below = preview_->Shown() ? preview_->Controls->sizeHint().height() + 10 : 0;
        across = double(room.width() - 10 * (n + 1)) / (n * picture.width());
        down = double(room.height() - 20 - below) / picture.height();
    } else {
        const QSize room = split_->Room();
        across = double(room.width() - 20) / picture.width();
        down = double(room.height() - 20) / picture.height();
    }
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
        zeltra::ReloadView(ViewOf(v),
                           v == View::Start ? *project_.StartBmp : originalEnd_.Shown(project_));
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

void PairViews::hoverAt(View v, double X, double Y) {
    if (!project_.HasImages() || editor_->Dragging() || project_.Mode == emPairParams) return;
    setHovered(PairNear(project_, v, X, Y, editor_->PickReach(), zoom_));
}

void PairViews::paintOverlay(View v, QPainter& p) const {
    // The selection, the highlight and the numbers go with the lines: not
    // while they are hidden, nor on a view whose picture was loaded since
    // they were last drawn (a new end picture shows none until the next
    // drawing).
    const ImageView* shown = ViewOf(v);
    if (!frame_.VectorsShown() || !shown->Canvas().HasFigures()) return;
    if (editor_) paintSelection(v, p);
    paintOpposite(v, p);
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
    std::vector<PairLabel> labels;
    labels.reserve(static_cast<std::size_t>(count));
    std::vector<int> opposite;
    // Numbered in the order the pairs were made: the last in the list is 1.
    int number = count;
    for (const RadaVektoru* r = first; r; r = r->Next, --number) {
        const vektor& line = v == View::Start ? r->StartVec : r->EndVec;
        if (!drawable(line.P)) continue;
        const QString text = QString::number(number);
        const QPointF end = drawable(line.Q)
                                ? shown->ToScreen(std::trunc(line.Q.x), std::trunc(line.Q.y))
                                : shown->ToScreen(std::trunc(line.P.x), std::trunc(line.P.y));
        labels.push_back({number, shown->ToScreen(std::trunc(line.P.x), std::trunc(line.P.y)), end,
                          QSizeF(metrics.horizontalAdvance(text) + 4, metrics.height()),
                          r == hovered || (editor_ && editor_->Selection().Contains(r))});
        if (PointsOpposite(*r)) opposite.push_back(number);
    }
    for (const PlacedLabel& l : PlacePairLabels(labels, QRectF(shown->rect()))) {
        const bool turned = std::find(opposite.begin(), opposite.end(), l.number) != opposite.end();
        p.fillRect(l.box, l.wanted ? QColor(90, 70, 0, 200)
                          : turned ? QColor(170, 0, 0, 200)
                                   : QColor(0, 0, 0, 160));
        p.setPen(Qt::white);
        p.drawText(l.box, Qt::AlignCenter, QString::number(l.number));
    }
}

void PairViews::paintOpposite(View v, QPainter& p) const {
    const ImageView* shown = ViewOf(v);
    // Dashed red over the line drawn in the picture, on both views: the
    // pair's lines point opposite ways and tear the morph.
    QPen pen(QColor(255, 40, 40), 2, Qt::DashLine, Qt::FlatCap);
    bool any = false;
    for (const RadaVektoru* r = listedPairs(); r; r = r->Next) {
        if (!PointsOpposite(*r)) continue;
        const vektor& line = v == View::Start ? r->StartVec : r->EndVec;
        if (!drawable(line.P) || !drawable(line.Q)) continue;
        if (!any) p.setRenderHint(QPainter::Antialiasing, true);
        any = true;
        p.setPen(pen);
        p.drawLine(shown->ToScreen(std::trunc(line.P.x), std::trunc(line.P.y)),
                   shown->ToScreen(std::trunc(line.Q.x), std::trunc(line.Q.y)));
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
            RestoreView(shown,
                        v == View::Start ? *project_.StartBmp : originalEnd_.Shown(project_));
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
