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

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button are the hover; they never reach OnMouseMove.
    setMouseTracking(true);
}

ImageView::~ImageView() { EndCanvas(); }

void ImageView::EndCanvas() { painter_.reset(); }

void ImageView::SetPicture(QImage picture) {
    EndCanvas();
    // The kept picture belonged to the buffer shown before.
    cleanSource_ = nullptr;
    clean_ = QImage();
    allDirty_ = true;
    picture_ = std::move(picture);
    reducedValid_ = false;
    forgetFigures();
    setFixedSize(shownSize());
    update();
}

void ImageView::forgetFigures() {
    figures_.clear();
    burned_ = 0;
}

QSize ImageView::shownSize() const {
    if (scale_ == 1.0) return picture_.size();
    auto side = [this](int n) { return std::max(1, static_cast<int>(std::lround(n * scale_))); };
    return {side(picture_.width()), side(picture_.height())};
}

void ImageView::SetScale(double scale) {
    if (!(scale > 0) || scale == scale_) return;
    scale_ = scale;
    reducedValid_ = false;
    if (scale_ == 1.0) {
        // Back at 1:1 the picture carries the figures again.
        for (std::size_t i = burned_; i < figures_.size(); ++i) burn(figures_[i]);
        burned_ = figures_.size();
        EndCanvas();
    }
    setFixedSize(shownSize());
    update();
}

QPoint ImageView::ToPicture(QPointF pos) const {
    // The one place where a position in the view becomes a picture pixel.
    return {static_cast<int>(std::floor(pos.x() / scale_)),
            static_cast<int>(std::floor(pos.y() / scale_))};
}

QPointF ImageView::ToScreen(double x, double y) const {
    return {(x + 0.5) * scale_, (y + 0.5) * scale_};
}

void ImageView::record(Figure::Kind kind, int x0, int y0, int x1, int y1) {
    figures_.push_back({kind, PenColor, BrushColor, BrushClear, x0, y0, x1, y1});
    if (scale_ == 1.0) {
        burn(figures_.back());
        burned_ = figures_.size();
    }
    update();
}

void ImageView::burn(const Figure& f) {
    const QColor pen = PenColor, brush = BrushColor;
    const bool clear = BrushClear;
    PenColor = f.pen;
    BrushColor = f.brush;
    BrushClear = f.brushClear;
    reducedValid_ = false;
    switch (f.kind) {
        case Figure::Line:
            markLine(QPoint(f.x0, f.y0), QPoint(f.x1, f.y1));
            canvas().drawLine(QPoint(f.x0, f.y0), QPoint(f.x1, f.y1));
            break;
        case Figure::Ellipse:
            markRect(f.x0, f.y0, f.x1, f.y1);
            canvas().drawEllipse(QRect(f.x0, f.y0, f.x1 - f.x0, f.y1 - f.y0));
            break;
        case Figure::Rect: {
            // Filled and framed like a classic canvas rectangle: right and
            // bottom are exclusive.
            markRect(f.x0, f.y0, f.x1, f.y1);
            QPainter& p = canvas();
            if (!f.brushClear)
                p.fillRect(QRect(QPoint(f.x0, f.y0), QPoint(f.x1 - 1, f.y1 - 1)), f.brush);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(QPoint(f.x0, f.y0), QPoint(f.x1 - 2, f.y1 - 2)));
            break;
        }
    }
    PenColor = pen;
    BrushColor = brush;
    BrushClear = clear;
}

