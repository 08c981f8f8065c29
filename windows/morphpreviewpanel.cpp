#include "windows/morphpreviewpanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "engine/engineoptions.h"
#include "model/bmpimage.h"

namespace zeltra {

namespace {

// A frame's pixels (rows of blue, green, red, bottom row first) as a picture.
QImage pictureOf(const PreviewFrame& f) {
    QImage pic(f.width, f.height, QImage::Format_RGB32);
    const std::size_t row = 3 * static_cast<std::size_t>(f.width);
    for (std::int32_t y = 0; y < f.height; ++y) {
        const std::uint8_t* src =
            f.pixels.data() + static_cast<std::size_t>(f.height - 1 - y) * row;
        auto* dst = reinterpret_cast<QRgb*>(pic.scanLine(y));
        for (std::int32_t x = 0; x < f.width; ++x, src += 3) dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return pic;
}

QString tText(int steps) {
    return QStringLiteral("t = %1").arg(static_cast<double>(steps) / MorphPreviewPanel::kSteps, 0,
                                        'f', 3);
}

}  // namespace

MorphPreviewPanel::MorphPreviewPanel(QWidget* window) : QObject(window) {
    View = new ImageView(window);
    View->setObjectName("Im_Nahled");
    Controls = new QWidget(window);
    Controls->setObjectName("NahledOvladani");
    auto* row = new QHBoxLayout(Controls);
    row->setContentsMargins(0, 0, 0, 0);
    Slider = new QSlider(Qt::Horizontal, Controls);
    Slider->setObjectName("NahledPosuv");
    Slider->setRange(0, kSteps);
    Slider->setValue(kSteps / 2);
    Slider->setPageStep(kSteps / 10);
    Slider->setMinimumWidth(120);
    TLabel = new QLabel(tText(Slider->value()), Controls);
    TLabel->setObjectName("NahledT");
    PlayButton = new QPushButton(QStringLiteral("Přehrát"), Controls);
    PlayButton->setObjectName("NahledPrehrat");
    PlayButton->setCheckable(true);
    FrameRate = new QSpinBox(Controls);
    FrameRate->setObjectName("NahledSnimky");
    FrameRate->setRange(1, 60);
    FrameRate->setValue(25);
    FrameRate->setSuffix(QStringLiteral(" snímků/s"));
    ModeBox = new QComboBox(Controls);
    ModeBox->setObjectName("NahledRezim");
    // In the order of PreviewMode.
    ModeBox->addItems(
        {QStringLiteral("Morfing"), QStringLiteral("Prolnutí"), QStringLiteral("Rozdíl")});
    ModeBox->setToolTip(QStringLiteral(
        "Morfing: snímek v čase t; Prolnutí: oba obrázky přes sebe bez deformace; Rozdíl: "
        "počáteční obrázek deformovaný na koncové čáry proti koncovému (černá = shoda)"));
    row->addWidget(ModeBox);
    row->addWidget(Slider, 1);
    row->addWidget(TLabel);
    row->addWidget(PlayButton);
    row->addWidget(FrameRate);
    Controls->adjustSize();
    View->hide();
    Controls->hide();
    showNoImage();

    playTimer_ = new QTimer(this);
    connect(playTimer_, &QTimer::timeout, this, &MorphPreviewPanel::playTick);
    connect(PlayButton, &QPushButton::toggled, this, &MorphPreviewPanel::setPlaying);
    connect(FrameRate, &QSpinBox::valueChanged, this,
            [this](int fps) { playTimer_->setInterval(1000 / std::max(fps, 1)); });
    connect(ModeBox, &QComboBox::currentIndexChanged, this, [this] {
        // The difference does not depend on t.
        const bool timed = Mode() != PreviewMode::Difference;
        if (!timed) PlayButton->setChecked(false);
        for (QWidget* w : {static_cast<QWidget*>(Slider), static_cast<QWidget*>(PlayButton)})
            w->setEnabled(timed);
        request();
    });
    connect(Slider, &QSlider::valueChanged, this, [this](int v) {
        TLabel->setText(tText(v));
        request();
    });
}

MorphPreviewPanel::~MorphPreviewPanel() {
    // The thread ends before anything its frames are posted to goes.
    worker_.reset();
}

PreviewMode MorphPreviewPanel::Mode() const {
    switch (ModeBox->currentIndex()) {
        case 1:
            return PreviewMode::Onion;
        case 2:
            return PreviewMode::Difference;
        default:
            return PreviewMode::Morph;
    }
}

float MorphPreviewPanel::T() const {
    // The same division as a morph's t = k / (N + 1): where the two fractions
    // are equal, so are the floats.
    return static_cast<float>(static_cast<double>(Slider->value()) / double{kSteps});
}

void MorphPreviewPanel::showNoImage() {
    QImage black(100, 100, QImage::Format_RGB32);
    black.fill(Qt::black);
    View->SetPicture(std::move(black));
}

void MorphPreviewPanel::SetShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    View->setVisible(shown);
    Controls->setVisible(shown);
    if (!shown) {
        PlayButton->setChecked(false);
        // What it showed may be stale when it comes back.
        picturesSeen_ = false;
        pairs_.reset();
    }
}

void MorphPreviewPanel::Follow(const Project& project, bool pictures) {
    if (!shown_) return;
    // While the parameter dialog edits one pair the list seen through Pairs
    // starts at that pair; the dialog's end brings the whole list again.
    if (project.Mode == emPairParams) return;
    bool changed = false;
    if (pictures || !picturesSeen_) {
        picturesSeen_ = true;
        changed = true;
        if (project.HasImages()) {
            try {
                start_ = std::make_shared<const PreviewPicture>(PreviewPicture::FromBuffer(
                    *project.StartBmp, project.ImgWidth, project.ImgHeight));
                end_ = std::make_shared<const PreviewPicture>(PreviewPicture::FromBuffer(
                    *project.EndBmp, project.ImgWidth, project.ImgHeight));
            } catch (const std::exception&) {
                // No memory for the copies (or a buffer the loader would
                // never make): no preview, the project goes on as it is.
                start_.reset();
                end_.reset();
            }
        } else {
            start_.reset();
            end_.reset();
        }
    }
    auto pairs = std::make_shared<PairList>(project.Pairs);
    // A point being dragged has moved without its derived fields; the copy
    // gets them (for every other pair they come out as they are).
    for (std::size_t i = 0; i < pairs->Size(); ++i) {
        (*pairs)[i].StartVec.UpdateGeometry();
        (*pairs)[i].EndVec.UpdateGeometry();
    }
    if (project.Output != output_) {
        // Sampling, edges and ease are the worker's: a new one renders by them.
        output_ = project.Output;
        worker_.reset();
        changed = true;
    }
    if (!pairs_ || !pairs->SamePairs(*pairs_)) {
        pairs_ = std::move(pairs);
        changed = true;
    }
    if (changed) request();
}

void MorphPreviewPanel::request() {
    if (!shown_) return;
    if (!start_ || !end_) {
        worker_.reset();
        ++lastRequest_;
        shownRequest_ = lastRequest_;
        shownExact_ = true;
        if (View->PictureSize() != QSize(100, 100)) showNoImage();
        return;
    }
    if (!worker_) {
        // Frames arrive on the worker's thread and are shown on this one;
        // one posted to a panel that has gone is dropped with it. A new
        // worker counts its requests from 1 again: its numbers are put
        // after those of the workers before it, so that none of its frames
        // counts as stale.
        const std::uint64_t base = lastRequest_;
        requestBase_ = base;
        PreviewWorker::Settings settings;
        settings.engine = EngineOptionsFor(output_);
        worker_ = std::make_unique<PreviewWorker>(
            [this, base](PreviewFrame frame) {
                frame.request += base;
                QMetaObject::invokeMethod(
                    this, [this, f = std::move(frame)] { showFrame(f); }, Qt::QueuedConnection);
            },
            settings);
    }
    lastRequest_ = requestBase_ + worker_->Request(start_, end_, pairs_, T(), Mode());
    shownExact_ = false;
}

void MorphPreviewPanel::showFrame(const PreviewFrame& frame) {
    if (!start_ || frame.request < shownRequest_) return;
    const QSize size(start_->width, start_->height);
    QImage pic = pictureOf(frame);
    if (frame.reduced) {
        // An exact frame of a later request has the last word.
        if (frame.request == shownRequest_ && shownExact_) return;
        pic = pic.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else if (pic.size() != size) {
        return;  // pictures of another size have come since
    }
    View->SetPicture(std::move(pic));
    View->update();
    shownRequest_ = frame.request;
    shownExact_ = !frame.reduced;
    emit FrameShown(frame.reduced);
}

void MorphPreviewPanel::setPlaying(bool on) {
    PlayButton->setText(on ? QStringLiteral("Zastavit") : QStringLiteral("Přehrát"));
    if (on) {
        playTimer_->start(1000 / std::max(FrameRate->value(), 1));
    } else {
        playTimer_->stop();
    }
}

void MorphPreviewPanel::playTick() {
    int v = Slider->value() + direction_ * kPlayStep;
    if (v >= kSteps || v <= 0) {
        v = std::clamp(v, 0, kSteps);
        direction_ = -direction_;
    }
    Slider->setValue(v);
}

}  // namespace zeltra
