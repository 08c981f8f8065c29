#include "project/imageview.h"

#include <QMouseEvent>
#include <QPainter>

#include "project/bmpimage.h"
#include "project/error.h"

namespace zeltra {

ImageView::ImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ImageView::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    setFixedSize(picture_.size());
    update();
}

namespace {

// A painter on the picture with the view's pen and brush: solid 1-pixel pen,
// copy mode, no antialiasing, so the pixels are exactly the rasteriser's.
void withPainter(ImageView& v, const std::function<void(QPainter&)>& draw) {
    QPainter p(&v.Picture());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(QPen(v.PenColor, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(v.BrushClear ? QBrush(Qt::NoBrush) : QBrush(v.BrushColor));
    draw(p);
}

}  // namespace

void ImageView::Rectangle(int left, int top, int right, int bottom) {
    // Filled and framed like a classic canvas rectangle: right and bottom
    // are exclusive.
    withPainter(*this, [&](QPainter& p) {
        if (!BrushClear)
            p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), BrushColor);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
    });
    update();
}

void ImageView::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void ImageView::LineTo(int x, int y) {
    const QPoint to(x, y);
    withPainter(*this, [&](QPainter& p) { p.drawLine(penPos_, to); });
    penPos_ = to;
    update();
}

void ImageView::Ellipse(int left, int top, int right, int bottom) {
    withPainter(*this, [&](QPainter& p) {
        // The box goes to Qt's ellipse as it is; Qt decides the exact pixels.
        p.drawEllipse(QRect(left, top, right - left, bottom - top));
    });
    update();
}

void ImageView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.drawImage(event->rect().topLeft(), picture_, event->rect());
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (OnMouseDown) OnMouseDown(event->button(), pos.x(), pos.y());
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (OnMouseMove) OnMouseMove(event->buttons(), pos.x(), pos.y());
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (OnMouseUp) OnMouseUp(event->button(), pos.x(), pos.y());
}

void ReloadView(ImageView* view, MemoryStream& buffer) {
    buffer.SetPosition(0);
    const std::int32_t w = buffer.ReadInt32At(kOffWidth);
    const std::int32_t h = buffer.ReadInt32At(kOffHeight);
    const std::size_t row = 3 * static_cast<std::size_t>(w);
    if (w <= 0 || h <= 0 || buffer.Size() < kBmpHeaderSize + row * static_cast<std::size_t>(h))
        throw Error("Stream read error");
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
