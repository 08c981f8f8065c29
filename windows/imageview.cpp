#include "windows/imageview.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

ImageView::ImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

ImageView::~ImageView() { EndCanvas(); }

void ImageView::EndCanvas() { painter_.reset(); }

void ImageView::SetPicture(QImage picture) {
    EndCanvas();
    // The kept picture belonged to the buffer shown before.
    cleanSource_ = nullptr;
    clean_ = QImage();
    allDirty_ = true;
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
    painter_->setPen(QPen(PenColor, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter_->setBrush(BrushClear ? QBrush(Qt::NoBrush) : QBrush(BrushColor));
    return *painter_;
}

void ImageView::Rectangle(int left, int top, int right, int bottom) {
    // Filled and framed like a classic canvas rectangle: right and bottom
    // are exclusive.
    markRect(left, top, right, bottom);
    QPainter& p = canvas();
    if (!BrushClear)
        p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), BrushColor);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
    update();
}

void ImageView::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void ImageView::LineTo(int x, int y) {
    const QPoint to(x, y);
    markLine(penPos_, to);
    canvas().drawLine(penPos_, to);
    penPos_ = to;
    update();
}

void ImageView::Ellipse(int left, int top, int right, int bottom) {
    // The box goes to Qt's ellipse as it is; Qt decides the exact pixels.
    markRect(left, top, right, bottom);
    canvas().drawEllipse(QRect(left, top, right - left, bottom - top));
    update();
}

// Dirty tracking is conservative: a pixel or two of margin around what Qt
// may set, so that restoring the spans always gives the clean picture back.
void ImageView::markSpan(int y, int x0, int x1) {
    if (allDirty_ || y < 0 || y >= picture_.height()) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, picture_.width() - 1);
    if (x0 <= x1) dirty_.push_back({y, x0, x1});
}

void ImageView::markRect(int left, int top, int right, int bottom) {
    if (allDirty_) return;
    const int y0 = std::max(std::min(top, bottom) - 1, 0);
    const int y1 = std::min(std::max(top, bottom) + 1, picture_.height() - 1);
    for (int y = y0; y <= y1; ++y)
        markSpan(y, std::min(left, right) - 1, std::max(left, right) + 1);
}

void ImageView::markLine(QPoint a, QPoint b) {
    if (allDirty_) return;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const int lowX = std::min(a.x(), b.x()), highX = std::max(a.x(), b.x());
    if (dy == 0) {
        markRect(lowX, a.y(), highX, a.y());
        return;
    }
    const int y0 = std::max(std::min(a.y(), b.y()) - 1, 0);
    const int y1 = std::min(std::max(a.y(), b.y()) + 1, picture_.height() - 1);
    const double step = dx / dy;
    // The columns a line sets in row y lie between its x at y - 1 and at
    // y + 1: a whole row either side, since the rasteriser may place a step
    // up to half a row away from the exact crossing.
    for (int y = y0; y <= y1; ++y) {
        const double before = a.x() + (y - 1 - a.y()) * step;
        const double after = a.x() + (y + 1 - a.y()) * step;
        const double xa = std::clamp(std::min(before, after), double(lowX), double(highX));
        const double xb = std::clamp(std::max(before, after), double(lowX), double(highX));
        markSpan(y, static_cast<int>(xa) - 1, static_cast<int>(xb) + 1);
    }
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
    if (OnMouseMove) OnMouseMove(event->buttons(), pos.x(), pos.y());
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (OnMouseUp) OnMouseUp(event->button(), pos.x(), pos.y());
}

namespace {

// Decodes the buffer's pixels into `pic`, reusing its memory when the size
// stays.
void decodeInto(QImage& pic, const MemoryStream& buffer) {
    const std::int32_t w = buffer.ReadInt32At(kOffWidth);
    const std::int32_t h = buffer.ReadInt32At(kOffHeight);
    const std::size_t row = 3 * static_cast<std::size_t>(w);
    if (w <= 0 || h <= 0 || buffer.Size() < kBmpHeaderSize + row * static_cast<std::size_t>(h))
        throw Error("Stream read error");
    if (pic.width() != w || pic.height() != h || pic.format() != QImage::Format_RGB32) {
        QImage fresh(w, h, QImage::Format_RGB32);
        // Qt gives a null image, not an exception, when memory runs out.
        if (fresh.isNull()) throw std::bad_alloc();
        pic = std::move(fresh);
    }
    const std::uint8_t* src = buffer.Data() + kBmpHeaderSize;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = src + row * static_cast<std::size_t>(h - 1 - y);
        auto* d = reinterpret_cast<QRgb*>(pic.scanLine(y));
        for (std::int32_t x = 0; x < w; ++x, s += 3)
            d[x] = 0xFF000000u | std::uint32_t{s[2]} << 16 | std::uint32_t{s[1]} << 8 | s[0];
    }
}

}  // namespace

QImage DecodePicture(const MemoryStream& buffer) {
    QImage pic;
    decodeInto(pic, buffer);
    return pic;
}

void ReloadView(ImageView* view, const MemoryStream& buffer) {
    view->EndCanvas();
    view->cleanSource_ = nullptr;
    view->allDirty_ = true;
    decodeInto(view->picture_, buffer);
    view->setFixedSize(view->picture_.size());
    view->update();
}

void RestoreView(ImageView* view, const MemoryStream& buffer) {
    if (view->cleanSource_ != &buffer) {
        decodeInto(view->clean_, buffer);
        view->cleanSource_ = &buffer;
        view->allDirty_ = true;
    }
    view->EndCanvas();
    QImage& pic = view->picture_;
    const QImage& clean = view->clean_;
    if (pic.size() != clean.size() || pic.format() != clean.format()) {
        QImage fresh(clean.size(), clean.format());
        if (fresh.isNull()) throw std::bad_alloc();
        pic = std::move(fresh);
        view->allDirty_ = true;
    }
    if (view->allDirty_) {
        for (int y = 0; y < clean.height(); ++y)
            std::memcpy(pic.scanLine(y), clean.constScanLine(y),
                        static_cast<std::size_t>(clean.width()) * 4);
        view->allDirty_ = false;
    } else {
        // Only what the canvas drew over since the last restore.
        const qsizetype dstStride = pic.bytesPerLine(), srcStride = clean.bytesPerLine();
        uchar* dst = pic.bits();
        const uchar* src = clean.constBits();
        for (const ImageView::Span& s : view->dirty_)
            std::memcpy(dst + s.y * dstStride + 4 * s.x0, src + s.y * srcStride + 4 * s.x0,
                        static_cast<std::size_t>(s.x1 - s.x0 + 1) * 4);
    }
    view->dirty_.clear();
    view->setFixedSize(pic.size());
    view->update();
}

}  // namespace zeltra
