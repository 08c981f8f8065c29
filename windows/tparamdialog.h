#pragma once
// The parameter dialog: A, B and P for the pairs drawn from now on, or for
// one pair picked with the right button (its project window is then in Mode
// emPairParams and its Pairs points at the pair). Left only through its two
// buttons.

#include <QDialog>

class QLineEdit;
class QPushButton;
class TMainForm;

class TParamDialog : public QDialog {
    Q_OBJECT
public:
    explicit TParamDialog(TMainForm* mainForm);

    QLineEdit* Hodnota_A;
    QLineEdit* Hodnota_B;
    QLineEdit* Hodnota_P;
    QPushButton* Nastav;
    QPushButton* Zrusit;

    void FormActivate();
    void NastavClick();
    void ZrusitClick();

    int exec() override;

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
    TMainForm* mainForm_;
};
