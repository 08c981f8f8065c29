#pragma once
// A picture with a canvas over it: a pen and a brush in the manner of the
// old drawing API (MoveTo, LineTo, Ellipse, Rectangle), the figures drawn
// since the picture was loaded, and what they drew over, so that the clean
// picture can be put back by copying only those spans. Qt Gui only: it runs
// and is tested without a widget; an ImageView shows it.
//
// The figures go into the picture while it is shown at 1:1. At any other
// scale the picture stays as it was loaded and the figures are kept as a
// list, painted over the scaled picture at screen resolution (PaintFigures)
// so that lines stay one screen pixel wide; back at 1:1 they are drawn into
// the picture.

#include <QColor>
#include <QImage>
#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/memorystream.h"

class QPainter;

namespace zeltra {

class PictureCanvas : public QObject {
    Q_OBJECT
public:
    explicit PictureCanvas(QObject* parent = nullptr);
    ~PictureCanvas() override;

    // The picture, Format_RGB32. Writing to it directly (rather than through
    // the canvas) makes the next Restore copy the whole picture.
    QImage& Picture();
    const QImage& Picture() const { return picture_; }
    QSize Size() const { return picture_.size(); }
    // Replaces the picture; the figures and the kept clean picture go.
    void SetPicture(QImage picture);

    // The pen and brush colours and whether the brush fills. The pen is
    // always solid, 1 pixel wide and draws in copy mode.
    QColor PenColor{Qt::black};
    QColor BrushColor{Qt::black};
    bool BrushClear = false;

    // Drawing with the current pen and brush. Right and bottom of a
    // rectangle are exclusive; an ellipse's box goes to Qt as it is.
    void Rectangle(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Ellipse(int left, int top, int right, int bottom);
    // Ends the painter kept open between figures (it is reused so that
    // drawing many lines costs one painter, not one per line). Reading the
    // picture needs none; painting it elsewhere ends it first.
    void EndPainting();

    // Whether figures go into the picture (true, the view at 1:1) or are kept
    // aside; turning it on draws the kept ones in. FiguresInPicture() says
    // whether the picture carries figures, so that leaving 1:1 can put the
    // clean picture back (Refresh).
    void SetDrawIntoPicture(bool into);
    bool FiguresInPicture() const { return burned_ > 0; }
    // Whether any figure was drawn since the picture was last loaded (in it
    // or kept aside).
    bool HasFigures() const { return !figures_.empty(); }
    // The figures not in the picture, one screen pixel wide through the
    // centres of the pixels they cover at 1:1, at `scale` screen pixels per
    // picture pixel.
    void PaintFigures(QPainter& p, double scale) const;

    // The picture of the image held in the buffer (a BMP file in the
    // program's layout: rows of 3 * width bytes, bottom row first). A plain
    // row copy: it runs on every mouse move while editing. Throws
    // std::bad_alloc when a picture of a new size finds no memory; the
    // picture stays then. The figures go.
    void Reload(const MemoryStream& buffer);
    // Puts the clean picture back under the figures (which stay, drawn into
    // it only when they go into the picture): from the buffer, or black
    // without one.
    void Refresh(const MemoryStream* buffer);
    // The same result as Reload, for the moves of a drag: the decoded picture
    // is kept and only the spans drawn over since are copied back, as long
    // as the buffer is the one decoded last. Every change of a buffer's
    // content is followed by a Reload, which drops the kept picture.
    void Restore(const MemoryStream& buffer);

    // Counts the changes of the picture's pixels (not of kept figures), so a
    // copy made from it knows when it is stale.
    std::uint64_t Revision() const { return revision_; }

signals:
    // Something to show changed: the picture or the figures.
    void Changed();
    // The picture may have a new size.
    void Resized();

private:
    struct Figure {
        enum Kind { Line, Ellipse, Rect } kind;
        QColor pen, brush;
        bool brushClear;
        int x0, y0, x1, y1;
    };
    // A row's columns x0..x1 (inclusive) that may differ from the clean
    // picture.
    struct Span {
        int y, x0, x1;
    };

    QPainter& painter();
    void record(Figure::Kind kind, int x0, int y0, int x1, int y1);
    void burn(const Figure& f);
    void forgetFigures();
    void markSpan(int y, int x0, int x1);
    void markRect(int left, int top, int right, int bottom);
    void markLine(QPoint a, QPoint b);

    QImage picture_;
    QPoint penPos_;
    std::unique_ptr<QPainter> painter_;
    std::vector<Figure> figures_;
    // How many of figures_ (from the front) are drawn into the picture.
    std::size_t burned_ = 0;
    bool intoPicture_ = true;
    std::uint64_t revision_ = 0;

    // The last picture decoded for Restore, and the buffer it came from
    // (null when a plain Reload has been made since).
    QImage clean_;
    const MemoryStream* cleanSource_ = nullptr;
    // What has been drawn since the picture last equalled clean_, or
    // everything.
    std::vector<Span> dirty_;
    bool allDirty_ = true;
};

// The picture of the image held in the buffer, as Reload makes it.
// Throws std::bad_alloc when there is no memory for it.
QImage DecodePicture(const MemoryStream& buffer);

}  // namespace zeltra
