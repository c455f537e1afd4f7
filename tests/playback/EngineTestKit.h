/*
 * Two ways to exercise the playback code. EngineRig ties a CAudioPlay to an EngineOwnerProbe,
 * opens a source and starts the engine thread; reports are then stored under the probe's mutex and
 * read back as copies, while waitForStatus() and finish() block the test until a state or the end
 * of the thread is reached. A CaptureDevice fits the probe's recordingDevice and stores the chunks
 * passed to it. FakeSource and feed() need no engine: they fill a MAC_FileWrite's fields and call
 * its AddData() in the test's own thread.
 */
#pragma once

// Helpers shared by the engine's tests: an owner that records what the engine reports, a device
// that keeps what it is given, and an engine driven the way a stream player drives it.

#include "playback/AudioEngineOwner.h"
#include "playback/CAudioPlay.h"
#include "playback/cOutputDevice.h"
#include "playback/engine/MAC_FileWrite.h"
#include "playback/engine/MAC_HTTPRead.h"
#include "playback/engine/MAC_Streamer.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <vector>

namespace velmora::test
{

class EngineOwnerProbe : public AudioEngineOwner
{
public:
    // Until this is set, OnPlayerStateChange() records -1 in place of a status.
    CAudioPlay *engine = nullptr;
    std::atomic<bool> recording {false};
    cOutputDevice *recordingDevice = nullptr;

    void OnPlayerStateChange(int) override
    {
        QMutexLocker lock(&m_mutex);
        // The callback's argument is ignored: the entry is what status() returns at this moment,
        // so waitForStatus() expects those codes.
        m_statuses.append(engine ? engine->status() : -1);
        m_changed.wakeAll();
    }
    void OnTimeChange(int playtime, int maxtime) override
    {
        QMutexLocker lock(&m_mutex);
        m_times.append({playtime, maxtime});
    }
    void SetBitrate(int kbits) override
    {
        QMutexLocker lock(&m_mutex);
        m_bitrates.append(kbits);
    }
    bool IsRecording() const override { return recording; }
    cOutputDevice *RecordingDevice() const override { return recordingDevice; }
    bool StopRequested() const override { return stopRequested; }
    std::atomic<bool> stopRequested {false};

    QList<int> statuses() const
    {
        QMutexLocker lock(&m_mutex);
        return m_statuses;
    }
    QList<int> bitrates() const
    {
        QMutexLocker lock(&m_mutex);
        return m_bitrates;
    }
    QList<QPair<int, int>> times() const
    {
        QMutexLocker lock(&m_mutex);
        return m_times;
    }
    // Waits until `code` was reported (true) or the time is up (false).
    bool waitForStatus(int code, int timeoutMs)
    {
        // One deadline covers all rounds of the loop, so reports of other codes wake the wait
        // without extending it.
        QDeadlineTimer deadline(timeoutMs);
        QMutexLocker lock(&m_mutex);
        // The whole history is searched and never cleared, so a code reported before the call
        // succeeds at once and a second occurrence can't be awaited.
        while (!m_statuses.contains(code)) {
            // Waiting releases the mutex, which lets OnPlayerStateChange() append; the last look
            // after a timeout catches a code that arrived just as time ran out.
            if (!m_changed.wait(&m_mutex, deadline))
                return m_statuses.contains(code);
        }
        return true;
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    QList<int> m_statuses;
    QList<int> m_bitrates;
    QList<QPair<int, int>> m_times;
};

// Keeps every chunk of its key. Optionally sleeps in AddData() (a paced device) and in
// WaitForDeviceFinished() (a device that plays out slowly).
class CaptureDevice : public cOutputDevice
{
public:
    explicit CaptureDevice(int key) { m_dataKey = key; }

    void AddData() override
    {
        {
            // The inner scope frees the mutex before the sleep, so the test can read while a paced
            // AddData() still waits.
            QMutexLocker lock(&m_mutex);
            m_bytes.append(m_data, int(m_dataSize));
            m_chunkSizes.append(int(m_dataSize));
            m_packetCounts.append(m_packetCount);
            // Descriptions cut the chunk into packets: offsets 0 and 417 with sizes 417 and 418
            // yield two arrays of those sizes.
            if (m_packetDescriptions)
                for (quint32 i = 0; i < m_packetCount; ++i)
                    m_packets.append(QByteArray(m_data + m_packetDescriptions[i].mStartOffset,
                        int(m_packetDescriptions[i].mDataByteSize)));
            if (!m_packetDescriptions)
                m_chunksWithoutDescriptions += 1;
            m_lastPlayed = m_streamer ? double(m_streamer->mPlayedSeconds) : -1.0;
        }
        // Raised after the chunk is stored, so a test that sees 3 here finds three chunks in
        // bytes().
        chunks += 1;
        if (addDelayMs > 0)
            QThread::msleep(addDelayMs);
    }
    void SetCPlay(CAudioPlay *audioPlay) override { engine = audioPlay; }
    void Init() override { inits += 1; }
    void Reset() override { resets += 1; }
    void WaitForDeviceFinished() override
    {
        // Counted before the sleep, so a test can tell that the wait has begun.
        waits += 1;
        if (waitDelayMs > 0)
            QThread::msleep(waitDelayMs);
    }
    void DeInit() override { deinits += 1; }

