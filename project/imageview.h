#pragma once
// An image control: shows its picture at 1:1 from its top-left corner, sizes
// itself to the picture, reports mouse presses, moves and releases in picture
// pixels (Qt grabs the mouse for the view that got the press, so positions
// may lie outside it while a button is held) and offers a canvas with a pen
// and a brush for drawing over the picture.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "project/memorystream.h"

namespace zeltra {

class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    // The picture shown; Format_RGB32, drawn on by the line display.
    QImage& Picture() { return picture_; }
    const QImage& Picture() const { return picture_; }
    // Replaces the picture and sizes the view to it.
    void SetPicture(QImage picture);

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
    std::function<void(Qt::MouseButton, int, int)> OnMouseDown;
    std::function<void(Qt::MouseButtons, int, int)> OnMouseMove;
    std::function<void(Qt::MouseButton, int, int)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPainter& canvas();

    QImage picture_;
    QPoint penPos_;
    std::unique_ptr<QPainter> painter_;
};

// Makes the view's picture the image held in the buffer (a BMP file in the
// program's layout: rows of 3 * width bytes, bottom row first). A plain row
// copy: it runs on every mouse move while editing.
void ReloadView(ImageView* view, const MemoryStream& buffer);

}  // namespace zeltra
