/*
 * Steps the number in an edit box from arrow buttons and from the Up and Down keys. Clicks, keys
 * on this widget and keys filtered from the box all end in StepUp or StepDown, which read the
 * box's text afresh and store no value of their own.
 */
#include "windows/updown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "windows/numbertext.h"

namespace zeltra {

UpDown::UpDown(QLineEdit* associate, int min, int max, QWidget* parent)
    : QWidget(parent), associate_(associate), min_(min), max_(max) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (bool up : {true, false}) {
        auto* b = new QToolButton(this);
        b->setObjectName(up ? "Up" : "Down");
        b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        // The buttons leave the focus alone, so that the pair is a single tab stop.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(15, associate->height() / 2);
        connect(b, &QToolButton::clicked, this, up ? &UpDown::StepUp : &UpDown::StepDown);
        column->addWidget(b);
    }
    setFixedSize(15, associate->height());
    // Position and size are taken from the box once, so it must have its final geometry by now, in
    // the same parent's coordinates.
    move(associate->x() + associate->width(), associate->y());
    setFocusPolicy(Qt::StrongFocus);
    associate->installEventFilter(this);
}

bool UpDown::stepFor(int key) {
    if (key == Qt::Key_Up) {
        StepUp();
    } else if (key == Qt::Key_Down) {
        StepDown();
    } else {
        return false;
    }
    return true;
}

void UpDown::keyPressEvent(QKeyEvent* event) {
    if (!stepFor(event->key())) QWidget::keyPressEvent(event);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == associate_ && event->type() == QEvent::KeyPress)
        return stepFor(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

void UpDown::write(long long value) {
    associate_->setText(QString::number(std::clamp<long long>(value, min_, max_)));
}

void UpDown::StepUp() {
    const double v = ReadDouble(associate_->text());
    // From 2.5 the step goes to 3, from 3 to 4. At or above the maximum, or when the value is not
    // finite, the maximum is written.
    write(std::isfinite(v) && v < max_ ? static_cast<long long>(std::floor(v)) + 1 : max_);
}

void UpDown::StepDown() {
    const double v = ReadDouble(associate_->text());
    // Mirrors StepUp with ceil: 2.5 goes to 2, and 2 to 1.
    write(std::isfinite(v) && v > min_ ? static_cast<long long>(std::ceil(v)) - 1 : min_);
}

}  // namespace zeltra
