/*
 * Asks for the frame count, the outputs and their settings of a morph, and turns the answers into
 * a MorphRequest. The combo box's index doubles as the output kind: it decides which fields are
 * enabled and which paths Request passes on. exec refreshes the count, places the dialog and runs
 * it; the other fields keep their contents from one showing to the next. Cancelling is told
 * through the count, which reject sets to "0" before the dialog closes.
 */
#include "windows/tpocsnimdlg.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "windows/localpath.h"
#include "windows/numbertext.h"
#include "windows/updown.h"

using namespace zeltra;

TPocSnimDlg::TPocSnimDlg(QWidget* parent, const std::int32_t& frameCount)
    : QDialog(parent), frameCount_(frameCount) {
    setObjectName("PocSnimDlg");
    setWindowTitle(QStringLiteral("Morphing"));
    // With only the title asked for, the window has neither a close box nor a system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(8, 8, 297, 161);

    auto* count = new QLabel(QStringLiteral("Zadej počet snímků"), this);
    count->setObjectName("Label1");
    // Right-aligned against the boxes, so a wider font never runs under them.
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The box starts at 172; less a gap of 6 and the left edge of 16 the label is 150 wide and
    // ends at 166. The label of the prefix is reckoned the same way from 164.
    count->setGeometry(16, 48, 172 - 6 - 16, 21);
    auto* name = new QLabel(QStringLiteral("Název mezisnímků"), this);
    name->setObjectName("NazMezSni");
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name->setGeometry(16, 96, 164 - 6 - 16, 21);

    SpustBtn = new QPushButton(QStringLiteral("Spusť"), this);
    SpustBtn->setObjectName("SpustBtn");
    SpustBtn->resize(75, 25);
    SpustBtn->setDefault(true);
    ZrusBtn = new QPushButton(QStringLiteral("Zruš"), this);
    ZrusBtn->setObjectName("ZrusBtn");
    ZrusBtn->resize(75, 25);
    // Without this, Zruš would take Enter while it has the focus; now Enter goes to the default
    // button, Spusť.
    ZrusBtn->setAutoDefault(false);

    Hodnota_ps = new QLineEdit(QStringLiteral("0"), this);
    Hodnota_ps->setObjectName("Hodnota_ps");
    Hodnota_ps->setGeometry(172, 48, 49, 21);
    auto* arrows = new UpDown(Hodnota_ps, 0, 100, this);
    arrows->setObjectName("UpDown1");
    Hod_nazsni = new QLineEdit(this);
    Hod_nazsni->setObjectName("Hod_nazsni");
    VyberPrefix = new QPushButton(QStringLiteral("…"), this);
    VyberPrefix->setObjectName("VyberPrefix");
    VyberPrefix->setAutoDefault(false);
    VyberPrefix->setToolTip(QStringLiteral("Vybrat složku a název snímků"));
    PrefixDialog.kind = FileDialog::Save;
    PrefixDialog.filters = {QStringLiteral("Snímky (*.bmp *.png)")};

    // The output row, inside the frame below the two fields.
    OutputKind = new QComboBox(this);
    OutputKind->setObjectName("OutputKind");
    // The items must stand in the order of FramesOnly, FramesAndVideo and VideoOnly, because the
    // index is compared with these and set from them.
    OutputKind->addItems(
        {QStringLiteral("Snímky"), QStringLiteral("Snímky a video"), QStringLiteral("Jen video")});
    OutputKind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // As wide as its longest item needs, so that none is cut.
    const int kindWidth = std::max(130, OutputKind->sizeHint().width());
    OutputKind->setGeometry(16, 134, kindWidth, 23);
    // Everything below the fields is as wide as the settings need.
    Settings = new OutputSettingsBox(this);
    const QSize box = Settings->sizeHint();
    // The settings box has a margin of 8 on either side: a hint 400 wide makes the dialog 416
    // wide, while a narrow one leaves it at 321.
    const int width = std::max(321, box.width() + 16);
    bevel->resize(width - 24, 161);
    VideoPath = new QLineEdit(this);
    VideoPath->setObjectName("VideoPath");
    VideoPath->setPlaceholderText(QStringLiteral("video.mp4"));
    VideoPath->setGeometry(20 + kindWidth, 135, width - 24 - 29 - (20 + kindWidth) - 4, 21);
    VideoBrowseBtn = new QPushButton(QStringLiteral("…"), this);
    VideoBrowseBtn->setObjectName("VideoBrowseBtn");
    VideoBrowseBtn->setAutoDefault(false);
    // At the least width, 321, the button runs from 276 to 301 and so ends 4 inside the frame,
    // whose right edge is at 305.
    VideoBrowseBtn->setGeometry(width - 24 - 25 + 8 - 4, 135, 25, 21);
    // The prefix box reaches to its "…" at the frame's right, as the video's
    // does; a longer path shows from its start, the whole in the tool tip.
    VyberPrefix->setGeometry(VideoBrowseBtn->x(), 96, 25, 21);
    // Uses the video button's position, so that row has to be laid out first. With the button at
    // 276 the box is 108 wide and ends 4 before it.
    Hod_nazsni->setGeometry(164, 96, VideoBrowseBtn->x() - 4 - 164, 21);
    connect(Hod_nazsni, &QLineEdit::textChanged, Hod_nazsni,
            [this](const QString& text) { Hod_nazsni->setToolTip(text); });
    connect(VideoPath, &QLineEdit::textChanged, VideoPath,
            [this](const QString& text) { VideoPath->setToolTip(text); });
    Settings->setGeometry(8, 176, width - 16, box.height());
    // The height follows the settings box: if that is 100 high, the buttons stand at 286 and the
    // dialog is 323 high.
    const int buttons = 176 + box.height() + 10;
    // Two buttons 75 wide with 10 between them, centred: one ends 5 left of the middle, the other
    // starts 5 right of it.
    SpustBtn->move(width / 2 - 80, buttons);
    ZrusBtn->move(width / 2 + 5, buttons);
    setFixedSize(width, buttons + 25 + 12);
    videoDialog_.kind = FileDialog::Save;
    videoDialog_.filters = {QStringLiteral("Video (*.mp4 *.webm *.gif)")};
    videoDialog_.defaultSuffix = QStringLiteral("mp4");

    setTabOrder(SpustBtn, ZrusBtn);
    setTabOrder(ZrusBtn, Hodnota_ps);
    setTabOrder(Hodnota_ps, arrows);
    setTabOrder(arrows, Hod_nazsni);
    setTabOrder(Hod_nazsni, VyberPrefix);
    setTabOrder(VyberPrefix, OutputKind);
    setTabOrder(OutputKind, VideoPath);
    setTabOrder(VideoPath, VideoBrowseBtn);
    setTabOrder(VideoBrowseBtn, Settings);

    connect(SpustBtn, &QPushButton::clicked, this, &TPocSnimDlg::SpustBtnClick);
    connect(ZrusBtn, &QPushButton::clicked, this, &TPocSnimDlg::ZrusBtnClick);
    connect(VyberPrefix, &QPushButton::clicked, this, &TPocSnimDlg::VyberPrefixClick);
    connect(VideoBrowseBtn, &QPushButton::clicked, this, &TPocSnimDlg::VideoBrowseBtnClick);
    connect(OutputKind, &QComboBox::currentIndexChanged, this, &TPocSnimDlg::updateOutputControls);
    // The index was settled when the items were added, before the connection above, so the first
    // state has to be set by a direct call.
    updateOutputControls();
}

