#pragma once
// The sequence dialog: the open project windows with pictures and pairs, in
// the order the morph goes through them; each can be left out and moved up
// or down. Below them the frames of each step, the frame files' prefix, the
// video, and whether every picture is a frame of its own at its joint.

#include <QDialog>
#include <QStringList>
#include <vector>

#include "windows/morphrequest.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class TSequenceDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSequenceDlg(QWidget* parent);

    // The windows offered, by the names shown, in their first order; each
    // chosen unless `checked` (when given) says otherwise.
    void SetWindows(const QStringList& names, const std::vector<bool>& checked = {});
    // The windows chosen, as indices into SetWindows' list, in the order set.
    std::vector<int> Chosen() const;
    // The frames of each step, the prefix and video in the file system's
    // encoding (the prefix empty without frame files), and the ends.
    zeltra::MorphRequest Request() const;

    QListWidget* Projects;
    QPushButton* UpBtn;
    QPushButton* DownBtn;
    QSpinBox* Frames;
    QLineEdit* Prefix;
    QComboBox* OutputKind;
    QLineEdit* VideoPath;
    QCheckBox* WithEnds;
    QPushButton* SpustBtn;
    QPushButton* ZrusBtn;
    // "Uložit…": the frame saves the chosen projects as a sequence file.
    QPushButton* SaveBtn;

private:
    void move(int by);
};
