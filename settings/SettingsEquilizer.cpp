/*
 * Builds the equaliser page and keeps three things in step: the preset buttons, the band sliders
 * and the stored settings. A preset click and a slider move both end in slotSave(), which reads
 * the bands back from the sliders, so the sliders are the one source of what gets stored. Loading
 * runs the other way, from the store to the controls, and stores nothing. Code that sets the
 * sliders goes through showBands(), which keeps them silent; otherwise each would count as a move
 * by hand. m_current holds the selected preset or -1 and must be set before slotSave() runs.
 */
#include "settings/SettingsEquilizer.h"

#include "settings/EquilizerWidget.h"
#include "store/Database.h"
#include "widgets/Label.h"
#include "widgets/TextButton.h"
#include "widgets/equilizerSlider.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

namespace
{

// Both entries are written and read with the last argument true; slotSave() and loadSettings()
// must agree on it.
const QString kButton = QStringLiteral("EQ_BUTTON");
const QString kValues = QStringLiteral("EQ_VALUES");
constexpr int kPresetStrip = 328;
constexpr int kPresetFont = 15;

// The index is the preset id, in the same order as the rows of Presets, so a new preset needs an
// entry in both tables and a higher PresetCount. These are only translation keys: the macro marks
// them for Qt's translation tools, and the constructor looks the text up.
const char *const kPresetKeys[SettingsEquilizer::PresetCount] = {
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_STD"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_POP"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_ROCK"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_CLASSIC"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_SOFT"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_REGGAE"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_DANCE"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_CLUB"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_TECHNO"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_XTRABASS"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_PARTY"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_CONFIG_EQUALIZER_PRESET_CONCERT"),
};

// The index is the band number, from left to right. The texts serve as the sliders' accessible
// names. An entry too few would leave a null pointer here, not a compile error.
const char *const kSliderNames[SettingsEquilizer::BandCount] = {
    QT_TRANSLATE_NOOP("velmora", "TXT_EQ_SLIDER_60_HZ"),
    QT_TRANSLATE_NOOP("velmora", "TXT_EQ_SLIDER_170_HZ"),
    QT_TRANSLATE_NOOP("velmora", "TXT_EQ_SLIDER_310_HZ"),
    QT_TRANSLATE_NOOP("velmora", "TXT_EQ_SLIDER_600_HZ"),
    QT_TRANSLATE_NOOP("velmora", "TXT_EQ_SLIDER_1000_HZ"),
    QT_TRANSLATE_NOOP("velmora", "TXT_EQ_SLIDER_3000_HZ"),
    QT_TRANSLATE_NOOP("velmora", "TXT_EQ_SLIDER_6000_HZ"),
    QT_TRANSLATE_NOOP("velmora", "TXT_EQ_SLIDER_8000_HZ"),
    QT_TRANSLATE_NOOP("velmora", "TXT_EQ_SLIDER_10000_HZ"),
    QT_TRANSLATE_NOOP("velmora", "TXT_EQ_SLIDER_12000_HZ"),
};

} // namespace

// One row per preset and one column per slider, with 180 as the neutral position. Row 3, for
// example, leaves the first six bands at 180 and lowers the rest to 140, 140, 140 and 120. Row 0
// must stay flat, because loadSettings() shows it when no full set of bands is stored.
const int SettingsEquilizer::Presets[PresetCount][BandCount] = {
    {180, 180, 180, 180, 180, 180, 180, 180, 180, 180},
    {175, 185, 210, 215, 210, 170, 200, 200, 170, 170},
    {220, 205, 160, 150, 170, 180, 220, 240, 240, 240},
    {180, 180, 180, 180, 180, 180, 140, 140, 140, 120},
    {200, 180, 175, 170, 175, 200, 220, 230, 235, 240},
    {180, 180, 175, 200, 180, 200, 200, 180, 180, 180},
    {240, 230, 200, 180, 180, 160, 150, 140, 140, 180},
    {180, 180, 200, 220, 220, 220, 200, 180, 180, 180},
    {220, 205, 180, 155, 165, 180, 215, 235, 230, 225},
    {230, 230, 230, 200, 180, 160, 150, 140, 130, 130},
    {220, 220, 180, 180, 180, 180, 180, 180, 210, 210},
    {160, 180, 200, 210, 220, 220, 205, 200, 200, 195},
};

