/*
 * Builds the sequence dialog in code and turns the state of its widgets into a job. SetWindows
 * fills the list and tags each row with its index in the given names; move reorders the rows, and
 * the tags travel with them. Chosen and Request read the widgets as they stand when called and
 * change nothing, so they can be read after the dialog has closed. The index of OutputKind decides
 * which of the two name fields counts, both on screen and in Request.
 */
#include "windows/tsequencedlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "windows/localpath.h"

using namespace zeltra;

namespace {
// The output kinds, as the morph dialog has them.
enum Output { FramesOnly = 0, FramesAndVideo = 1, VideoOnly = 2 };
}  // namespace

TSequenceDlg::TSequenceDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("SequenceDlg");
    setWindowTitle(QStringLiteral("Sekvence"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Projekty v pořadí sekvence:"), this));
    auto* listRow = new QHBoxLayout;
    Projects = new QListWidget(this);
    Projects->setObjectName("Projects");
    listRow->addWidget(Projects);
    auto* buttons = new QVBoxLayout;
    UpBtn = new QPushButton(QStringLiteral("Nahoru"), this);
    UpBtn->setObjectName("UpBtn");
    DownBtn = new QPushButton(QStringLiteral("Dolů"), this);
    DownBtn->setObjectName("DownBtn");
    // Push buttons in a dialog are auto-default unless told otherwise: Enter would then press the
    // one with the focus. Switched off here and on SaveBtn and ZrusBtn, so that Enter goes to the
    // default button, SpustBtn.
    for (QPushButton* b : {UpBtn, DownBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    listRow->addLayout(buttons);
    layout->addLayout(listRow);

    auto* form = new QFormLayout;
    Frames = new QSpinBox(this);
    Frames->setObjectName("Frames");
    Frames->setRange(1, 100000);
    Frames->setValue(24);
    form->addRow(QStringLiteral("Snímků na krok"), Frames);
    Prefix = new QLineEdit(this);
    Prefix->setObjectName("Prefix");
    form->addRow(QStringLiteral("Název snímků"), Prefix);
    OutputKind = new QComboBox(this);
    OutputKind->setObjectName("OutputKind");
    // The order of these items must match the Output enum, since the current index is compared
    // with its values directly. Filling the empty box selects index 0, frames only.
    OutputKind->addItems(
        {QStringLiteral("Snímky"), QStringLiteral("Snímky a video"), QStringLiteral("Jen video")});
    VideoPath = new QLineEdit(QStringLiteral("sekvence.mp4"), this);
    VideoPath->setObjectName("VideoPath");
    auto* videoRow = new QHBoxLayout;
    videoRow->addWidget(OutputKind);
    videoRow->addWidget(VideoPath, 1);
    form->addRow(QStringLiteral("Výstup"), videoRow);
    WithEnds = new QCheckBox(QStringLiteral("Obrázky na spojích jako snímky"), this);
    WithEnds->setObjectName("WithEnds");
    form->addRow(QString(), WithEnds);
    layout->addLayout(form);

    auto* end = new QHBoxLayout;
    SaveBtn = new QPushButton(QStringLiteral("Uložit…"), this);
    SaveBtn->setObjectName("SaveBtn");
    SaveBtn->setAutoDefault(false);
    SaveBtn->setToolTip(QStringLiteral("Uložit vybrané projekty v tomto pořadí jako sekvenci"));
    end->addWidget(SaveBtn);
    end->addStretch();
    SpustBtn = new QPushButton(QStringLiteral("Spusť"), this);
    SpustBtn->setObjectName("SpustBtn");
    SpustBtn->setDefault(true);
    ZrusBtn = new QPushButton(QStringLiteral("Zruš"), this);
    ZrusBtn->setObjectName("ZrusBtn");
    ZrusBtn->setAutoDefault(false);
    end->addWidget(SpustBtn);
    end->addWidget(ZrusBtn);
    layout->addLayout(end);

    const auto update = [this] {
        const int kind = OutputKind->currentIndex();
        Prefix->setEnabled(kind != VideoOnly);
        VideoPath->setEnabled(kind != FramesOnly);
    };
    // Run once by hand, because the index was set before the signal is connected; VideoPath would
    // otherwise start enabled although only frames are selected.
    update();
    connect(OutputKind, &QComboBox::currentIndexChanged, this, update);
    // This is the private move(int) of this class, which hides QWidget::move, and not a change of
    // the dialog's position.
    connect(UpBtn, &QPushButton::clicked, this, [this] { move(-1); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { move(1); });
    connect(SpustBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ZrusBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Replaces the whole list, so any order and ticks set before are lost. `checked` may be shorter
// than `names`: with three names and {false}, row 0 is unticked and rows 1 and 2 are ticked.
void TSequenceDlg::SetWindows(const QStringList& names, const std::vector<bool>& checked) {
    Projects->clear();
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(names[i], Projects);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool on =
            static_cast<std::size_t>(i) >= checked.size() || checked[static_cast<std::size_t>(i)];
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        // The original index stays with the item when it moves; Chosen relies on it, as the row
        // number no longer tells which window it is.
        item->setData(Qt::UserRole, i);
    }
    if (!names.isEmpty()) Projects->setCurrentRow(0);
}

// Walks the rows from top to bottom, so the result has the order on screen. With A, B, C
// rearranged to C, A, B and A unticked, it gives 2, 1. It is empty when nothing is ticked.
std::vector<int> TSequenceDlg::Chosen() const {
    std::vector<int> chosen;
    for (int row = 0; row < Projects->count(); ++row) {
        const QListWidgetItem* item = Projects->item(row);
        if (item->checkState() == Qt::Checked) chosen.push_back(item->data(Qt::UserRole).toInt());
    }
    return chosen;
}

MorphRequest TSequenceDlg::Request() const {
    MorphRequest request;
    request.job.frames = Frames->value();
    request.prefix = Prefix->text();
    const int kind = OutputKind->currentIndex();
    // A field that is disabled for the chosen output keeps its text, so the kind is tested here
    // too; request.prefix gets the typed text in any case.
    if (kind != VideoOnly) request.job.prefix = LocalPath(request.prefix);
    if (kind != FramesOnly) request.job.video = LocalPath(VideoPath->text().trimmed());
    // Set only when a video is wanted but no path came out, which tells the caller this apart from
    // a job without a video.
    request.videoMissing = kind != FramesOnly && request.job.video.empty();
    request.job.settings.withEnds = WithEnds->isChecked();
    return request;
}

void TSequenceDlg::move(int by) {
    const int row = Projects->currentRow();
    const int to = row + by;
    // Covers no current row (-1) and a step past either end; the list then stays as it is.
    if (row < 0 || to < 0 || to >= Projects->count()) return;
    QListWidgetItem* item = Projects->takeItem(row);
    // takeItem hands the item over without deleting it, and the rows below close up. Moving row 1
    // down in a list of three therefore inserts at 2, the end of the two rows left.
    Projects->insertItem(to, item);
    Projects->setCurrentRow(to);
}
