#pragma once
// Up-down arrows attached to an edit box: each arrow writes the next whole
// number within the range into the box (no wrap-around). The box itself
// accepts any text.

#include <QWidget>

class QLineEdit;

namespace zeltra {

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* associate, int min, int max, QWidget* parent);
    void StepUp();
    void StepDown();

private:
    void write(long long value);
    QLineEdit* associate_;
    int min_, max_;
};

}  // namespace zeltra
