#pragma once
// Up-down arrows attached to an edit box: each arrow writes the next whole
// number within the range into the box (no wrap-around). The box itself
// accepts any text. The arrows take the focus in the tab order; the Up and
// Down keys step the value there and in the box.

#include <QWidget>

class QLineEdit;

namespace zeltra {

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* associate, int min, int max, QWidget* parent);
    void StepUp();
    void StepDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Up or Down steps; whether the key was one of them.
    bool stepFor(int key);
    void write(long long value);
    QLineEdit* associate_;
    int min_, max_;
};

}  // namespace zeltra
