#pragma once
// An image control: shows the picture of its canvas from its top-left corner
// at a scale (1:1 unless zoomed), sizes itself to the scaled picture, and
// reports mouse presses, moves and releases in picture pixels (Qt grabs the
// mouse for the view that got the press, so positions may lie outside it
// while a button is held). Drawing goes to the canvas (PictureCanvas); the
// view repaints when the canvas changes.

#include <QImage>
#include <QWidget>
#include <cstdint>

#include "model/memorystream.h"
#include "windows/picturecanvas.h"

namespace zeltra {

class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    // The picture and the figures drawn over it.
    PictureCanvas& Canvas() { return canvas_; }
    const PictureCanvas& Canvas() const { return canvas_; }
    // The picture shown, Format_RGB32.
    const QImage& Picture() const { return canvas_.Picture(); }
    QSize PictureSize() const { return canvas_.Size(); }
    // Replaces the picture and sizes the view to it.
    void SetPicture(QImage picture) { canvas_.SetPicture(std::move(picture)); }

    // Screen pixels per picture pixel. Enlarged pictures show each pixel as a
    // block, reduced ones are smoothed. Leaving 1:1 while figures are drawn
    // into the picture needs the picture without them: FiguresInPicture()
    // says so, and the owner reloads it (RefreshPicture).
    void SetScale(double scale);
    double Scale() const { return scale_; }
    bool FiguresInPicture() const { return canvas_.FiguresInPicture(); }
    // The picture pixel under a position in the view: floor(pos / scale).
    QPoint ToPicture(QPointF pos) const;
    // The unrounded picture position of the screen pixel at `pos`: its
    // centre, with picture pixel centres at whole numbers.
    QPointF ToPictureExact(QPointF pos) const;
    // The centre of picture pixel (x, y) (fractions allowed) in the view.
    QPointF ToScreen(double x, double y) const;

    // Paints the view at once instead of waiting for the event loop.
    void RepaintNow();

signals:
    // Mouse events, positions in picture pixels. Dragged comes only with a
    // button held; moves without one are Hovered, the pointer leaving the
    // view is Left.
    void Pressed(Qt::MouseButton button, int x, int y);
    // The same press with the pointer's unrounded picture position (pixel
    // centres at whole numbers, so that at 1:1 it is (x, y)) and the keys
    // held, for the picks that measure on the screen.
    void PressedAt(Qt::MouseButton button, int x, int y, QPointF exact,
                   Qt::KeyboardModifiers modifiers);
    void Dragged(int x, int y, Qt::MouseButtons buttons);
    void Released(Qt::MouseButton button, int x, int y);
    // With the unrounded position too, as PressedAt has it.
    void Hovered(int x, int y, QPointF exact);
    void Left();
    // Emitted at each paint after the picture and the figures, in view
    // coordinates and clipped to the painted area; what is painted never
    // enters the picture.
    void PaintingOverlay(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSize shownSize() const;

    PictureCanvas canvas_;
    double scale_ = 1.0;
    // The picture reduced to the view's size, made on the first paint after
    // the picture or the scale changed.
    QImage reduced_;
    bool reducedValid_ = false;
    std::uint64_t reducedRevision_ = 0;
};

// One-line operations on a view's canvas, for the windows that own views.
// Makes the view's picture the image held in the buffer (PictureCanvas::Reload).
void ReloadView(ImageView* view, const MemoryStream& buffer);
// Puts the clean picture back under the figures drawn since the last reload
// (PictureCanvas::Refresh): for leaving 1:1, where the figures were drawn
// into the picture.
void RefreshPicture(ImageView* view, const MemoryStream* buffer);
// ReloadView for the moves of a drag (PictureCanvas::Restore).
void RestoreView(ImageView* view, const MemoryStream& buffer);

}  // namespace zeltra
