/*
 * Draws lines, rectangles and ellipses on a picture held in memory, paints it 1:1 in a widget and
 * hands mouse events to optional callbacks. The drawing calls share one painter, opened by the
 * first of them and left open for the next. Replacing, reloading or painting the picture ends that
 * painter first, and the next drawing call opens a new one. ReloadView fills the same picture
 * straight from a bottom-up BMP buffer.
 */
#include "project/imageview.h"

#include <QMouseEvent>
#include <QPainter>

#include "project/bmpimage.h"
#include "project/error.h"

namespace zeltra {

ImageView::ImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

ImageView::~ImageView() { EndCanvas(); }

void ImageView::EndCanvas() { painter_.reset(); }

void ImageView::SetPicture(QImage picture) {
    // The open painter refers to picture_, so it has to end before the image under it is replaced.
    EndCanvas();
    picture_ = std::move(picture);
    setFixedSize(picture_.size());
    update();
}

// A painter on the picture with the view's pen and brush: solid 1-pixel pen,
// copy mode, no antialiasing, so the pixels are exactly the rasteriser's.
QPainter& ImageView::canvas() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&picture_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setCompositionMode(QPainter::CompositionMode_Source);
    }
    // The pen and brush fields are public and may change between two calls, so both are set anew
    // each time.
    painter_->setPen(QPen(PenColor, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter_->setBrush(BrushClear ? QBrush(Qt::NoBrush) : QBrush(BrushColor));
    return *painter_;
}

void ImageView::Rectangle(int left, int top, int right, int bottom) {
    // Filled and framed like a classic canvas rectangle: right and bottom
    // are exclusive.
    QPainter& p = canvas();
    if (!BrushClear)
        p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), BrushColor);
    p.setBrush(Qt::NoBrush);
    // A 1-pixel frame comes out one pixel wider and taller than its QRect, hence the 2:
    // Rectangle(0, 0, 10, 5) fills x 0 to 9 and y 0 to 4, and the frame runs along the edge of
    // that same area.
    p.drawRect(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
    update();
}

void ImageView::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void ImageView::LineTo(int x, int y) {
    const QPoint to(x, y);
    canvas().drawLine(penPos_, to);
    penPos_ = to;
    update();
}

void ImageView::Ellipse(int left, int top, int right, int bottom) {
    // The box goes to Qt's ellipse as it is; Qt decides the exact pixels.
    canvas().drawEllipse(QRect(left, top, right - left, bottom - top));
    update();
}

void ImageView::RepaintNow() {
    EndCanvas();
    repaint();
}

void ImageView::paintEvent(QPaintEvent* event) {
    EndCanvas();
    QPainter p(this);
    p.drawImage(event->rect().topLeft(), picture_, event->rect());
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (OnMouseDown) OnMouseDown(event->button(), pos.x(), pos.y());
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A move has no single causing button, so the set held down is passed.
    if (OnMouseMove) OnMouseMove(event->buttons(), pos.x(), pos.y());
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (OnMouseUp) OnMouseUp(event->button(), pos.x(), pos.y());
}

void ReloadView(ImageView* view, const MemoryStream& buffer) {
    const std::int32_t w = buffer.ReadInt32At(kOffWidth);
    const std::int32_t h = buffer.ReadInt32At(kOffHeight);
    const std::size_t row = 3 * static_cast<std::size_t>(w);
    // A negative width makes row huge, but the sign tests come first and keep it out of the
    // comparison.
    if (w <= 0 || h <= 0 || buffer.Size() < kBmpHeaderSize + row * static_cast<std::size_t>(h))
        throw Error("Stream read error");
    view->EndCanvas();
    QImage& pic = view->Picture();
    // Reuse the picture's memory when the size stays, as it does while editing.
    if (pic.width() != w || pic.height() != h || pic.format() != QImage::Format_RGB32)
        pic = QImage(w, h, QImage::Format_RGB32);
    const std::uint8_t* src = buffer.Data() + kBmpHeaderSize;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = src + row * static_cast<std::size_t>(h - 1 - y);
        auto* d = reinterpret_cast<QRgb*>(pic.scanLine(y));
        for (std::int32_t x = 0; x < w; ++x, s += 3)
            d[x] = 0xFF000000u | std::uint32_t{s[2]} << 16 | std::uint32_t{s[1]} << 8 | s[0];
    }
    view->setFixedSize(w, h);
    view->update();
}

}  // namespace zeltra
