// What the views show beyond the spec's lines: each pair's number at the
// start of its lines, and the pair under the pointer highlighted on both
// views. Painted at screen resolution over the views, never into their
// pictures.

#include <QPainter>
#include <cmath>

#include "editing/pick.h"
#include "windows/tmdichild.h"

using namespace zeltra;

namespace {

// Pairs far outside the picture (possible from vector files) get no label.
bool drawable(const souradnice& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e6 && std::fabs(p.y) < 1e6;
}

}  // namespace

bool TMDIChild::listed(const RadaVektoru* pair) const {
    if (!pair) return false;
    for (const RadaVektoru* r = ListedPairs(); r; r = r->Next)
        if (r == pair) return true;
    return false;
}

const RadaVektoru* TMDIChild::Hovered() const { return listed(hovered_) ? hovered_ : nullptr; }

void TMDIChild::UpdateOverlay() {
    Im_Poc_Obr->update();
    Im_Kon_Obr->update();
}

void TMDIChild::setHovered(const RadaVektoru* pair) {
    if (pair == hovered_) return;
    hovered_ = pair;
    UpdateOverlay();
}

void TMDIChild::hoverAt(View v, int X, int Y) {
    if (!HasImages() || editor_.Dragging() || Mode == emPairParams) return;
    setHovered(PairNear(*this, v, X, Y, editor_.PickReach(), zoom_));
}

void TMDIChild::paintOverlay(View v, QPainter& p) const {
    const ImageView* shown = view(v);
    const RadaVektoru* hovered = Hovered();
    if (hovered) {
        const vektor& line = v == View::Start ? hovered->StartVec : hovered->EndVec;
        if (drawable(line.P) && drawable(line.Q)) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(QColor(255, 230, 0, 120), 7, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(shown->ToScreen(std::trunc(line.P.x), std::trunc(line.P.y)),
                       shown->ToScreen(std::trunc(line.Q.x), std::trunc(line.Q.y)));
        }
    }
    if (!frame_.PairNumbersShown() || !frame_.VectorsShown()) return;
    int count = 0;
    const RadaVektoru* first = ListedPairs();
    for (const RadaVektoru* r = first; r; r = r->Next) ++count;
    QFont small = p.font();
    small.setPixelSize(10);
    p.setFont(small);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics metrics(small);
    // Numbered in the order the pairs were made: the last in the list is 1.
    int number = count;
    for (const RadaVektoru* r = first; r; r = r->Next, --number) {
        const vektor& line = v == View::Start ? r->StartVec : r->EndVec;
        if (!drawable(line.P)) continue;
        const QString text = QString::number(number);
        const QPointF at = shown->ToScreen(std::trunc(line.P.x), std::trunc(line.P.y));
        // Up and to the left of the marker circle, clear of the line's start.
        QRectF box(0, 0, metrics.horizontalAdvance(text) + 4, metrics.height());
        box.moveBottomRight(at + QPointF(-4, -4));
        p.fillRect(box, r == hovered ? QColor(90, 70, 0, 200) : QColor(0, 0, 0, 160));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, text);
    }
}
