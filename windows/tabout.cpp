/*
 * Lays out the fixed-size About box: the constructor places captions through one helper and an OK
 * button whose click accepts the dialog.
 */
#include "windows/tabout.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int pixelSize,
              bool bold = false, const QColor& colour = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    // A size of 0 keeps the default font's size, and an invalid colour keeps the default colour.
    if (pixelSize > 0) f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    if (colour.isValid()) l->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    // Sized before the move, which reads the width: a 120 pixel label asked for at x 200 goes to
    // 303 - 8 - 120 = 175. One too wide to fit starts at 8.
    l->adjustSize();
    // Kept inside the box whatever the font's width.
    l->move(std::max(8, std::min(x, 303 - 8 - l->width())), y);
    return l;
}

}  // namespace

TAbout::TAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("About");
    setWindowTitle(QStringLiteral("O aplikaci"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(303, 192);
    label(this, "Label1", QStringLiteral("Zeltra"), 105, 16, 30, true, Qt::red);
    label(this, "Label2", QStringLiteral("program"), 16, 24, 20);
    label(this, "Label3", QStringLiteral("morphing a warping obrázků"), 93, 56, 15);
    label(this, "Label6", QStringLiteral("vyrobil"), 16, 80, 0);
    label(this, "Label4", QStringLiteral("tým Zeltra"), 64, 96, 20, false, Qt::blue);
    label(this, "Label5", QStringLiteral("Zeltra, 2026"), 200, 112, 0);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("Button1");
    ok->setGeometry(114, 146, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TAbout::Button1Click);
}

void TAbout::Button1Click() { accept(); }