    QByteArray bytes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_bytes;
    }
    QList<int> chunkSizes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_chunkSizes;
    }
    QList<QByteArray> packets() const
    {
        QMutexLocker lock(&m_mutex);
        return m_packets;
    }
    int chunksWithoutDescriptions() const
    {
        QMutexLocker lock(&m_mutex);
        return m_chunksWithoutDescriptions;
    }
    double lastPlayed() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lastPlayed;
    }

    CAudioPlay *engine = nullptr;
    std::atomic<int> chunks {0};
    std::atomic<int> inits {0};
    std::atomic<int> resets {0};
    std::atomic<int> waits {0};
    std::atomic<int> deinits {0};
    // Plain ints read without the lock: set them before the device is in use.
    int addDelayMs = 0;
    int waitDelayMs = 0;

private:
    mutable QMutex m_mutex;
    QByteArray m_bytes;
    QList<int> m_chunkSizes;
    QList<quint32> m_packetCounts;
    QList<QByteArray> m_packets;
    int m_chunksWithoutDescriptions = 0;
    double m_lastPlayed = -1.0;
};

// One engine with its probe owner, driven the way a stream player drives it: Reset, open the
// stream or the file, and start the engine thread only when that succeeded.
struct EngineRig {
    // Declared before the engine so that it is destroyed after it; the engine holds a pointer to
    // it.
    EngineOwnerProbe owner;
    std::unique_ptr<CAudioPlay> engine;

    explicit EngineRig(int idleLimitMs = MAC_HTTPRead::kIdleLimitMs)
    {
        engine = std::make_unique<CAudioPlay>(&owner);
        owner.engine = engine.get();
        engine->mHttpRead->setIdleLimitMs(idleLimitMs);
    }
    // Reset and the stream's open phase, without starting the engine thread.
    bool open(const QUrl &url)
    {
        engine->Reset();
        // Keeps the encoded bytes alive while OpenURL() reads them through constData().
        const QByteArray address = url.toEncoded();
        return engine->mHttpRead->OpenURL(address.constData(), 1);
    }
    bool play(const QUrl &url)
    {
        if (!open(url)) {
            engine->Close();
            return false;
        }
        // Set before start(), so the thread sees it from its first step; playFile() doesn't touch
        // it.
        engine->mBroadcast = true;
        engine->start();
        return true;
    }
    bool playFile(const QString &file)
    {
        engine->Reset();
        const QByteArray path = QFile::encodeName(file);
        if (!engine->PlayFile(path.constData())) {
            engine->Close();
            return false;
        }
        engine->start();
        return true;
    }
    // False means the thread was still running when the time was up.
    bool finish(int timeoutMs = 20000) { return engine->wait(QDeadlineTimer(timeoutMs)); }
};

// A source that only describes its format, for feeding a writer by hand.
class FakeSource : public MAC_Streamer
{
public:
    FakeSource()
    {
        // Slot 1 holds the engine's output format, slot 0 the MP3 input, whose packets last 1152 /
        // 44100 s, about 26 ms.
        mDataFormat[1] = engineOutputFormat();
        mDataFormat[0].mFormatID = AudioFormatId::Mp3;
        mDataFormat[0].mSampleRate = 44100;
        mDataFormat[0].mFramesPerPacket = 1152;
        mDataFormat[0].mChannelsPerFrame = 2;
    }
    void Start() override { }
    void Reset() override { }
};

// Hands one chunk to the writer the way the engine does.
inline void feed(
    MAC_FileWrite &writer, FakeSource &source, const QByteArray &chunk, int packetSize = 0)
{
    std::vector<AudioPacketDescription> descs;
    quint32 packets = 0;
    if (packetSize > 0) {
        // The last packet takes what is left: 1000 bytes at packetSize 417 give sizes 417, 417 and
        // 166.
        for (int offset = 0; offset < chunk.size(); offset += packetSize) {
            AudioPacketDescription d;
            d.mStartOffset = offset;
            d.mDataByteSize = quint32(qMin(packetSize, int(chunk.size()) - offset));
            descs.push_back(d);
        }
        packets = quint32(descs.size());
    } else {
        // Integer division: 4100 bytes count as 512 packets, though m_dataSize still covers all
        // 4100.
        packets = quint32(chunk.size() / 8);
    }
    // The writer gets bare pointers to the caller's chunk and the local descs, valid only during
    // this AddData() call, so all fields are set anew each time.
    writer.m_streamer = &source;
    writer.m_data = chunk.constData();
    writer.m_dataSize = quint32(chunk.size());
    writer.m_packetCount = packets;
    // Null marks a chunk without descriptions, the case CaptureDevice counts separately.
    writer.m_packetDescriptions = descs.empty() ? nullptr : descs.data();
    writer.AddData();
}

} // namespace velmora::test
