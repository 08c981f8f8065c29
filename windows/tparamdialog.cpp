#include "windows/tparamdialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "model/radavektoru.h"
#include "windows/numbertext.h"
#include "windows/updown.h"

using namespace zeltra;

TParamDialog::TParamDialog(QWidget* parent, float& newA, float& newB, float& newP)
    : QDialog(parent), newPairs_{&newA, &newB, &newP} {
    setObjectName("ParamDialog");
    setWindowTitle(QStringLiteral("Změna parametrů"));
    // No close box and no system menu: the dialog is left through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(238, 195);

    auto* title = new QLabel(QStringLiteral("Parametry"), this);
    title->setObjectName("Label4");
    QFont big = title->font();
    big.setPixelSize(24);
    big.setUnderline(true);
    title->setFont(big);
    title->adjustSize();
    title->move(74, 8);

    Nastav = new QPushButton(QStringLiteral("Nastav"), this);
    Nastav->setObjectName("Nastav");
    Nastav->setGeometry(30, 160, 75, 25);

    QLineEdit** edits[] = {&Hodnota_A, &Hodnota_B, &Hodnota_P};
    const char* names[] = {"Hodnota_A", "Hodnota_B", "Hodnota_P"};
    const char* letters[] = {"A", "B", "P"};
    const int maxima[] = {1000, 100, 100};
    const char* tips[] = {
        "A: čím menší, tím pevněji drží body u úsečky na místě; větší A deformaci "
        "zjemní a rozprostře.",
        "B: jak rychle slábne vliv úsečky se vzdáleností; větší B ho omezí na blízké "
        "okolí úsečky.",
        "P: jak moc délka úsečky zvyšuje její váhu; při 0 mají všechny úsečky stejnou "
        "váhu, větší P dává přednost dlouhým.",
    };
    QWidget* previous = Nastav;
    for (int i = 0; i < 3; ++i) {
        const int y = 56 + 32 * i;
        auto* l = new QLabel(QString::fromLatin1(letters[i]), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->adjustSize();
        l->move(72, y);
        auto* e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QString::fromLatin1(names[i]));
        e->setGeometry(101, y, 49, 21);
        e->setToolTip(QString::fromUtf8(tips[i]));
        l->setToolTip(e->toolTip());
        *edits[i] = e;
        auto* arrows = new UpDown(e, 0, maxima[i], this);
        arrows->setObjectName(QStringLiteral("UpDown_%1").arg(letters[i]));
        setTabOrder(previous, e);
        setTabOrder(e, arrows);
        previous = arrows;
    }

    Zrusit = new QPushButton(QStringLiteral("Zrušit"), this);
    Zrusit->setObjectName("Zrusit");
    Zrusit->setGeometry(136, 160, 75, 25);
    setTabOrder(previous, Zrusit);
    // Neither button answers Enter by itself.
    for (QPushButton* b : {Nastav, Zrusit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(Nastav, &QPushButton::clicked, this, &TParamDialog::NastavClick);
    connect(Zrusit, &QPushButton::clicked, this, &TParamDialog::ZrusitClick);
}

TParamDialog::Target TParamDialog::target() const {
    if (pair_) return {&pair_->ParamA, &pair_->ParamB, &pair_->ParamP};
    return newPairs_;
}

int TParamDialog::ExecFor(RadaVektoru* pair) {
    pair_ = pair;
    const int result = exec();
    pair_ = nullptr;
    return result;
}

int TParamDialog::exec() {
    FormActivate();
    Nastav->setFocus();
    return QDialog::exec();
}

void TParamDialog::FormActivate() {
    const Target t = target();
    // Each box shows the start of its number; a long one would otherwise
    // show its last digits, with the cursor at the end.
    for (auto [box, value] : {std::pair{Hodnota_A, *t.a}, {Hodnota_B, *t.b}, {Hodnota_P, *t.p}}) {
        box->setText(FloatText(value));
        box->setCursorPosition(0);
    }
}

void TParamDialog::NastavClick() {
    const Target t = target();
    *t.a = ReadFloat(Hodnota_A->text());
    *t.b = ReadFloat(Hodnota_B->text());
    *t.p = ReadFloat(Hodnota_P->text());
    accept();
}

void TParamDialog::ZrusitClick() { reject(); }

void TParamDialog::keyPressEvent(QKeyEvent* event) {
    // Escape does not close the dialog; Enter does not press a button.
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}
