#pragma once

#include "settings/SettingsPage.h"

#include <QList>

class EquilizerWidget;
class Label;
class TextButton;
class equilizerSlider;

// The equaliser page (id 24): twelve presets and ten band sliders for the speaker output. Every
// change stores EQ_BUTTON (the preset, -1 after a slider move) and EQ_VALUES (ten values of 0 to
// 360, 180 = 0 dB), both enciphered, and announces it, so the speaker takes the new gains while
// the user drags.
//
// Thread: GUI thread only.
class SettingsEquilizer : public SettingsPage
{
    Q_OBJECT

public:
    static constexpr int PresetCount = 12;
    static constexpr int BandCount = 10;
    // The band values of each preset, by preset id.
    static const int Presets[PresetCount][BandCount];

    explicit SettingsEquilizer(QWidget *parent);

    void loadSettings();

    int currentPreset() const { return m_current; }
    const QList<TextButton *> &presetButtons() const { return m_buttons; }
    const QList<equilizerSlider *> &sliders() const { return m_sliders; }
    EquilizerWidget *bandPanel() const { return m_panel; }

public Q_SLOTS:
    void slotSetEq(int preset);
    void sliderMoved();
    void slotSave();

private:
    void clearButtonStates();
    void showBands(const int *values);

    int m_current = -1;
    EquilizerWidget *m_panel = nullptr;
    Label *m_presetTitle = nullptr;
    Label *m_bandTitle = nullptr;
    QList<TextButton *> m_buttons;
    QList<equilizerSlider *> m_sliders;
};
