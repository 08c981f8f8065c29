#pragma once
// An image control: shows its picture from its top-left corner at a scale
// (1:1 unless zoomed), sizes itself to the scaled picture, reports mouse
// presses, moves and releases in picture pixels (Qt grabs the mouse for the
// view that got the press, so positions may lie outside it while a button is
// held) and offers a canvas with a pen and a brush for drawing over the
// picture.
//
// At 1:1 the canvas draws into the picture itself. At any other scale the
// picture stays as it was loaded and the figures drawn since are kept as a
// list and painted over the scaled picture at screen resolution, so that
// lines stay one screen pixel wide; going back to 1:1 draws them into the
// picture.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "model/memorystream.h"

namespace zeltra {

class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    // The picture shown, Format_RGB32. Writing to it directly (rather than
    // through the canvas) makes the next RestoreView copy the whole picture.
    QImage& Picture() {
        allDirty_ = true;
        reducedValid_ = false;
        return picture_;
    }
    const QImage& Picture() const { return picture_; }
    QSize PictureSize() const { return picture_.size(); }
    // Replaces the picture and sizes the view to it.
    void SetPicture(QImage picture);

    // Screen pixels per picture pixel. Enlarged pictures show each pixel as a
    // block, reduced ones are smoothed. Leaving 1:1 while figures are drawn
    // into the picture needs the picture without them: FiguresInPicture()
    // says so, and the owner reloads it (RefreshPicture).
    void SetScale(double scale);
    double Scale() const { return scale_; }
    bool FiguresInPicture() const { return burned_ > 0; }
    // The picture pixel under a position in the view: floor(pos / scale).
    QPoint ToPicture(QPointF pos) const;
    // The centre of picture pixel (x, y) (fractions allowed) in the view.
    QPointF ToScreen(double x, double y) const;

    // The canvas state: pen and brush colours and whether the brush fills.
    // The pen is always solid, 1 pixel wide and draws in copy mode.
    QColor PenColor{Qt::black};
    QColor BrushColor{Qt::black};
    bool BrushClear = false;

    // Canvas operations on the picture, with the current pen and brush. They
    // draw at once; the view shows them at its next paint (Repaint paints now).
    void Rectangle(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Ellipse(int left, int top, int right, int bottom);
    // Paints the view at once instead of waiting for the event loop.
    void RepaintNow();
    // Ends the painter kept open between canvas operations (it is reused so
    // that drawing many lines costs one painter, not one per line).
    void EndCanvas();

    // Mouse handlers: button, and the position in picture pixels.
    // OnMouseMove gets only moves with a button held; moves without one go
    // to OnHover, and the pointer leaving the view to OnLeave.
    std::function<void(Qt::MouseButton, int, int)> OnMouseDown;
    std::function<void(Qt::MouseButtons, int, int)> OnMouseMove;
    std::function<void(Qt::MouseButton, int, int)> OnMouseUp;
    std::function<void(int, int)> OnHover;
    std::function<void()> OnLeave;
    // Painted over the picture and the figures, in view coordinates; what it
    // draws never enters the picture.
    std::function<void(QPainter&)> OnPaintOverlay;

protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend void ReloadView(ImageView*, const MemoryStream&);
    friend void RestoreView(ImageView*, const MemoryStream&);
    friend void RefreshPicture(ImageView*, const MemoryStream*);
    QPainter& canvas();

    // One canvas operation, kept for painting at other scales than 1:1.
    struct Figure {
        enum Kind { Line, Ellipse, Rect } kind;
        QColor pen, brush;
        bool brushClear;
        int x0, y0, x1, y1;
    };
    std::vector<Figure> figures_;
    // How many of figures_ (from the front) are drawn into the picture.
    std::size_t burned_ = 0;
    void record(Figure::Kind kind, int x0, int y0, int x1, int y1);
    void burn(const Figure& f);
    void forgetFigures();
    void paintFigures(QPainter& p) const;
    QSize shownSize() const;
    double scale_ = 1.0;
    // The picture reduced to the view's size, made on the first paint after
    // the picture changed.
    QImage reduced_;
    bool reducedValid_ = false;

    // The last picture decoded for RestoreView, and the buffer it came from
    // (null when a plain ReloadView has been made since).
    QImage clean_;
    const MemoryStream* cleanSource_ = nullptr;
    // What the canvas has drawn since the picture last equalled clean_:
    // spans of a row (columns x0..x1 inclusive) that may differ; or everything.
    struct Span {
        int y, x0, x1;
    };
    std::vector<Span> dirty_;
    bool allDirty_ = true;
    void markSpan(int y, int x0, int x1);
    void markRect(int left, int top, int right, int bottom);
    void markLine(QPoint a, QPoint b);

    QImage picture_;
    QPoint penPos_;
    std::unique_ptr<QPainter> painter_;
};

// The picture of the image held in the buffer, as ReloadView shows it.
// Throws std::bad_alloc when there is no memory for it.
QImage DecodePicture(const MemoryStream& buffer);

// Makes the view's picture the image held in the buffer (a BMP file in the
// program's layout: rows of 3 * width bytes, bottom row first). A plain row
// copy: it runs on every mouse move while editing. Throws std::bad_alloc when
// a picture of a new size finds no memory; the view keeps its picture then.
void ReloadView(ImageView* view, const MemoryStream& buffer);

// Puts the clean picture back under the figures drawn since the last reload
// (which stay, painted over it): from the buffer, or black without one. For
// leaving 1:1, where the figures were drawn into the picture.
void RefreshPicture(ImageView* view, const MemoryStream* buffer);

// The same result as ReloadView, for the moves of a drag: the decoded
// picture is kept beside the view and copied back on the next move, as long
// as the buffer is the one decoded last. Every change of a buffer's content
// is followed by a ReloadView of its view, which drops the kept picture.
void RestoreView(ImageView* view, const MemoryStream& buffer);

}  // namespace zeltra
