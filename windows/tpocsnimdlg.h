#pragma once
// The morph dialog: the number of frames and the name prefix of the frame
// files. "Zruš" (and Escape) leaves "0" in the count, which is how the morph
// commands know that nothing is to be done. Below the two fields the output
// can be chosen: the frames (as before), the frames and a video, or only a
// video, whose file is picked with the "…" button. Below the frame, the
// project's output settings (OutputSettingsBox).

#include <QDialog>
#include <QPoint>
#include <cstdint>
#include <optional>

#include "model/morphtargets.h"
#include "windows/morphrequest.h"
#include "windows/outputsettingsbox.h"
#include "windows/userdialogs.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TPocSnimDlg : public QDialog {
    Q_OBJECT
public:
    // `frameCount` (the frame's setting) is shown each time the dialog opens.
    TPocSnimDlg(QWidget* parent, const std::int32_t& frameCount);

    QLineEdit* Hodnota_ps;
    QLineEdit* Hod_nazsni;
    QPushButton* SpustBtn;
    QPushButton* ZrusBtn;
    // The output: 0 frames only, 1 frames and a video, 2 a video only.
    QComboBox* OutputKind;
    QLineEdit* VideoPath;
    QPushButton* VideoBrowseBtn;
    // The project's output settings, shown as the dialog opens and read
    // after "Spusť".
    zeltra::OutputSettingsBox* Settings;

    enum Output { FramesOnly = 0, FramesAndVideo = 1, VideoOnly = 2 };
    // The job as chosen: the frame count, the prefix and the video path in
    // the file system's encoding (the prefix empty without frame files, the
    // video empty when none is wanted or none was picked), the settings.
    zeltra::MorphRequest Request() const;
    bool WantsVideo() const;
    // "…" beside the prefix: picks a folder and a name for the frames.
    QPushButton* VyberPrefix;
    zeltra::FileDialog PrefixDialog;

    // The project's last prefix and video where it has them; the output
    // follows what it wrote (frames, a video or both).
    void ShowTargets(const zeltra::MorphTargets& last);

    void FormActivate();
    void SpustBtnClick();
    void ZrusBtnClick();
    void VideoBrowseBtnClick();
    void VyberPrefixClick();

    int exec() override;
    void reject() override;

private:
    void updateOutputControls();
    // Where the dialog opens: centred on the frame the first time, then
    // where the user left it.
    void place();

    const std::int32_t& frameCount_;
    zeltra::FileDialog videoDialog_;
    std::optional<QPoint> lastPlace_;
};
