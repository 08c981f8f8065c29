/*
 * Edits the three parameters A, B and P in text boxes and writes them back when the user confirms.
 * Each way of opening the dialog ends in execOn, which notes the target, has FormActivate fill the
 * boxes and then blocks in QDialog's modal loop. NastavClick stores the texts through the target's
 * pointers or, while selection_ is set, as optional values that say only what was changed. Both
 * other_ and selection_ hold for one showing and are cleared afterwards.
 */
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
    // The fixed 300 is 62 more than the old layout's 238; dx below is half of that, 31, which
    // keeps the moved controls centred.
    setFixedSize(300, 250);
    // Everything of the old 238 wide layout moves right by this much.
    constexpr int dx = 31;

    auto* title = new QLabel(QStringLiteral("Parametry"), this);
    title->setObjectName("Label4");
    QFont big = title->font();
    big.setPixelSize(24);
    big.setUnderline(true);
    title->setFont(big);
    title->adjustSize();
    title->move(74 + dx, 8);

    // Left without text here; execOn sets the caption at each opening.
    Cil = new QLabel(this);
    Cil->setObjectName("Cil");
    Cil->setAlignment(Qt::AlignCenter);
    Cil->setGeometry(10, 44, 280, 18);
    QFont boldCaption = Cil->font();
    boldCaption.setBold(true);
    Cil->setFont(boldCaption);

    Nastav = new QPushButton(QStringLiteral("Nastav"), this);
    Nastav->setObjectName("Nastav");
    Nastav->setGeometry(30 + dx, 215, 75, 25);

    // The five arrays run in parallel: index i picks the box, object name, letter, maximum and
    // tool tip of one parameter, so their orders must agree. This one holds the addresses of the
    // members, as the boxes are only made in the loop.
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
        // The rows come to 70, 102 and 134; the last box ends at 155, above the hint at 172.
        const int y = 70 + 32 * i;
        auto* l = new QLabel(QString::fromLatin1(letters[i]), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->adjustSize();
        l->move(72 + dx, y);
        auto* e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QString::fromLatin1(names[i]));
        e->setGeometry(101 + dx, y, 49, 21);
        e->setToolTip(QString::fromUtf8(tips[i]));
        l->setToolTip(e->toolTip());
        *edits[i] = e;
        auto* arrows = new UpDown(e, 0, maxima[i], this);
        arrows->setObjectName(QStringLiteral("UpDown_%1").arg(letters[i]));
        // The tab order is linked pair by pair, with `previous` carrying the last arrows into the
        // next row: Nastav, then box and arrows for A, B and P, then Zrusit.
        setTabOrder(previous, e);
        setTabOrder(e, arrows);
        previous = arrows;
    }

    Zrusit = new QPushButton(QStringLiteral("Zrušit"), this);
    Zrusit->setObjectName("Zrusit");
    Zrusit->setGeometry(136 + dx, 215, 75, 25);

    Napoveda =
        new QLabel(QStringLiteral("A: dosah · B: útlum se vzdáleností · P: váha délky"), this);
    Napoveda->setObjectName("Napoveda");
    Napoveda->setAlignment(Qt::AlignCenter);
    Napoveda->setGeometry(5, 172, 290, 34);
    Napoveda->setWordWrap(true);
    Napoveda->setToolTip(QString::fromUtf8(tips[0]) + '\n' + QString::fromUtf8(tips[1]) + '\n' +
                         QString::fromUtf8(tips[2]));
    setTabOrder(previous, Zrusit);
    // Neither button answers Enter by itself.
    for (QPushButton* b : {Nastav, Zrusit}) {
        // Push buttons in a QDialog are auto-default from the start, so the focused one would
        // otherwise take Enter.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(Nastav, &QPushButton::clicked, this, &TParamDialog::NastavClick);
    connect(Zrusit, &QPushButton::clicked, this, &TParamDialog::ZrusitClick);
}

