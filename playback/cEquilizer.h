#pragma once

#include <QString>

#include <atomic>

// The sample value times 32767, truncated toward zero and kept within a signed 16-bit value.
int myFloat32ToSInt(float value);
// A band's peak magnitude as a level of 0 to 100 (full scale and louder give 100).
int get_pegel_prozent(float value);
// A band's peak magnitude as a level meter shows it: 0 at or below kMeterFloorDb dBFS, 100 at
// full scale, evenly in decibels between. On a linear scale programme material at -20 dBFS
// lit a tenth of the display at most.
constexpr double kMeterFloorDb = -48.0;
int meterLevel(float value);

// The speaker's ten-band equaliser with master gain and mute. Each band is a one-pole section
// of a cascade that splits the signal into ten bands and a rest; with every band gain at 1 the
// parts add up to the input again, so a flat equaliser changes nothing.
//
// Threads: DoEffect() and Init() run on the engine thread that feeds the speaker, which alone
// touches the filter state, the coefficients and the peaks. The GUI thread writes m_gain,
// m_mute and the band gains (getSettings()); those are atomics, read once per chunk.
class cEquilizer
{
public:
    static constexpr int MaxBands = 16;
    static constexpr int BandCount = 10;
    // The output never goes above this (about -0.3 dBFS): louder peaks are turned down
    // smoothly instead of being cut flat, which is heard as crackle.
    static constexpr float LimitCeiling = 0.966f;

    // Reads the band gains from the settings.
    cEquilizer();
    // Builds a flat equaliser without touching the settings.
    explicit cEquilizer(const QString &bandValues);

    // Recomputes the coefficients for a sample rate and clears the filter state.
    void Init(int sampleRate);
    // Reloads the band gains from the setting EQ_VALUES.
    void getSettings();
    // The stored form: ten values of 0 to 360 joined by ",", 180 meaning 0 dB. Fewer than ten
    // values leave every band flat; values after the tenth are ignored.
    void setBandValues(const QString &bandValues);
    // In place on planar float samples, channel after channel. Without measureBands a flat
    // equaliser leaves the bands out (the output is the same, the peaks read 0): nobody looks at
    // the levels while the window is out of sight, and the bands are most of the work.
    void DoEffect(float *samples, int frames, int channels, bool measureBands = true);

    float bandGain(int band) const;
    int centreFrequency(int band) const;
    bool isActive() const;
    // The band's level of the last chunk on the meter's decibel scale, 0 to 100.
    int level(int band) const;

    // Peak magnitude of each band over the last chunk.
    float m_peak[MaxBands] = {};
    int m_bandCount = BandCount;
    // Master gain; 1.0 is unity. The player control sets it from the volume (2.0 at most).
    // Whatever the gain and the bands, a limiter keeps the output below full scale.
    std::atomic<float> m_gain {1.0f};
    // While set, the output is silent; bands and peaks go on being measured.
    std::atomic<bool> m_mute {false};

private:
    void setGains(const float *gains);

    float m_coefficient[MaxBands] = {};
    std::atomic<float> m_bandGain[MaxBands];
    // Two channels of MaxBands sections each; channel c, band j at c * m_bandCount + j.
    float m_state[2 * MaxBands] = {};
    int m_centre[MaxBands] = {60, 170, 310, 600, 1000, 3000, 6000, 8000, 10000, 12000};
    // Set once any band gain differs from 1; never cleared while the program runs, so a flat
    // setting after a shaped one still goes through the bands.
    std::atomic<bool> m_active {false};
    // The bands were left out of the last chunk: their state is stale and starts again at rest.
    bool m_bandsIdle = false;
    // The limiter's present gain (1 when it does nothing) and its step back towards 1 per frame.
    float m_limitGain = 1.0f;
    float m_limitRelease = 0.0f;
};