// Disabling a field leaves its text in place, so switching the kind back and forth loses nothing.
void TPocSnimDlg::updateOutputControls() {
    const int kind = OutputKind->currentIndex();
    Hod_nazsni->setEnabled(kind != VideoOnly);
    VyberPrefix->setEnabled(kind != VideoOnly);
    VideoPath->setEnabled(kind != FramesOnly);
    VideoBrowseBtn->setEnabled(kind != FramesOnly);
}

bool TPocSnimDlg::WantsVideo() const { return OutputKind->currentIndex() != FramesOnly; }

// request.prefix and request.video carry the texts of the boxes whatever the kind. The paths in
// request.job are filled only for the outputs chosen, so text left in a disabled box starts no
// output.
MorphRequest TPocSnimDlg::Request() const {
    MorphRequest request;
    request.job.frames = ReadInt(Hodnota_ps->text());
    request.prefix = Hod_nazsni->text();
    request.video = VideoPath->text().trimmed();
    if (OutputKind->currentIndex() != VideoOnly) request.job.prefix = LocalPath(request.prefix);
    if (WantsVideo()) request.job.video = LocalPath(VideoPath->text().trimmed());
    // Set only when a video is wanted and no path came out, for instance when the box holds just
    // spaces; with frames alone an empty path is no fault.
    request.videoMissing = WantsVideo() && request.job.video.empty();
    request.job.settings = Settings->Settings();
    return request;
}