namespace {

// Czech has three plural forms here: 1 pair, 2 to 4 pairs, and the rest. So 3 gives "3 vybrané
// páry", while 5, and also 22, take the last form.
QString selectionCaption(int count) {
    if (count == 1) return QStringLiteral("1 vybraný pár");
    if (count >= 2 && count <= 4) return QStringLiteral("%1 vybrané páry").arg(count);
    return QStringLiteral("%1 vybraných párů").arg(count);
}

}  // namespace

TParamDialog::Target TParamDialog::target() const { return other_ ? *other_ : newPairs_; }

int TParamDialog::execOn(const Target& target, const QString& caption) {
    other_ = target;
    Cil->setText(caption);
    FormActivate();
    Nastav->setFocus();
    // Named with its class because plain exec() is overridden here and would lead straight back
    // into this method.
    const int result = QDialog::exec();
    // The pointers may lead into a pair, so they are not kept beyond the showing.
    other_.reset();
    return result;
}

// The pair's own fields are the target, so confirming changes the pair directly. Number 4 gives
// the caption "Pár 4"; 0 or less gives just "Pár".
int TParamDialog::ExecFor(RadaVektoru* pair, int number) {
    if (!pair) return exec();
    return execOn({&pair->ParamA, &pair->ParamB, &pair->ParamP},
                  number > 0 ? QStringLiteral("Pár %1").arg(number) : QStringLiteral("Pár"));
}

int TParamDialog::ExecForSelection(PartialParameters& values, int count) {
    // Must be set before execOn, whose FormActivate already looks at it. While it is set,
    // newPairs_ only fills the argument: it is neither shown nor written.
    selection_ = &values;
    const int result = execOn(newPairs_, selectionCaption(count));
    selection_ = nullptr;
    return result;
}

int TParamDialog::exec() {
    return execOn(newPairs_, QStringLiteral("Výchozí hodnoty pro nové páry"));
}

void TParamDialog::FormActivate() {
    std::optional<float> values[3];
    if (selection_) {
        values[0] = selection_->A;
        values[1] = selection_->B;
        values[2] = selection_->P;
    } else {
        const Target t = target();
        values[0] = *t.a;
        values[1] = *t.b;
        values[2] = *t.p;
    }
    QLineEdit* const boxes[] = {Hodnota_A, Hodnota_B, Hodnota_P};
    for (int i = 0; i < 3; ++i) {
        // Each box shows the start of its number; a long one would otherwise
        // show its last digits, with the cursor at the end.
        boxes[i]->setText(values[i] ? FloatText(*values[i]) : QString());
        boxes[i]->setPlaceholderText(values[i] ? QString() : QString::fromUtf8(kDiffering));
        boxes[i]->setCursorPosition(0);
        // Read back from the box, so that NastavClick compares like with like.
        shown_[i] = boxes[i]->text();
    }
}

void TParamDialog::NastavClick() {
    if (selection_) {
        // Only what the user changed: the other values stay each pair's own.
        QLineEdit* const boxes[] = {Hodnota_A, Hodnota_B, Hodnota_P};
        std::optional<float>* const fields[] = {&selection_->A, &selection_->B, &selection_->P};
        for (int i = 0; i < 3; ++i) {
            // Texts are compared, not numbers: a box opened with "5" and changed to "5.0" counts
            // as changed, one typed over and put back does not. A box that opened empty and stayed
            // so also ends up reset.
            if (boxes[i]->text() == shown_[i])
                fields[i]->reset();
            else
                *fields[i] = ReadFloat(boxes[i]->text());
        }
        accept();
        return;
    }
    const Target t = target();
    *t.a = ReadFloat(Hodnota_A->text());
    *t.b = ReadFloat(Hodnota_B->text());
    *t.p = ReadFloat(Hodnota_P->text());
    accept();
}

// Nothing needs undoing, since the values are written in NastavClick alone.
void TParamDialog::ZrusitClick() { reject(); }

void TParamDialog::keyPressEvent(QKeyEvent* event) {
    // Escape does not close the dialog; Enter does not press a button.
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Accepting the event without calling QDialog keeps it from rejecting the dialog or
            // pressing a button. Key_Return is the main key, Key_Enter the keypad's.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}