SettingsEquilizer::SettingsEquilizer(QWidget *parent)
    : SettingsPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 10, 4, 0);
    layout->setSpacing(0);

    m_presetTitle = new Label(11, tr("TEXT_CONFIG_EQUALIZER_PRESET_TITEL"), this);
    layout->addWidget(m_presetTitle);
    layout->addSpacing(4);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(8);
    for (int id = 0; id < PresetCount; ++id) {
        auto *button = new TextButton(id, kPresetStrip, this);
        button->toggle = true;
        const QString text = QCoreApplication::translate("velmora", kPresetKeys[id]);
        button->setText(text);
        button->setFontId(kPresetFont);
        button->setAccessibleName(text);
        // Three buttons to a row, filled by id: id 7 lands in row 2, column 1, counted from 0.
        // m_buttons grows in the same order, so an id is also an index into it.
        grid->addWidget(button, id / 3, id % 3);
        connect(button, &TextButton::clicked, this, &SettingsEquilizer::slotSetEq);
        m_buttons << button;
    }
    layout->addLayout(grid);
    layout->addSpacing(13);

    m_bandTitle = new Label(11, tr("TEXT_CONFIG_EQUALIZER_MANUELL_TITEL"), this);
    layout->addWidget(m_bandTitle);
    layout->addSpacing(4);
    m_panel = new EquilizerWidget(this);
    for (int band = 0; band < BandCount; ++band) {
        auto *slider = new equilizerSlider(m_panel, Qt::Vertical);
        // The sliders are placed by hand on the panel, 17 pixels apart: band 0 at x = 1, band 9 at
        // x = 154.
        slider->move(1 + band * 17, 0);
        slider->setAccessibleName(QCoreApplication::translate("velmora", kSliderNames[band]));
        connect(slider, &equilizerSlider::valueChanged, this, &SettingsEquilizer::sliderMoved);
        m_sliders << slider;
    }
    layout->addWidget(m_panel);
    layout->addStretch();

    // The keyboard order follows the screen: the preset title, its buttons, the band title, then
    // the sliders from band 0 up.
    QList<QWidget *> focus {m_presetTitle};
    for (TextButton *button : std::as_const(m_buttons))
        focus << button;
    focus << m_bandTitle;
    for (equilizerSlider *slider : std::as_const(m_sliders))
        focus << slider;
    registerFocusWidgets(focus);
}

// Callers run this before they mark a button, so at most one preset shows as selected.
void SettingsEquilizer::clearButtonStates()
{
    for (TextButton *button : std::as_const(m_buttons))
        button->setState(ButtonState());
}

// `values` must point to at least BandCount numbers. Each slider is silenced while it is set:
// otherwise valueChanged would run sliderMoved(), which drops the preset and stores a half-updated
// set of bands.
void SettingsEquilizer::showBands(const int *values)
{
    for (int band = 0; band < BandCount; ++band) {
        const QSignalBlocker block(m_sliders.at(band));
        m_sliders.at(band)->setValue(values[band]);
    }
}

void SettingsEquilizer::slotSetEq(int preset)
{
    // The id indexes both Presets and m_buttons, so anything outside 0 to 11 is dropped before any
    // state changes.
    if (preset < 0 || preset >= PresetCount)
        return;
    m_current = preset;
    clearButtonStates();
    showBands(Presets[preset]);
    m_buttons.at(preset)->setState(ButtonSelected);
    // Comes last because it stores m_current and the slider positions, which the lines above set.
    slotSave();
}

// Bands changed by hand belong to no preset, so no button stays selected. Dragging band 2 of the
// flat preset to 200 stores "-1" and "180,180,200,180,180,180,180,180,180,180".
void SettingsEquilizer::sliderMoved()
{
    m_current = -1;
    clearButtonStates();
    slotSave();
}

void SettingsEquilizer::slotSave()
{
    QStringList values;
    for (const equilizerSlider *slider : std::as_const(m_sliders))
        values << QString::number(slider->value());
    Database *db = Database::instance();
    db->SetDBSettings(kButton, QString::number(m_current), true);
    db->SetDBSettings(kValues, values.join(QLatin1Char(',')), true);
    // Announced after both writes, so whoever reacts to it can read the new pair.
    db->EQSettingsChanged();
}

// The sliders take the stored bands, not the preset's row in Presets; the stored preset number
// only decides which button is marked.
void SettingsEquilizer::loadSettings()
{
    Database *db = Database::instance();
    const QStringList fields = db->GetDBSettings(kValues, true).split(QLatin1Char(','));
    clearButtonStates();
    // A list that is too short is dropped as a whole, while fields after the tenth are ignored.
    if (fields.size() < BandCount) {
        // The speaker plays flat until ten values are stored: show that, as preset 0, so the
        // first touch does not drop the sound to the sliders' empty position.
        m_current = 0;
        showBands(Presets[0]);
        m_buttons.at(0)->setState(ButtonSelected);
        return;
    }
    int values[BandCount];
    // toInt() gives 0 for text that is no number, and qBound() pulls the rest into range: "400"
    // becomes 360 and "-5" becomes 0.
    for (int band = 0; band < BandCount; ++band)
        values[band] = qBound(0, fields.at(band).trimmed().toInt(), 360);
    showBands(values);
    const int preset = db->GetDBSettings(kButton, true).toInt();
    // A preset beyond the twelve buttons, or -1 (bands set by hand), selects none.
    m_current = preset >= 0 && preset < PresetCount ? preset : -1;
    if (m_current >= 0)
        m_buttons.at(m_current)->setState(ButtonSelected);
}
