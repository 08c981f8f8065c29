#pragma once
// The project's output settings in the morph dialog: how the frames are
// rendered (sampling, edges, ease), what they are written as, and how a
// video is made (frame rate, quality, the two pictures at its ends, played
// back again, a GIF's dither). Laid out by Qt, so no text is ever cut.

#include <QGroupBox>

#include "model/outputsettings.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace zeltra {

class OutputSettingsBox : public QGroupBox {
    Q_OBJECT
public:
    explicit OutputSettingsBox(QWidget* parent = nullptr);

    void SetSettings(const OutputSettings& s);
    OutputSettings Settings() const;

    QComboBox* FrameFormatBox;
    QComboBox* SamplingBox;
    QComboBox* EdgesBox;
    QComboBox* EaseBox;
    // The shape's and the colour's own easing: "jako průběh" (the ease
    // above), then the eases in their order.
    QComboBox* ShapeEaseBox;
    QComboBox* ColourEaseBox;
    QSpinBox* FpsBox;
    QSpinBox* QualityBox;  // 0 shows "výchozí": each format's own default
    QComboBox* DitherBox;
    QCheckBox* WithEndsBox;
    QCheckBox* BounceBox;
    // The two pictures' colours (their faces', where found) met halfway in
    // the frames in between.
    QCheckBox* MatchColoursBox;
};

}  // namespace zeltra
