/*
 * Paints a canvas's picture at a scale and turns mouse positions back into picture pixels. The
 * canvas's signals lead to a repaint or to a new fixed size; paintEvent then draws the exposed
 * part in one of three ways, chosen by the scale, and lets listeners paint on top. Size, painting
 * and coordinates all depend on scale_, which changes only in SetScale.
 */
#include "windows/imageview.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zeltra {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background for this widget, so paintEvent must cover the whole exposed
    // area itself; hence the black fill under scaled pictures.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button are the hover; they never reach Dragged.
    setMouseTracking(true);
    connect(&canvas_, &PictureCanvas::Changed, this, [this] { update(); });
    connect(&canvas_, &PictureCanvas::Resized, this, [this] { setFixedSize(shownSize()); });
}

QSize ImageView::shownSize() const {
    const QSize picture = canvas_.Size();
    if (scale_ == 1.0) return picture;
    // No side shrinks to nothing: 3 pixels at scale 0.1 round to 0 and become 1.
    auto side = [this](int n) { return std::max(1, static_cast<int>(std::lround(n * scale_))); };
    return {side(picture.width()), side(picture.height())};
}

void ImageView::SetScale(double scale) {
    // Written as a negation so that NaN is refused as well, which scale <= 0 would let through.
    if (!(scale > 0) || scale == scale_) return;
    scale_ = scale;
    // The canvas's revision does not tell of a new scale, so the reduced copy has to be dropped
    // here.
    reducedValid_ = false;
    // Back at 1:1 the picture carries the figures again.
    canvas_.SetDrawIntoPicture(scale_ == 1.0);
    setFixedSize(shownSize());
    // The rounded size can stay the same, as for 10 pixels at 0.5 and 0.51, and then the resize
    // alone would bring no repaint.
    update();
}

// Floor rather than a plain cast, as positions left of or above the view are negative: at scale 2,
// -1 gives pixel -1, where a cast would give pixel 0.
QPoint ImageView::ToPicture(QPointF pos) const {
    // The one place where a position in the view becomes a picture pixel.
    return {static_cast<int>(std::floor(pos.x() / scale_)),
            static_cast<int>(std::floor(pos.y() / scale_))};
}

// At scale 4 the screen pixels 0 to 3 give -0.375 to 0.375, all around the centre of picture pixel
// 0.
QPointF ImageView::ToPictureExact(QPointF pos) const {
    return {(pos.x() + 0.5) / scale_ - 0.5, (pos.y() + 0.5) / scale_ - 0.5};
}

// Not the exact inverse of ToPictureExact: this gives a point on the painter's continuous plane,
// not a screen pixel's index. Picture pixel 0 at scale 4 gives 2, the middle of its block from 0
// to 4.
QPointF ImageView::ToScreen(double x, double y) const {
    return {(x + 0.5) * scale_, (y + 0.5) * scale_};
}

void ImageView::RepaintNow() {
    canvas_.EndPainting();
    repaint();
}

void ImageView::paintEvent(QPaintEvent* event) {
    canvas_.EndPainting();
    const QImage& picture = canvas_.Picture();
    QPainter p(this);
    const QRect r = event->rect();
    if (scale_ == 1.0) {
        p.drawImage(r.topLeft(), picture, r);
    } else if (scale_ < 1.0) {
        // Reduced: an area-averaged copy, made once per picture and scale,
        // rather than sampling a few source pixels on every paint.
        if (!reducedValid_ || reducedRevision_ != canvas_.Revision()) {
            reduced_ = picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            reducedValid_ = true;
            reducedRevision_ = canvas_.Revision();
        }
        p.fillRect(r, Qt::black);
        p.drawImage(r.topLeft(), reduced_, r);
    } else {
        // Enlarged: each picture pixel a block, drawn only where exposed.
        const int x0 = std::max(0, static_cast<int>(std::floor(r.left() / scale_)));
        const int y0 = std::max(0, static_cast<int>(std::floor(r.top() / scale_)));
        // right() is the last column inside the rectangle, hence the + 1. At scale 3, exposed
        // columns 4 to 7 give x0 = 1 and x1 = 3, so pixels 1 and 2 are drawn whole, from 3 to 9.
        const int x1 =
            std::min(picture.width(), static_cast<int>(std::ceil((r.right() + 1) / scale_)));
        const int y1 =
            std::min(picture.height(), static_cast<int>(std::ceil((r.bottom() + 1) / scale_)));
        p.fillRect(r, Qt::black);
        if (x1 > x0 && y1 > y0)
            p.drawImage(QRectF(x0 * scale_, y0 * scale_, (x1 - x0) * scale_, (y1 - y0) * scale_),
                        picture, QRectF(x0, y0, x1 - x0, y1 - y0));
    }
    if (scale_ != 1.0) canvas_.PaintFigures(p, scale_);
    p.setClipRect(r);
    emit PaintingOverlay(p);
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = ToPicture(event->position());
    emit Pressed(event->button(), pos.x(), pos.y());
    emit PressedAt(event->button(), pos.x(), pos.y(), ToPictureExact(event->position()),
                   event->modifiers());
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = ToPicture(event->position());
    if (event->buttons() == Qt::NoButton)
        emit Hovered(pos.x(), pos.y(), ToPictureExact(event->position()));
    else
        emit Dragged(pos.x(), pos.y(), event->buttons());
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = ToPicture(event->position());
    emit Released(event->button(), pos.x(), pos.y());
}

void ImageView::leaveEvent(QEvent* event) {
    emit Left();
    QWidget::leaveEvent(event);
}

void ReloadView(ImageView* view, const MemoryStream& buffer) { view->Canvas().Reload(buffer); }

void RefreshPicture(ImageView* view, const MemoryStream* buffer) { view->Canvas().Refresh(buffer); }

void RestoreView(ImageView* view, const MemoryStream& buffer) { view->Canvas().Restore(buffer); }

}  // namespace zeltra
