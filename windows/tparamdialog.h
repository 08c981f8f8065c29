#pragma once
// The parameter dialog: A, B and P for the pairs drawn from now on (the
// values it is made with), or for one pair it is given. Left only through its
// two buttons.

#include <QDialog>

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

    void FormActivate();
    void NastavClick();
    void ZrusitClick();

    // Shows the values for new pairs.
    int exec() override;
    // Shows the values of `pair` instead (null: those for new pairs).
    int ExecFor(RadaVektoru* pair);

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
    Target newPairs_;
    RadaVektoru* pair_ = nullptr;
};
