#include "playback/cEquilizer.h"

#include "store/Database.h"

#include <QStringList>

#include <cmath>

namespace
{

constexpr double twoPi = 6.283185307;
constexpr int defaultSampleRate = 44100;

// The cascade is built for the engine's 44100 Hz, where the 12 kHz band takes the largest
// coefficient, 1.71. At a lower sample rate the upper bands would come close to 2, where the
// sections ring for seconds and float rounding keeps them ringing; they keep 1.71 instead.
constexpr double maxCoefficient = twoPi * 12000.0 / 44100.0;

// States left to decay through silence end up as denormal floats, which are many times slower
// to compute with; anything this small is inaudible and is set to zero between chunks.
constexpr float tinyState = 1e-20f;

// After a peak the limiter gives back its reduction with this time constant.
constexpr double limitReleaseSeconds = 0.15;

} // namespace

int myFloat32ToSInt(float value)
{
    if (std::isnan(value))
        return 0;
    const double scaled = double(value) * 32767.0;
    if (scaled >= 32767.0)
        return 32767;
    if (scaled <= -32768.0)
        return -32768;
    return int(scaled); // truncates toward zero
}

int get_pegel_prozent(float value)
{
    const int level = myFloat32ToSInt(value) * 100 / 32767;
    if (level < 0)
        return 0;
    return level > 100 ? 100 : level;
}

int meterLevel(float value)
{
    if (std::isnan(value) || value <= 0.0f)
        return 0;
    const double db = 20.0 * std::log10(double(value));
    if (db >= 0.0)
        return 100;
    if (db <= kMeterFloorDb)
        return 0;
    return int(100.0 * (db - kMeterFloorDb) / -kMeterFloorDb);
}

cEquilizer::cEquilizer()
    : cEquilizer(QString())
{
    getSettings();
}

cEquilizer::cEquilizer(const QString &bandValues)
{
    for (auto &gain : m_bandGain)
        gain.store(1.0f, std::memory_order_relaxed);
    setBandValues(bandValues);
    Init(defaultSampleRate);
}

void cEquilizer::Init(int sampleRate)
{
    const double fs = sampleRate > 0 ? double(sampleRate) : double(defaultSampleRate);
    for (int j = 0; j < m_bandCount; ++j) {
        double c = (1.0 / fs) / (1.0 / (double(m_centre[j]) * twoPi));
        if (c > maxCoefficient)
            c = maxCoefficient;
        m_coefficient[j] = float(c);
    }
    for (float &s : m_state)
        s = 0.0f;
    m_limitRelease = float(1.0 - std::exp(-1.0 / (limitReleaseSeconds * fs)));
    m_limitGain = 1.0f;
}

void cEquilizer::getSettings()
{
    setBandValues(Database::instance()->GetDBSettings(QStringLiteral("EQ_VALUES"), true));
}

void cEquilizer::setBandValues(const QString &bandValues)
{
    float gains[MaxBands];
    const QStringList parts = bandValues.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (int j = 0; j < m_bandCount; ++j) {
        if (parts.size() < m_bandCount) {
            gains[j] = 1.0f;
            continue;
        }
        // Text that is no number reads as 0, the lowest band value (-18 dB).
        const float v = parts.at(j).trimmed().toFloat();
        gains[j] = float(std::pow(10.0, (double(v) / 10.0 - 18.0) / 20.0));
    }
    setGains(gains);
}

void cEquilizer::setGains(const float *gains)
{
    bool shaped = false;
    for (int j = 0; j < m_bandCount; ++j) {
        m_bandGain[j].store(gains[j], std::memory_order_relaxed);
        if (gains[j] != 1.0f)
            shaped = true;
    }
    if (shaped)
        m_active.store(true, std::memory_order_release);
}

void cEquilizer::DoEffect(float *samples, int frames, int channels, bool measureBands)
{
    const int bands = m_bandCount;
    for (int j = 0; j < bands; ++j)
        m_peak[j] = 0.0f;
    if (!samples || frames <= 0 || channels <= 0)
        return;

    const float outGain =
        m_mute.load(std::memory_order_relaxed) ? 0.0f : m_gain.load(std::memory_order_relaxed);
    const bool active = m_active.load(std::memory_order_acquire);
    float gain[MaxBands];
    for (int j = 0; j < bands; ++j)
        gain[j] = m_bandGain[j].load(std::memory_order_relaxed);

    const bool runBands = active || measureBands;
    if (runBands && m_bandsIdle) {
        for (float &s : m_state)
            s = 0.0f;
    }
    m_bandsIdle = !runBands;

    // The state holds two channels; further channels would share the second one's state.
    const int stateChannels = channels < 2 ? channels : 2;
    for (int c = 0; c < channels && runBands; ++c) {
        float *state = m_state + (c < stateChannels ? c : stateChannels - 1) * bands;
        float *x = samples + qsizetype(c) * frames;
        for (int i = 0; i < frames; ++i) {
            const float in = x[i];
            float r = in;
            float sum = 0.0f;
            for (int j = 0; j < bands; ++j) {
                const float y = state[j];
                state[j] = y + m_coefficient[j] * (r - y);
                r -= y;
                const float part = gain[j] * y;
                sum += part;
                const float magnitude = std::fabs(part);
                if (magnitude > m_peak[j])
                    m_peak[j] = magnitude;
            }
            x[i] = active ? r + sum : in;
        }
    }

    // The volume and the limiter act on whole frames, so a peak in one channel turns the
    // others down alike and the stereo image stays. The reduction comes at once, on the sample
    // that needs it, and goes back slowly.
    for (int i = 0; i < frames; ++i) {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const float magnitude = std::fabs(samples[qsizetype(c) * frames + i] * outGain);
            if (magnitude > peak)
                peak = magnitude;
        }
        const float target = peak > LimitCeiling ? LimitCeiling / peak : 1.0f;
        if (target < m_limitGain)
            m_limitGain = target;
        else
            m_limitGain += (target - m_limitGain) * m_limitRelease;
        const float gainNow = outGain * m_limitGain;
        for (int c = 0; c < channels; ++c) {
            float &sample = samples[qsizetype(c) * frames + i];
            float out = sample * gainNow;
            if (out > LimitCeiling)
                out = LimitCeiling;
            else if (out < -LimitCeiling)
                out = -LimitCeiling;
            else if (out != out)
                out = 0.0f;
            sample = out;
        }
    }

    for (int k = 0; k < 2 * bands; ++k) {
        const float s = m_state[k];
        // A non-number fed in once would otherwise silence the output for the rest of the run.
        if (!std::isfinite(s) || std::fabs(s) < tinyState)
            m_state[k] = 0.0f;
    }
    for (int j = 0; j < bands; ++j) {
        if (!std::isfinite(m_peak[j]))
            m_peak[j] = 0.0f;
    }
}

float cEquilizer::bandGain(int band) const
{
    if (band < 0 || band >= m_bandCount)
        return 1.0f;
    return m_bandGain[band].load(std::memory_order_relaxed);
}

int cEquilizer::centreFrequency(int band) const
{
    if (band < 0 || band >= m_bandCount)
        return 0;
    return m_centre[band];
}

bool cEquilizer::isActive() const
{
    return m_active.load(std::memory_order_acquire);
}

int cEquilizer::level(int band) const
{
    if (band < 0 || band >= m_bandCount)
        return 0;
    return meterLevel(m_peak[band]);
}
