/*
 * Imitates a sound card by arithmetic: no sample is kept, only a count of queued bytes that
 * shrinks with the clock. write() adds to the count and sleeps while it is too full, and drain()
 * sleeps until it reaches zero. open() has to come first, as it sets the byte rate and starts the
 * clock.
 */
#include "playback/sound/NullSoundBackend.h"

#include <QThread>

#include <algorithm>

namespace
{
// How often a waiting hand-over looks at its stop check.
constexpr double pollMs = 50.0;
} // namespace

NullSoundBackend::NullSoundBackend(bool paced)
    : m_paced(paced)
{
}

bool NullSoundBackend::open(int sampleRate, int channels, quint32 chunkBytes)
{
    if (sampleRate <= 0 || channels <= 0)
        return false;
    // 44100 Hz stereo gives 352.8 bytes per ms; chunks of 35280 bytes then make a queue of 105840
    // bytes, or 300 ms.
    m_bytesPerMs = double(sampleRate) * channels * sizeof(float) / 1000.0;
    m_capacity = 3.0 * std::max<quint32>(chunkBytes, quint32(channels * sizeof(float)));
    m_queued = 0.0;
    m_clock.start();
    m_lastNs = 0;
    m_open = true;
    return true;
}

void NullSoundBackend::play()
{
    const qint64 now = m_clock.nsecsElapsed();
    const double playedMs = double(now - m_lastNs) / 1e6;
    // Moves on even when the queue is empty, so idle time is not taken off a later chunk.
    m_lastNs = now;
    m_queued = std::max(0.0, m_queued - playedMs * m_bytesPerMs);
}

void NullSoundBackend::pause(double ms)
{
    // The lower bound keeps tiny remainders from spinning the loop; the upper one keeps stop
    // checks frequent.
    const unsigned long us = static_cast<unsigned long>(std::clamp(ms, 0.1, pollMs) * 1000.0);
    QThread::usleep(us);
}

SoundBackend::Result NullSoundBackend::write(
    const char *, quint32 bytes, quint32 &accepted, const StopCheck &stop)
{
    accepted = 0;
    if (!m_open)
        return Failed;
    if (!m_paced) {
        accepted = bytes;
        return Done;
    }
    play();
    // A chunk larger than the whole queue is taken once the queue is empty.
    while (m_queued > 0.0 && m_queued + bytes > m_capacity) {
        if (stop && stop())
            return Stopped;
        // Sleeps about as long as the missing room takes to play, in steps of at most pollMs.
        pause((m_queued + bytes - m_capacity) / m_bytesPerMs);
        play();
    }
    m_queued += bytes;
    accepted = bytes;
    return Done;
}

SoundBackend::Result NullSoundBackend::drain(const StopCheck &stop)
{
    if (!m_open || !m_paced)
        return Done;
    play();
    while (m_queued > 0.0) {
        if (stop && stop()) {
            // Dropping the rest lets the next write() find an empty queue.
            m_queued = 0.0;
            return Stopped;
        }
        pause(m_queued / m_bytesPerMs);
        play();
    }
    return Done;
}

void NullSoundBackend::close()
{
    m_open = false;
    m_queued = 0.0;
}
