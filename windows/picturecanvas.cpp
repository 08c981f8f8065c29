#include "windows/picturecanvas.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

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

QPointF screenCentre(double x, double y, double scale) {
    return {(x + 0.5) * scale, (y + 0.5) * scale};
}

}  // namespace

QImage DecodePicture(const MemoryStream& buffer) {
    QImage pic;
    decodeInto(pic, buffer);
    return pic;
}

PictureCanvas::PictureCanvas(QObject* parent) : QObject(parent) {}

PictureCanvas::~PictureCanvas() { EndPainting(); }

void PictureCanvas::EndPainting() { painter_.reset(); }

QImage& PictureCanvas::Picture() {
    allDirty_ = true;
    ++revision_;
    return picture_;
}

void PictureCanvas::SetPicture(QImage picture) {
    EndPainting();
    // The kept picture belonged to the buffer shown before.
    cleanSource_ = nullptr;
    clean_ = QImage();
    allDirty_ = true;
    picture_ = std::move(picture);
    ++revision_;
    forgetFigures();
    emit Resized();
    emit Changed();
}

void PictureCanvas::forgetFigures() {
    figures_.clear();
    burned_ = 0;
}

void PictureCanvas::SetDrawIntoPicture(bool into) {
    if (into == intoPicture_) return;
    intoPicture_ = into;
    if (!into) return;
    for (std::size_t i = burned_; i < figures_.size(); ++i) burn(figures_[i]);
    burned_ = figures_.size();
    EndPainting();
}

void PictureCanvas::record(Figure::Kind kind, int x0, int y0, int x1, int y1) {
    figures_.push_back({kind, PenColor, BrushColor, BrushClear, x0, y0, x1, y1});
    if (intoPicture_) {
        burn(figures_.back());
        burned_ = figures_.size();
    }
    emit Changed();
}

