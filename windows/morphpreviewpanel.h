#pragma once
// The live morph preview of a project window: a third view beside the two
// images, at their zoom, that shows the morph frame at the slider's t (0 = the start image,
// 1 = the end image; t = k / (N + 1) gives frame k of an N-frame morph byte
// for byte) or, as the mode box says, the two images blended at t with no
// warping (onion skin) or the difference between the start image warped onto
// the end lines and the end image (black where the pairs align them); the
// slider with t written beside it, a play/stop button that
// runs t there and back, and the frame rate of that play. Frames are
// computed on the preview's own thread; a newer request supersedes an older
// one and the window never waits. Big pictures show a reduced frame first.
// The window places the widgets; while the preview is hidden it costs nothing
// and its widgets take no room.

#include <QObject>
#include <cstdint>
#include <memory>

#include "engine/morphpreview.h"
#include "engine/pairlist.h"
#include "engine/previewworker.h"
#include "model/project.h"
#include "windows/imageview.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QWidget;

namespace zeltra {

class MorphPreviewPanel : public QObject {
    Q_OBJECT
public:
    // The widgets become children of `window`, hidden.
    explicit MorphPreviewPanel(QWidget* window);
    ~MorphPreviewPanel() override;

    // Slider positions per unit of t.
    static constexpr int kSteps = 1000;
    // How far one played frame moves the slider.
    static constexpr int kPlayStep = 20;

    ImageView* View;          // the frame
    QWidget* Controls;        // the row below the views
    QSlider* Slider;          // t * kSteps
    QLabel* TLabel;           // "t = 0.250"
    QPushButton* PlayButton;  // checked while playing
    QSpinBox* FrameRate;      // frames per second of the play
    QComboBox* ModeBox;       // "Morfing", "Prolnutí", "Rozdíl"

    PreviewMode Mode() const;

    void SetShown(bool shown);
    bool Shown() const { return shown_; }
    float T() const;

    // The project as it is now. Pictures are copied only when `pictures` says
    // they changed (or the preview has not seen them yet); the pairs are
    // compared with the last ones and a new frame is asked for only when
    // something differs. Nothing happens while the preview is hidden.
    void Follow(const Project& project, bool pictures);

    // Whether the frame shown is the exact frame of the latest request.
    bool ExactShown() const { return shownRequest_ == lastRequest_ && shownExact_; }

signals:
    // A frame reached the view (reduced: a first look).
    void FrameShown(bool reduced);

private:
    void request();
    void showFrame(const PreviewFrame& frame);
    void playTick();
    void setPlaying(bool on);
    void showNoImage();

    bool shown_ = false;
    bool picturesSeen_ = false;
    std::shared_ptr<const PreviewPicture> start_;
    std::shared_ptr<const PreviewPicture> end_;
    std::shared_ptr<const PairList> pairs_;
    std::unique_ptr<PreviewWorker> worker_;
    QTimer* playTimer_;
    int direction_ = 1;
    // The project's rendering settings the worker follows.
    OutputSettings output_;
    // What the current worker's request numbers are counted on from.
    std::uint64_t requestBase_ = 0;
    std::uint64_t lastRequest_ = 0;
    std::uint64_t shownRequest_ = 0;
    bool shownExact_ = false;
};

}  // namespace zeltra
