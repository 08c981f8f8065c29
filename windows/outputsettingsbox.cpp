/*
 * Builds the form for the output settings and converts between its widgets and an OutputSettings
 * value. The constructor creates the widgets, lays them out and fills them with the defaults
 * through SetSettings; Settings reads them back into a fresh value. No copy of the settings is
 * kept, so the widgets are the only state. Combo boxes carry an enumeration as the item's index,
 * so the item order and the enumeration order must change together.
 */
#include "windows/outputsettingsbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace zeltra {

namespace {

QComboBox* choices(QWidget* parent, const char* name, const QStringList& texts) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(texts);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// The first item stands for no easing of its own, which shifts the eases down by one; indexOf and
// easeAt account for that.
QComboBox* ownEase(QWidget* parent, const char* name) {
    return choices(
        parent, name,
        {QStringLiteral("jako průběh"), QStringLiteral("lineární"), QStringLiteral("plynulý")});
}

// An absent ease gives item 0 and a present one its enumeration value plus 1, so the ease with
// value 0 selects item 1.
int indexOf(const std::optional<Ease>& e) { return e ? static_cast<int>(*e) + 1 : 0; }

// The inverse of indexOf: item 2 gives the ease with value 1. Index -1, which Qt reports when
// nothing is selected, also counts as no ease of its own.
std::optional<Ease> easeAt(int index) {
    if (index <= 0) return std::nullopt;
    return static_cast<Ease>(index - 1);
}

}  // namespace

OutputSettingsBox::OutputSettingsBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Výstup"), parent) {
    setObjectName("OutputSettings");
    // The items follow the order of the enumerations.
    FrameFormatBox = choices(this, "FrameFormat", {QStringLiteral("BMP"), QStringLiteral("PNG")});
    SamplingBox =
        choices(this, "Sampling", {QStringLiteral("nejbližší bod"), QStringLiteral("bilineární")});
    EdgesBox = choices(this, "Edges",
                       {QStringLiteral("černé"), QStringLiteral("protáhnout okrajové body")});
    EaseBox = choices(this, "Ease", {QStringLiteral("lineární"), QStringLiteral("plynulý")});
    ShapeEaseBox = ownEase(this, "ShapeEase");
    ColourEaseBox = ownEase(this, "ColourEase");
    FpsBox = new QSpinBox(this);
    FpsBox->setObjectName("Fps");
    FpsBox->setRange(kMinFps, kMaxFps);
    FpsBox->setSuffix(QStringLiteral(" snímků/s"));
    QualityBox = new QSpinBox(this);
    QualityBox->setObjectName("Quality");
    QualityBox->setRange(0, kMaxQuality);
    // Qt shows this text in place of the number at the range's minimum, so the minimum has to stay
    // 0 for the text to mean the default.
    QualityBox->setSpecialValueText(QStringLiteral("výchozí"));
    QualityBox->setToolTip(
        QStringLiteral("Faktor kvality H.264 a VP9: menší je lepší a větší soubor"));
    DitherBox = choices(
        this, "Dither",
        {QStringLiteral("bez rozptylu"), QStringLiteral("Bayer"), QStringLiteral("Sierra")});
    WithEndsBox = new QCheckBox(QStringLiteral("S počátečním a koncovým obrázkem"), this);
    WithEndsBox->setObjectName("WithEnds");
    BounceBox = new QCheckBox(QStringLiteral("Tam a zpět"), this);
    BounceBox->setObjectName("Bounce");
    MatchColoursBox = new QCheckBox(QStringLiteral("Sladit barvy obrázků"), this);
    MatchColoursBox->setObjectName("MatchColours");
    MatchColoursBox->setToolTip(
        QStringLiteral("Barvy obou obrázků (jejich obličejů, kde jsou nalezeny, jinak celých "
                       "obrázků) se v mezisnímcích setkají napůl cesty"));

    auto* grid = new QGridLayout(this);
    // A field takes the column after its label: column 0 fills grid columns 0 and 1, column 2
    // fills 2 and 3.
    const auto row = [&](int r, int column, const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        grid->addWidget(label, r, column);
        grid->addWidget(field, r, column + 1);
    };
    row(0, 0, QStringLiteral("Snímky jako"), FrameFormatBox);
    row(1, 0, QStringLiteral("Vzorkování"), SamplingBox);
    row(2, 0, QStringLiteral("Okraje"), EdgesBox);
    row(3, 0, QStringLiteral("Průběh"), EaseBox);
    row(4, 0, QStringLiteral("Průběh tvaru"), ShapeEaseBox);
    row(5, 0, QStringLiteral("Průběh barev"), ColourEaseBox);
    row(0, 2, QStringLiteral("Video"), FpsBox);
    row(1, 2, QStringLiteral("Kvalita videa"), QualityBox);
    row(2, 2, QStringLiteral("Barvy GIF"), DitherBox);
    // The check boxes carry their own text, so they span both the label and the field column of
    // the right half.
    grid->addWidget(WithEndsBox, 3, 2, 1, 2);
    grid->addWidget(BounceBox, 4, 2, 1, 2);
    grid->addWidget(MatchColoursBox, 5, 2, 1, 2);
    grid->setColumnMinimumWidth(1, 0);
    // The two field columns share spare width equally, while the label columns stay as wide as
    // their texts need.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(8);
    // Comes last because SetSettings touches every widget, and the pointers are unset until
    // created above.
    SetSettings(OutputSettings{});
}

// The spin boxes clamp to their ranges, so an fps outside kMinFps to kMaxFps, or a quality outside
// 0 to kMaxQuality, reads back from Settings as the nearest limit.
void OutputSettingsBox::SetSettings(const OutputSettings& s) {
    FrameFormatBox->setCurrentIndex(static_cast<int>(s.frameFormat));
    SamplingBox->setCurrentIndex(static_cast<int>(s.sampling));
    EdgesBox->setCurrentIndex(static_cast<int>(s.edges));
    EaseBox->setCurrentIndex(static_cast<int>(s.ease));
    ShapeEaseBox->setCurrentIndex(indexOf(s.shapeEase));
    ColourEaseBox->setCurrentIndex(indexOf(s.colourEase));
    FpsBox->setValue(s.fps);
    QualityBox->setValue(s.quality);
    DitherBox->setCurrentIndex(static_cast<int>(s.dither));
    WithEndsBox->setChecked(s.withEnds);
    BounceBox->setChecked(s.bounce);
    MatchColoursBox->setChecked(s.matchColours);
}

// Casts the indices straight to the enumerations, which relies on each plain combo box having a
// current item; the constructor's SetSettings call selects one.
OutputSettings OutputSettingsBox::Settings() const {
    OutputSettings s;
    s.frameFormat = static_cast<FrameFormat>(FrameFormatBox->currentIndex());
    s.sampling = static_cast<Sampling>(SamplingBox->currentIndex());
    s.edges = static_cast<Edges>(EdgesBox->currentIndex());
    s.ease = static_cast<Ease>(EaseBox->currentIndex());
    s.shapeEase = easeAt(ShapeEaseBox->currentIndex());
    s.colourEase = easeAt(ColourEaseBox->currentIndex());
    s.fps = FpsBox->value();
    s.quality = QualityBox->value();
    s.dither = static_cast<Dither>(DitherBox->currentIndex());
    s.withEnds = WithEndsBox->isChecked();
    s.bounce = BounceBox->isChecked();
    s.matchColours = MatchColoursBox->isChecked();
    return s;
}

}  // namespace zeltra