void PictureCanvas::burn(const Figure& f) {
    const QColor pen = PenColor, brush = BrushColor;
    const bool clear = BrushClear;
    PenColor = f.pen;
    BrushColor = f.brush;
    BrushClear = f.brushClear;
    ++revision_;
    switch (f.kind) {
        case Figure::Line:
            markLine(QPoint(f.x0, f.y0), QPoint(f.x1, f.y1));
            painter().drawLine(QPoint(f.x0, f.y0), QPoint(f.x1, f.y1));
            break;
        case Figure::Ellipse:
            markRect(f.x0, f.y0, f.x1, f.y1);
            painter().drawEllipse(QRect(f.x0, f.y0, f.x1 - f.x0, f.y1 - f.y0));
            break;
        case Figure::Rect: {
            // Filled and framed like a classic canvas rectangle: right and
            // bottom are exclusive.
            markRect(f.x0, f.y0, f.x1, f.y1);
            QPainter& p = painter();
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

void PictureCanvas::PaintFigures(QPainter& p, double scale) const {
    p.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = burned_; i < figures_.size(); ++i) {
        const Figure& f = figures_[i];
        p.setPen(QPen(f.pen, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        switch (f.kind) {
            case Figure::Line:
                p.drawLine(screenCentre(f.x0, f.y0, scale), screenCentre(f.x1, f.y1, scale));
                break;
            case Figure::Ellipse:
                p.drawEllipse(
                    QRectF(screenCentre(f.x0, f.y0, scale), screenCentre(f.x1, f.y1, scale)));
                break;
            case Figure::Rect: {
                const QRectF box(QPointF(f.x0 * scale, f.y0 * scale),
                                 QPointF(f.x1 * scale, f.y1 * scale));
                if (!f.brushClear) p.fillRect(box, f.brush);
                break;
            }
        }
    }
}

// A painter on the picture with the canvas's pen and brush: solid 1-pixel
// pen, copy mode, no antialiasing, so the pixels are exactly the rasteriser's.
QPainter& PictureCanvas::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&picture_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setCompositionMode(QPainter::CompositionMode_Source);
    }
    painter_->setPen(QPen(PenColor, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter_->setBrush(BrushClear ? QBrush(Qt::NoBrush) : QBrush(BrushColor));
    return *painter_;
}

void PictureCanvas::Rectangle(int left, int top, int right, int bottom) {
    record(Figure::Rect, left, top, right, bottom);
}

void PictureCanvas::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void PictureCanvas::LineTo(int x, int y) {
    record(Figure::Line, penPos_.x(), penPos_.y(), x, y);
    penPos_ = QPoint(x, y);
}

void PictureCanvas::Ellipse(int left, int top, int right, int bottom) {
    // The box goes to Qt's ellipse as it is; Qt decides the exact pixels.
    record(Figure::Ellipse, left, top, right, bottom);
}

// Dirty tracking is conservative: a pixel or two of margin around what Qt
// may set, so that restoring the spans always gives the clean picture back.
void PictureCanvas::markSpan(int y, int x0, int x1) {
    if (allDirty_ || y < 0 || y >= picture_.height()) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, picture_.width() - 1);
    if (x0 <= x1) dirty_.push_back({y, x0, x1});
}

void PictureCanvas::markRect(int left, int top, int right, int bottom) {
    if (allDirty_) return;
    const int y0 = std::max(std::min(top, bottom) - 1, 0);
    const int y1 = std::min(std::max(top, bottom) + 1, picture_.height() - 1);
    for (int y = y0; y <= y1; ++y)
        markSpan(y, std::min(left, right) - 1, std::max(left, right) + 1);
}

void PictureCanvas::markLine(QPoint a, QPoint b) {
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

void PictureCanvas::Reload(const MemoryStream& buffer) {
    EndPainting();
    cleanSource_ = nullptr;
    allDirty_ = true;
    decodeInto(picture_, buffer);
    ++revision_;
    forgetFigures();
    emit Resized();
    emit Changed();
}

void PictureCanvas::Refresh(const MemoryStream* buffer) {
    EndPainting();
    cleanSource_ = nullptr;
    allDirty_ = true;
    ++revision_;
    if (buffer)
        decodeInto(picture_, *buffer);
    else
        picture_.fill(Qt::black);
    burned_ = 0;
    if (intoPicture_) {
        for (const Figure& f : figures_) burn(f);
        burned_ = figures_.size();
    }
    emit Changed();
}

void PictureCanvas::Restore(const MemoryStream& buffer) {
    if (cleanSource_ != &buffer) {
        decodeInto(clean_, buffer);
        cleanSource_ = &buffer;
        allDirty_ = true;
    }
    EndPainting();
    if (picture_.size() != clean_.size() || picture_.format() != clean_.format()) {
        QImage fresh(clean_.size(), clean_.format());
        if (fresh.isNull()) throw std::bad_alloc();
        picture_ = std::move(fresh);
        allDirty_ = true;
    }
    forgetFigures();
    // Pictures drawn over only into the picture: when the figures are kept
    // aside a drag's moves copy nothing and the pixels stay as they were.
    if (allDirty_ || !dirty_.empty()) ++revision_;
    if (allDirty_) {
        for (int y = 0; y < clean_.height(); ++y)
            std::memcpy(picture_.scanLine(y), clean_.constScanLine(y),
                        static_cast<std::size_t>(clean_.width()) * 4);
        allDirty_ = false;
    } else {
        // Only what the canvas drew over since the last restore.
        const qsizetype dstStride = picture_.bytesPerLine(), srcStride = clean_.bytesPerLine();
        uchar* dst = picture_.bits();
        const uchar* src = clean_.constBits();
        for (const Span& s : dirty_)
            std::memcpy(dst + s.y * dstStride + 4 * s.x0, src + s.y * srcStride + 4 * s.x0,
                        static_cast<std::size_t>(s.x1 - s.x0 + 1) * 4);
    }
    dirty_.clear();
    emit Resized();
    emit Changed();
}

}  // namespace zeltra