// The figures drawn since the picture was loaded, one screen pixel wide
// through the centres of the picture pixels they cover at 1:1.
void ImageView::paintFigures(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = burned_; i < figures_.size(); ++i) {
        const Figure& f = figures_[i];
        p.setPen(QPen(f.pen, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        switch (f.kind) {
            case Figure::Line:
                p.drawLine(ToScreen(f.x0, f.y0), ToScreen(f.x1, f.y1));
                break;
            case Figure::Ellipse:
                p.drawEllipse(QRectF(ToScreen(f.x0, f.y0), ToScreen(f.x1, f.y1)));
                break;
            case Figure::Rect: {
                const QRectF box(QPointF(f.x0 * scale_, f.y0 * scale_),
                                 QPointF(f.x1 * scale_, f.y1 * scale_));
                if (!f.brushClear) p.fillRect(box, f.brush);
                break;
            }
        }
    }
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
    record(Figure::Rect, left, top, right, bottom);
}

void ImageView::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void ImageView::LineTo(int x, int y) {
    record(Figure::Line, penPos_.x(), penPos_.y(), x, y);
    penPos_ = QPoint(x, y);
}

void ImageView::Ellipse(int left, int top, int right, int bottom) {
    // The box goes to Qt's ellipse as it is; Qt decides the exact pixels.
    record(Figure::Ellipse, left, top, right, bottom);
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
    const QRect r = event->rect();
    if (scale_ == 1.0) {
        p.drawImage(r.topLeft(), picture_, r);
    } else if (scale_ < 1.0) {
        // Reduced: an area-averaged copy, made once per picture and scale,
        // rather than sampling a few source pixels on every paint.
        if (!reducedValid_) {
            reduced_ = picture_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            reducedValid_ = true;
        }
        p.fillRect(r, Qt::black);
        p.drawImage(r.topLeft(), reduced_, r);
    } else {
        // Enlarged: each picture pixel a block, drawn only where exposed.
        const int x0 = std::max(0, static_cast<int>(std::floor(r.left() / scale_)));
        const int y0 = std::max(0, static_cast<int>(std::floor(r.top() / scale_)));
        const int x1 =
            std::min(picture_.width(), static_cast<int>(std::ceil((r.right() + 1) / scale_)));
        const int y1 =
            std::min(picture_.height(), static_cast<int>(std::ceil((r.bottom() + 1) / scale_)));
        p.fillRect(r, Qt::black);
        if (x1 > x0 && y1 > y0)
            p.drawImage(QRectF(x0 * scale_, y0 * scale_, (x1 - x0) * scale_, (y1 - y0) * scale_),
                        picture_, QRectF(x0, y0, x1 - x0, y1 - y0));
    }
    if (scale_ != 1.0) paintFigures(p);
    if (OnPaintOverlay) {
        p.setClipRect(r);
        OnPaintOverlay(p);
    }
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = ToPicture(event->position());
    if (OnMouseDown) OnMouseDown(event->button(), pos.x(), pos.y());
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = ToPicture(event->position());
    if (event->buttons() == Qt::NoButton) {
        if (OnHover) OnHover(pos.x(), pos.y());
        return;
    }
    if (OnMouseMove) OnMouseMove(event->buttons(), pos.x(), pos.y());
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = ToPicture(event->position());
    if (OnMouseUp) OnMouseUp(event->button(), pos.x(), pos.y());
}

void ImageView::leaveEvent(QEvent* event) {
    if (OnLeave) OnLeave();
    QWidget::leaveEvent(event);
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
    view->reducedValid_ = false;
    view->forgetFigures();
    view->setFixedSize(view->shownSize());
    view->update();
}

void RefreshPicture(ImageView* view, const MemoryStream* buffer) {
    view->EndCanvas();
    view->cleanSource_ = nullptr;
    view->allDirty_ = true;
    view->reducedValid_ = false;
    if (buffer)
        decodeInto(view->picture_, *buffer);
    else
        view->picture_.fill(Qt::black);
    view->burned_ = 0;
    if (view->scale_ == 1.0) {
        for (const ImageView::Figure& f : view->figures_) view->burn(f);
        view->burned_ = view->figures_.size();
    }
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
    view->forgetFigures();
    // Pictures drawn over only at 1:1: at other scales a drag's moves copy
    // nothing and the reduced picture stays valid.
    if (view->allDirty_ || !view->dirty_.empty()) view->reducedValid_ = false;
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
    view->setFixedSize(view->shownSize());
    view->update();
}

}  // namespace zeltra
