#pragma once
// The morph dialog: the number of frames and the name prefix of the frame
// files. "Zruš" (and Escape) leaves "0" in the count, which is how the morph
// commands know that nothing is to be done.

#include <QDialog>

#include "windows/userdialogs.h"

class QLineEdit;
class QPushButton;
class TMainForm;

class TPocSnimDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPocSnimDlg(TMainForm* mainForm);

    QLineEdit* Hodnota_ps;
    QLineEdit* Hod_nazsni;
    QPushButton* SpustBtn;
    QPushButton* ZrusBtn;
    // "…" beside the prefix: picks a folder and a name for the frames.
    QPushButton* VyberPrefix;
    zeltra::FileDialog PrefixDialog;

    void FormActivate();
    void SpustBtnClick();
    void ZrusBtnClick();
    void VyberPrefixClick();

    int exec() override;
    void reject() override;

private:
    TMainForm* mainForm_;
};