void TPocSnimDlg::VideoBrowseBtnClick() {
    // With an empty box the dialog keeps the file name it already has.
    if (!VideoPath->text().isEmpty()) videoDialog_.fileName = VideoPath->text();
    const QString path = UserDialogs::Current().Execute(videoDialog_, this);
    if (!path.isEmpty()) VideoPath->setText(path);
}

void TPocSnimDlg::VyberPrefixClick() {
    // Offered where the prefix points now; the frames are the name plus a
    // number and ".bmp" or ".png", so either typed with the name is dropped.
    if (PrefixDialog.fileName.isEmpty()) PrefixDialog.fileName = Hod_nazsni->text();
    QString chosen = UserDialogs::Current().Execute(PrefixDialog, this);
    // An empty answer means no choice was made; the box keeps its prefix.
    if (chosen.isEmpty()) return;
    if (chosen.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive) ||
        chosen.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        chosen.chop(4);
    Hod_nazsni->setText(chosen);
    // setText leaves the cursor at the end; moving it back shows the path from its start.
    Hod_nazsni->setCursorPosition(0);
}

// A target that is not set leaves its box alone, and with neither set the kind stays too. A prefix
// alone selects FramesOnly, a video alone VideoOnly, both FramesAndVideo; a change of index also
// updates the enabled fields through the signal.
void TPocSnimDlg::ShowTargets(const MorphTargets& last) {
    if (last.prefix) Hod_nazsni->setText(QString::fromStdString(*last.prefix));
    if (last.video) VideoPath->setText(QString::fromStdString(*last.video));
    if (last.prefix || last.video)
        OutputKind->setCurrentIndex(!last.video   ? FramesOnly
                                    : last.prefix ? FramesAndVideo
                                                  : VideoOnly);
}

void TPocSnimDlg::place() {
    // Kept by the client area's corner: a hidden dialog has no frame to
    // measure its outer corner by.
    if (lastPlace_) {
        // setGeometry counts from the client area, as does the corner that exec stored, so the
        // dialog does not creep by the frame's thickness at each opening.
        setGeometry(QRect(*lastPlace_, size()));
        return;
    }
    // The first showing is centred on the whole window the parent belongs to, not on the parent
    // itself. Without a parent the position is left as it is.
    if (const QWidget* frame = parentWidget() ? parentWidget()->window() : nullptr) {
        QRect r = frameGeometry();
        r.moveCenter(frame->frameGeometry().center());
        move(r.topLeft() + (pos() - frameGeometry().topLeft()));
    }
}

int TPocSnimDlg::exec() {
    FormActivate();
    SpustBtn->setFocus();
    place();
    const int result = QDialog::exec();
    // Noted after confirming and cancelling alike, so the next showing opens where the user left
    // the dialog.
    lastPlace_ = geometry().topLeft();
    return result;
}

void TPocSnimDlg::FormActivate() {
    // Needed at each opening, as a cancelled showing has left "0" in the box.
    Hodnota_ps->setText(QString::number(frameCount_));
    Hod_nazsni->setCursorPosition(0);
    VideoPath->setCursorPosition(0);
}

// The boxes are left as they are for Request to read.
void TPocSnimDlg::SpustBtnClick() { accept(); }

void TPocSnimDlg::ZrusBtnClick() { reject(); }

void TPocSnimDlg::reject() {
    // Escape comes here too: the count "0" tells the command to do nothing.
    Hodnota_ps->setText(QStringLiteral("0"));
    QDialog::reject();
}
