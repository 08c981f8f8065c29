/*
 * Paints each tool picture with QPainter calls on a small transparent pixmap and hands it back as
 * a QIcon. ToolIcon sets up the painter with antialiasing and a thin black pen, then picks a
 * drawing by comparing the name. The helpers share that one painter, and whatever pen or brush
 * they set stays in force for the strokes that follow, so the order of calls within a branch
 * matters.
 */
#include "windows/toolicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Side of the square in pixels. The coordinates below are written as plain numbers for this size
// and no scaling is set on the painter, so a change here crops the figures or leaves a margin
// instead of resizing them.
constexpr int kSize = 19;

// Sets only the brush; the outline and the folded corner use the pen the caller has set.
void page(QPainter& p) {
    QPainterPath path;
    path.moveTo(4, 2);
    path.lineTo(11, 2);
    path.lineTo(15, 6);
    path.lineTo(15, 17);
    path.lineTo(4, 17);
    path.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.drawLine(11, 2, 11, 6);
    p.drawLine(11, 6, 15, 6);
}

void floppy(QPainter& p) {
    p.setBrush(QColor(40, 70, 160));
    p.drawRect(2, 2, 15, 15);
    p.setBrush(Qt::white);
    p.drawRect(5, 3, 9, 5);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(5, 11, 9, 6);
}

// A line pair figure: a segment with a small circle at its start point.
void vector(QPainter& p, QColor colour, QPointF from, QPointF to) {
    // This pen and the empty brush remain set after the call, so callers choose their own before
    // drawing on.
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawLine(from, to);
    p.drawEllipse(from, 2.5, 2.5);
}

void arrow(QPainter& p) {
    QPainterPath path;
    path.moveTo(4, 2);
    path.lineTo(4, 15);
    path.lineTo(7.5, 11.5);
    path.lineTo(10, 17);
    path.lineTo(12, 16);
    path.lineTo(9.5, 10.5);
    path.lineTo(14, 10.5);
    path.closeSubpath();
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(path);
}

}  // namespace

// The name must match exactly, including case; one that matches no branch gives a fully
// transparent icon.
QIcon ToolIcon(const QString& name) {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    const QColor green(0, 150, 0), red(210, 0, 0);
    if (name == "OpenBtn") {
        page(p);
        p.setPen(QPen(green, 2));
        p.drawLine(QPointF(9.5, 8), QPointF(9.5, 15));
        p.drawLine(QPointF(6, 11.5), QPointF(13, 11.5));
    } else if (name == "SaveBtn") {
        floppy(p);
    } else if (name == "SipkyButton") {
        // The segment goes first so that the white-filled arrow covers it where they overlap.
        vector(p, green, {13, 4}, {17, 17});
        arrow(p);
    } else if (name == "UpravaButton") {
        vector(p, green, {3, 15}, {15, 4});
        p.setPen(QPen(red, 1));
        p.setBrush(red);
        p.drawRect(QRectF(12.5, 1.5, 5, 5));
    } else if (name == "CutBtn") {
        vector(p, green, {3, 15}, {16, 4});
        p.setPen(QPen(red, 2.2));
        p.drawLine(QPointF(5, 5), QPointF(14, 14));
        p.drawLine(QPointF(14, 5), QPointF(5, 14));
    } else if (name == "VykresliButton") {
        vector(p, green, {4, 4}, {15, 9});
        vector(p, green, {4, 15}, {15, 14});
    } else if (name == "ParametryButton") {
        p.setPen(QPen(Qt::black, 1.2));
        for (int i = 0; i < 3; ++i) {
            const double y = 4 + 5.5 * i;
            p.drawLine(QPointF(2, y), QPointF(17, y));
            p.setBrush(QColor(40, 70, 160));
            // The factor (i * 2) % 3 runs 0, 2, 1, which puts the knobs at x = 4, 13 and 8.5 on
            // the lines y = 4, 9.5 and 15.
            p.drawRect(QRectF(4 + 4.5 * ((i * 2) % 3), y - 2, 3.5, 4));
        }
    } else if (name == "WarpButton") {
        p.setPen(QPen(QColor(40, 70, 160), 1.2));
        for (int i = 0; i < 4; ++i) {
            QPainterPath h;
            h.moveTo(2, 3 + 4.5 * i);
            // The control points lie one pixel below and one above the line's own height: for i =
            // 0 the ends are at y = 3 and the controls at 4 and 2. No brush is set in this branch,
            // so the curves stay unfilled.
            h.cubicTo(7, 1 + 4.5 * i + 3, 12, 5 + 4.5 * i - 3, 17, 3 + 4.5 * i);
            p.drawPath(h);
            QPainterPath v;
            v.moveTo(3 + 4.5 * i, 2);
            v.cubicTo(1 + 4.5 * i + 3, 7, 5 + 4.5 * i - 3, 12, 3 + 4.5 * i, 17);
            p.drawPath(v);
        }
    } else if (name == "MorphButton") {
        p.setBrush(QColor(230, 170, 40));
        p.drawEllipse(QRectF(1.5, 4, 9, 11));
        p.setBrush(QColor(60, 140, 220));
        // Drawn after the ellipse, which reaches x = 10.5, so the rectangle covers its right edge
        // from x = 9.
        p.drawRect(QRectF(9, 4, 8.5, 11));
        p.setPen(QPen(Qt::black, 1.4));
        p.drawLine(QPointF(7, 9.5), QPointF(12, 9.5));
        p.drawLine(QPointF(10, 7.5), QPointF(12, 9.5));
        p.drawLine(QPointF(10, 11.5), QPointF(12, 9.5));
    } else if (name == "ExitBtn") {
        p.setBrush(QColor(150, 100, 50));
        p.drawRect(QRectF(3, 2, 9, 15));
        p.setPen(QPen(red, 2));
        p.drawLine(QPointF(9, 9.5), QPointF(17, 9.5));
        p.drawLine(QPointF(14, 6.5), QPointF(17, 9.5));
        p.drawLine(QPointF(14, 12.5), QPointF(17, 9.5));
    }
    // Painting has to be finished before the pixmap is copied into the icon.
    p.end();
    return QIcon(pm);
}
