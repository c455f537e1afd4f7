#pragma once

#include "playback/sound/SoundBackend.h"

#include <QElapsedTimer>

// Plays nothing, but takes samples at the pace a sound card would: a queue of three chunks that
// empties in real time. With it the engine's played time, level events and recordings go on
// where no sound server runs. Without pacing it takes everything at once (for measurements).
//
// Threads: see SoundBackend.
class NullSoundBackend : public SoundBackend
{
public:
    explicit NullSoundBackend(bool paced = true);

    const char *name() const override { return "null"; }
    bool open(int sampleRate, int channels, quint32 chunkBytes) override;
    bool isOpen() const override { return m_open; }
    Result write(
        const char *data, quint32 bytes, quint32 &accepted, const StopCheck &stop) override;
    Result drain(const StopCheck &stop) override;
    void close() override;

    bool isPaced() const { return m_paced; }
    void setPaced(bool paced) { m_paced = paced; }

private:
    // Lets the queue run down by the time that passed since the last call.
    void play();
    static void pause(double ms);

    bool m_paced;
    bool m_open = false;
    double m_bytesPerMs = 0.0;
    double m_capacity = 0.0;
    double m_queued = 0.0;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
};
