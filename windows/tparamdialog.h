#pragma once
// The parameter dialog: A, B and P for the pairs drawn from now on (the
// values it is made with), for one pair it is given, or for the selected
// pairs; its caption says which. Left only through its two buttons.

#include <QDialog>
#include <optional>

#include "editing/selectioncommands.h"

class QLabel;
class QLineEdit;
class QPushButton;
class RadaVektoru;

class TParamDialog : public QDialog {
    Q_OBJECT
public:
    // `newA`, `newB` and `newP` are the values for new pairs; they must outlive the
    // dialog.
    TParamDialog(QWidget* parent, float& newA, float& newB, float& newP);

    QLineEdit* Hodnota_A;
    QLineEdit* Hodnota_B;
    QLineEdit* Hodnota_P;
    QPushButton* Nastav;
    QPushButton* Zrusit;
    QLabel* Cil;       // what the values are for
    QLabel* Napoveda;  // what A, B and P do, in one line

    void FormActivate();
    void NastavClick();
    void ZrusitClick();

    // Shows the values for new pairs.
    int exec() override;
    // Shows the values of `pair` instead (null: those for new pairs);
    // `number` is the pair's number on the views (0: not told).
    int ExecFor(RadaVektoru* pair, int number = 0);
    // Shows the values `count` selected pairs share, a box left empty (with
    // kDiffering in grey) where they differ. When confirmed, `values` holds
    // what the user changed, nothing for a box left as it was shown.
    int ExecForSelection(zeltra::PartialParameters& values, int count);
    // What an empty box of the selection's dialog shows.
    static constexpr const char* kDiffering = "různé";

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where the values go: the picked pair's or the main window's.
    struct Target {
        float* a;
        float* b;
        float* p;
    };
    Target target() const;
    int execOn(const Target& target, const QString& caption);
    Target newPairs_;
    std::optional<Target> other_;
    // The selection's values while its dialog is open, and the boxes' texts
    // as it opened.
    zeltra::PartialParameters* selection_ = nullptr;
    QString shown_[3];
};
