#include "windows/tpocsnimdlg.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "windows/localpath.h"
#include "windows/updown.h"

using namespace zeltra;

TPocSnimDlg::TPocSnimDlg(QWidget* parent, const std::int32_t& frameCount)
    : QDialog(parent), frameCount_(frameCount) {
    setObjectName("PocSnimDlg");
    setWindowTitle(QStringLiteral("Morphing"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(321, 247);

    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(8, 8, 297, 161);

    auto* count = new QLabel(QStringLiteral("Zadej počet snímků"), this);
    count->setObjectName("Label1");
    // Right-aligned against the boxes, so a wider font never runs under them.
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count->setGeometry(16, 48, 172 - 6 - 16, 21);
    auto* name = new QLabel(QStringLiteral("Název mezisnímků"), this);
    name->setObjectName("NazMezSni");
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name->setGeometry(16, 96, 164 - 6 - 16, 21);

    SpustBtn = new QPushButton(QStringLiteral("Spusť"), this);
    SpustBtn->setObjectName("SpustBtn");
    SpustBtn->setGeometry(70, 180, 75, 25);
    SpustBtn->setDefault(true);
    ZrusBtn = new QPushButton(QStringLiteral("Zruš"), this);
    ZrusBtn->setObjectName("ZrusBtn");
    ZrusBtn->setGeometry(150, 180, 75, 25);
    ZrusBtn->setAutoDefault(false);

    Hodnota_ps = new QLineEdit(QStringLiteral("0"), this);
    Hodnota_ps->setObjectName("Hodnota_ps");
    Hodnota_ps->setGeometry(172, 48, 49, 21);
    auto* arrows = new UpDown(Hodnota_ps, 0, 100, this);
    arrows->setObjectName("UpDown1");
    Hod_nazsni = new QLineEdit(this);
    Hod_nazsni->setObjectName("Hod_nazsni");
    Hod_nazsni->setGeometry(164, 96, 81, 21);
    VyberPrefix = new QPushButton(QStringLiteral("…"), this);
    VyberPrefix->setObjectName("VyberPrefix");
    VyberPrefix->setGeometry(249, 96, 25, 21);
    VyberPrefix->setAutoDefault(false);
    VyberPrefix->setToolTip(QStringLiteral("Vybrat složku a název snímků"));
    PrefixDialog.kind = FileDialog::Save;
    PrefixDialog.filters = {QStringLiteral("Snímky (*.bmp)")};

    // The output row, inside the frame below the two fields.
    OutputKind = new QComboBox(this);
    OutputKind->setObjectName("OutputKind");
    OutputKind->addItems({QStringLiteral("Snímky BMP"), QStringLiteral("Snímky BMP a video"),
                          QStringLiteral("Jen video")});
    OutputKind->setGeometry(16, 134, 130, 23);
    VideoPath = new QLineEdit(this);
    VideoPath->setObjectName("VideoPath");
    VideoPath->setPlaceholderText(QStringLiteral("video.mp4"));
    VideoPath->setGeometry(150, 135, 118, 21);
    VideoBrowseBtn = new QPushButton(QStringLiteral("…"), this);
    VideoBrowseBtn->setObjectName("VideoBrowseBtn");
    VideoBrowseBtn->setAutoDefault(false);
    VideoBrowseBtn->setGeometry(272, 135, 25, 21);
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

    connect(SpustBtn, &QPushButton::clicked, this, &TPocSnimDlg::SpustBtnClick);
    connect(ZrusBtn, &QPushButton::clicked, this, &TPocSnimDlg::ZrusBtnClick);
    connect(VyberPrefix, &QPushButton::clicked, this, &TPocSnimDlg::VyberPrefixClick);
    connect(VideoBrowseBtn, &QPushButton::clicked, this, &TPocSnimDlg::VideoBrowseBtnClick);
    connect(OutputKind, &QComboBox::currentIndexChanged, this, &TPocSnimDlg::updateOutputControls);
    updateOutputControls();
}

void TPocSnimDlg::updateOutputControls() {
    const int kind = OutputKind->currentIndex();
    Hod_nazsni->setEnabled(kind != VideoOnly);
    VyberPrefix->setEnabled(kind != VideoOnly);
    VideoPath->setEnabled(kind != FramesOnly);
    VideoBrowseBtn->setEnabled(kind != FramesOnly);
}

bool TPocSnimDlg::WantsVideo() const { return OutputKind->currentIndex() != FramesOnly; }

MorphOutputs TPocSnimDlg::Outputs() const {
    MorphOutputs out;
    out.frames = OutputKind->currentIndex() != VideoOnly;
    if (WantsVideo()) out.video = LocalPath(VideoPath->text().trimmed());
    return out;
}

void TPocSnimDlg::VideoBrowseBtnClick() {
    if (!VideoPath->text().isEmpty()) videoDialog_.fileName = VideoPath->text();
    const QString path = UserDialogs::Current().Execute(videoDialog_, this);
    if (!path.isEmpty()) VideoPath->setText(path);
}

void TPocSnimDlg::VyberPrefixClick() {
    // Offered where the prefix points now; the frames are the name plus a
    // number and ".bmp", so a ".bmp" typed with the name is dropped.
    if (PrefixDialog.fileName.isEmpty()) PrefixDialog.fileName = Hod_nazsni->text();
    QString chosen = UserDialogs::Current().Execute(PrefixDialog, this);
    if (chosen.isEmpty()) return;
    if (chosen.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive)) chosen.chop(4);
    Hod_nazsni->setText(chosen);
    Hod_nazsni->setCursorPosition(0);
}

int TPocSnimDlg::exec() {
    FormActivate();
    SpustBtn->setFocus();
    return QDialog::exec();
}

void TPocSnimDlg::FormActivate() { Hodnota_ps->setText(QString::number(frameCount_)); }

void TPocSnimDlg::SpustBtnClick() { accept(); }

void TPocSnimDlg::ZrusBtnClick() { reject(); }

void TPocSnimDlg::reject() {
    // Escape comes here too: the count "0" tells the command to do nothing.
    Hodnota_ps->setText(QStringLiteral("0"));
    QDialog::reject();
}
