#pragma once

// Test helpers for the speaker: a source that hands decoded samples to a device exactly as the
// engine's fan-out does (fields first, then AddData(), the played time moving with every
// chunk), an engine owner that records what the speaker reports, a level receiver, and the store
// the speaker reads its equaliser from.

#include "core/AppConfig.h"
#include "playback/AudioEngineOwner.h"
#include "playback/CAudioPlay.h"
#include "playback/SpectrumChangedEvent.h"
#include "playback/cOutputDevice.h"
#include "playback/engine/MAC_Streamer.h"
#include "store/Database.h"
#include "store/MemoryCredentialStore.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QtTest>

#include <cmath>
#include <vector>

namespace speakertest
{

constexpr int sampleRate = 44100;

// Opens the process-wide store with the installation's configuration (its cipher key, for the
// enciphered settings) and the passwords kept in memory. Call it last in initTestCase: a failure
// here fails the test case.
inline void openSpeakerStore()
{
    static MemoryCredentialStore credentials;
    QCOMPARE(AppConfig::instance().load(), QString());
    Database::setInstanceCredentialStore(&credentials);
    QVERIFY(Database::instance()->isOpen());
}

class PcmSource : public MAC_Streamer
{
public:
    PcmSource()
    {
        mDataFormat[KeyPcm] = engineOutputFormat();
        mOutBufferSize[KeyPcm] = 65536;
    }
    void Start() override { }
    void Reset() override { }

    // Interleaved stereo samples of a sine tone, continuing from the last call.
    std::vector<float> tone(double frequency, double amplitude, int frames)
    {
        std::vector<float> samples(2 * size_t(frames));
        for (int i = 0; i < frames; ++i) {
            const double t = double(m_phaseFrames + i) / sampleRate;
            const float v = float(amplitude * std::sin(2.0 * M_PI * frequency * t));
            samples[2 * size_t(i)] = v;
            samples[2 * size_t(i) + 1] = v;
        }
        m_phaseFrames += frames;
        return samples;
    }

    // One chunk to one device, as the engine hands it over: the played time moves once the
    // chunk is out.
    void feed(cOutputDevice &device, const float *interleaved, int frames)
    {
        device.m_streamer = this;
        device.m_data = reinterpret_cast<const char *>(interleaved);
        device.m_dataSize = quint32(frames) * 8;
        device.m_packetCount = quint32(frames);
        device.m_packetDescriptions = nullptr;
        device.AddData();
        m_frames += quint64(frames);
        mPlayedSeconds = double(m_frames) / sampleRate;
    }

    // `frames` frames of a tone in chunks of `chunkFrames`; returns the chunks handed over.
    int feedTone(
        cOutputDevice &device, double frequency, double amplitude, int frames, int chunkFrames)
    {
        int chunks = 0;
        for (int done = 0; done < frames; done += chunkFrames) {
            const int n = std::min(chunkFrames, frames - done);
            const std::vector<float> samples = tone(frequency, amplitude, n);
            feed(device, samples.data(), n);
            ++chunks;
            if (mStop)
                break;
        }
        return chunks;
    }

private:
    quint64 m_frames = 0;
    qint64 m_phaseFrames = 0;
};

// Records the played time the speaker reports and when the engine reported the end of its
// source (status 1); any thread.
class Owner : public AudioEngineOwner
{
public:
    void setEngine(CAudioPlay *engine) { m_engine = engine; }
    void OnPlayerStateChange(int) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_engine && m_engine->status() == CAudioPlay::StatusEnded && m_sinceFirst.isValid())
            m_endedMs = m_sinceFirst.elapsed();
    }
    void OnTimeChange(int playtime, int maxtime) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_times.isEmpty())
            m_sinceFirst.start();
        m_times.append(playtime);
        m_lastMax = maxtime;
    }
    void SetBitrate(int) override { }
    bool IsRecording() const override { return false; }
    cOutputDevice *RecordingDevice() const override { return nullptr; }

    QList<int> times() const
    {
        QMutexLocker lock(&m_mutex);
        return m_times;
    }
    int lastMax() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lastMax;
    }
    int lastTime() const
    {
        QMutexLocker lock(&m_mutex);
        return m_times.isEmpty() ? -1 : m_times.last();
    }
    // Milliseconds from the first report (the first chunk) to the end of the source, or -1.
    qint64 endedMs() const
    {
        QMutexLocker lock(&m_mutex);
        return m_endedMs;
    }
    // Milliseconds since the first report (the first chunk), -1 before it.
    qint64 sinceFirstMs() const
    {
        QMutexLocker lock(&m_mutex);
        return m_sinceFirst.isValid() ? m_sinceFirst.elapsed() : -1;
    }

private:
    mutable QMutex m_mutex;
    QList<int> m_times;
    int m_lastMax = -1;
    QElapsedTimer m_sinceFirst;
    qint64 m_endedMs = -1;
    CAudioPlay *m_engine = nullptr;
};

// Collects the level events delivered to it in its thread.
class LevelReceiver : public QObject
{
public:
    QList<QList<int>> levels;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == SpectrumChangedEvent::SpectrumChanged) {
            levels.append(static_cast<SpectrumChangedEvent *>(e)->levels());
            return true;
        }
        return QObject::event(e);
    }
};

// Sound tests fail instead of skipping when the environment promises a server.
inline bool audioRequired()
{
    return qEnvironmentVariableIntValue("REQUIRE_AUDIO") == 1;
}

} // namespace speakertest
