#pragma once
// The About box: the program's name and credits.

#include <QDialog>

class TAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);
    void Button1Click();
};
