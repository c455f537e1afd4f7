/*
 * Plays decoded audio chunk by chunk. AddData opens the output on the first chunk, runs each chunk
 * through the equalizer and hands it to the sound server or, when that fails or is not wanted, to
 * a silent back end. m_onServer picks between the two, and m_sinceFallBack times the attempts to
 * return to the server. This work happens under m_deviceMutex. Init and Reset clear m_opened, so
 * that the next chunk opens the output anew for its own format.
 */
#include "playback/cWavOutput.h"

#include "core/LogCategories.h"
#include "playback/AudioEngineOwner.h"
#include "playback/CAudioPlay.h"
#include "playback/SpectrumChangedEvent.h"
#include "playback/engine/MAC_Streamer.h"
#include "playback/sound/NullSoundBackend.h"
#include "playback/sound/PulseSoundBackend.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

namespace
{

// While the speaker plays silently it tries the sound server again this often.
constexpr qint64 retryMs = 3000;
// The engine's largest decoder output; used when a source does not say.
constexpr quint32 defaultChunkBytes = 65536;

} // namespace

cWavOutput::cWavOutput(QObject *parent)
    : cWavOutput(SoundServerRoute, parent)
{
}

cWavOutput::cWavOutput(OutputRoute route, QObject *parent)
    : cOutputDevice(parent)
    , m_route(route)
    , m_server(std::make_unique<PulseSoundBackend>())
    , m_silent(std::make_unique<NullSoundBackend>(route != SilentUnpacedRoute))
{
    m_speaker = true;
    Init();
    connect(Database::instance(), &Database::EQ_SettingsChanged, this,
        &cWavOutput::onEQ_SettingsChanged);
}

cWavOutput::~cWavOutput()
{
    DeInit();
    QMutexLocker lock(&m_deviceMutex);
    m_server->disconnect();
}

void cWavOutput::onEQ_SettingsChanged()
{
    m_equilizer.getSettings();
}

void cWavOutput::SetCPlay(CAudioPlay *audioPlay)
{
    QMutexLocker lock(&m_deviceMutex);
    m_audioPlay = audioPlay;
}

void cWavOutput::LockDevice()
{
    m_deviceMutex.lock();
}

void cWavOutput::UnlockDevice()
{
    m_deviceMutex.unlock();
}

void cWavOutput::Init()
{
    QMutexLocker lock(&m_deviceMutex);
    m_opened = false;
    m_onServer = false;
    m_format = nullptr;
    m_dataKey = KeyPcm;
}

void cWavOutput::Reset()
{
    DeInit();
}

void cWavOutput::DeInit()
{
    QMutexLocker lock(&m_deviceMutex);
    m_scratch.reset();
    m_scratchFrames = 0;
    m_scratchChannels = 0;
    m_server->close();
    m_silent->close();
    // Init locks m_deviceMutex again on this thread, so the mutex has to be a recursive one.
    Init();
}

bool cWavOutput::usesSoundServer() const
{
    // Reads the atomic copy of the state, so no device lock is needed.
    return m_serverInUse.load();
}

SoundBackend *cWavOutput::current() const
{
    if (m_onServer)
        return m_server.get();
    return m_silent.get();
}

bool cWavOutput::stopRequested() const
{
    return m_streamer && m_streamer->mStop;
}

// Signals only a change. It is called with m_deviceMutex held, so a directly connected slot runs
// with the device locked.
void cWavOutput::announce(bool onServer)
{
    m_serverInUse.store(onServer);
    if (m_announced == int(onServer))
        return;
    m_announced = int(onServer);
    Q_EMIT SoundServerChanged(onServer);
}

// False only for an unusable format; an unreachable server still gives true, because the silent
// back end takes the chunks.
bool cWavOutput::openOutput()
{
    // Set before the format check, so that a format that cannot be played is judged once and not
    // again for each chunk.
    m_opened = true;
    const AudioFormatDescription &f = m_streamer->mDataFormat[KeyPcm];
    const bool usable = f.mFormatID == AudioFormatId::LinearPcm &&
        (f.mFormatFlags & AudioFormatFlag::IsFloat) && f.mBitsPerChannel == 32 &&
        !(f.mFormatFlags & AudioFormatFlag::IsNonInterleaved) && f.mChannelsPerFrame >= 1 &&
        f.mChannelsPerFrame <= 2 && f.mSampleRate >= 1.0;
    if (!usable) {
        // Stays silent until the next Init(); the engine and its recordings go on.
        qCDebug(lcPlayback) << "Error Init Audio Queue";
        m_format = nullptr;
        return false;
    }
    // m_format points at a copy, so the opened output keeps its figures even if the streamer's
    // description changes.
    m_formatCopy = f;
    m_format = &m_formatCopy;
    m_equilizer.Init(int(f.mSampleRate));
    m_chunkBytes = m_streamer->mOutBufferSize[KeyPcm];
    if (m_chunkBytes == 0)
        m_chunkBytes = defaultChunkBytes;
    const int rate = int(f.mSampleRate);
    const int channels = int(f.mChannelsPerFrame);

    if (m_route != SoundServerRoute) {
        m_onServer = false;
        m_silent->open(rate, channels, m_chunkBytes);
        return true;
    }
    // Right after a fall-back the periodic retry decides when to look again, so that a server
    // that hangs does not hold up every new source for the connection time-out.
    const bool recentlyLost =
        m_announced == 0 && m_sinceFallBack.isValid() && m_sinceFallBack.elapsed() < retryMs;
    if (recentlyLost) {
        m_onServer = false;
        m_silent->open(rate, channels, m_chunkBytes);
        return true;
    }
    if (m_server->connectionState() != PulseSoundBackend::Connected) {
        m_server->startConnect();
        m_server->waitConnected(SoundBackend::stallTimeoutMs);
    }
    if (m_server->connectionState() == PulseSoundBackend::Connected &&
        m_server->open(rate, channels, m_chunkBytes)) {
        m_onServer = true;
        announce(true);
        return true;
    }
    fallBackToSilence("is not reachable");
    return true;
}

void cWavOutput::fallBackToSilence(const char *reason)
{
    qCDebug(lcPlayback) << "Speaker: the sound server" << reason << "- playing silently";
    m_server->disconnect();
    m_onServer = false;
    if (m_format)
        m_silent->open(int(m_format->mSampleRate), int(m_format->mChannelsPerFrame), m_chunkBytes);
    // Starts the wait before the next attempt; tryServerAgain and openOutput both measure from
    // here.
    m_sinceFallBack.restart();
    announce(false);
}

// Called for each chunk and moves on by one step at most. After 3 s of silence one chunk starts
// connecting, later ones return while that is under way, and the first to find it connected opens
// the output and switches over. A connection that failed, took too long or could not be opened is
// dropped, and another 3 s must pass.
void cWavOutput::tryServerAgain()
{
    if (m_route != SoundServerRoute || m_onServer || !m_format)
        return;
    if (!m_sinceFallBack.isValid() || m_sinceFallBack.elapsed() < retryMs)
        return;
    // Connecting runs on the sound server's own thread; each chunk looks at how far it got, so
    // the silent playback goes on meanwhile.
    switch (m_server->connectionState()) {
    case PulseSoundBackend::Unconnected:
        m_server->startConnect();
        return;
    case PulseSoundBackend::Connecting:
        if (m_server->connectingForMs() < SoundBackend::stallTimeoutMs)
            return;
        break;
    case PulseSoundBackend::ConnectionFailed:
        break;
    case PulseSoundBackend::Connected:
        if (m_server->open(
                int(m_format->mSampleRate), int(m_format->mChannelsPerFrame), m_chunkBytes)) {
            qCDebug(lcPlayback) << "Speaker: the sound server is back";
            m_silent->close();
            m_onServer = true;
            announce(true);
            return;
        }
        break;
    }
    m_server->disconnect();
    m_sinceFallBack.restart();
}

// The loop runs at most twice. If the server takes 1024 of 4096 bytes and then stalls,
// fallBackToSilence makes current() return the silent back end, which gets the other 3072. A stop
// request drops the rest.
void cWavOutput::handOver(const char *data, quint32 bytes)
{
    tryServerAgain();
    const SoundBackend::StopCheck stop = [this] { return stopRequested(); };
    quint32 done = 0;
    while (done < bytes) {
        SoundBackend *backend = current();
        quint32 accepted = 0;
        const SoundBackend::Result result =
            backend->write(data + done, bytes - done, accepted, stop);
        done += accepted;
        if (result == SoundBackend::Done || result == SoundBackend::Stopped)
            return;
        if (backend != m_server.get())
            return;
        // The rest of the chunk goes to the silent back end, at the same pace.
        fallBackToSilence(result == SoundBackend::Stalled ? "stopped taking data" : "went away");
    }
}

void cWavOutput::AddData()
{
    QMutexLocker lock(&m_deviceMutex);
    if (!m_streamer || !m_data || m_dataSize == 0)
        return;
    if (!m_opened)
        openOutput();
    if (!m_format)
        return;

    const quint32 channels = m_format->mChannelsPerFrame;
    // Integer division drops an incomplete frame: 4100 bytes of stereo are 1025 samples and give
    // 512 frames, so the last 4 bytes are left out.
    const quint32 frames = m_dataSize / 4 / channels;
    // One block holds the chunk twice, planar in front and interleaved behind: 2048 floats for 512
    // stereo frames. Only the product of frames and channels decides on reuse, so that block also
    // serves 1024 mono frames. The offsets below therefore come from the current chunk, not from
    // the stored sizes.
    if (!m_scratch || m_scratchFrames * m_scratchChannels < frames * channels) {
        m_scratch.reset(new float[2 * size_t(channels) * frames]);
        m_scratchFrames = frames;
        m_scratchChannels = channels;
    }
    // Engine buffers come from the allocator and are aligned for floats.
    const float *in = reinterpret_cast<const float *>(m_data);
    float *planar = m_scratch.get();
    float *out = planar + size_t(channels) * frames;
    for (quint32 c = 0; c < channels; ++c) {
        float *dst = planar + size_t(c) * frames;
        for (quint32 i = 0; i < frames; ++i)
            dst[i] = in[size_t(i) * channels + c];
    }
    QObject *receiver = m_eventReceiver;
    const bool levelsWanted = receiver && m_levelsWanted.load(std::memory_order_relaxed);
    m_equilizer.DoEffect(planar, int(frames), int(channels), levelsWanted);
    for (quint32 c = 0; c < channels; ++c) {
        const float *src = planar + size_t(c) * frames;
        for (quint32 i = 0; i < frames; ++i)
            out[size_t(i) * channels + c] = src[i];
    }
    // Points into the scratch buffer from here on, so it is valid only until that is reallocated
    // or DeInit frees it.
    m_data = reinterpret_cast<const char *>(out);

    if (m_audioPlay) {
        if (AudioEngineOwner *owner = m_audioPlay->owner())
            owner->OnTimeChange(int(m_streamer->mPlayedSeconds), int(m_streamer->mDurationSeconds));
    }

    if (levelsWanted) {
        QList<int> levels;
        levels.reserve(cEquilizer::BandCount);
        for (int j = 0; j < cEquilizer::BandCount; ++j)
            levels.append(m_equilizer.level(j));
        // The event queue takes ownership of the event and delivers it in the receiver's thread,
        // so this thread does not wait for the display.
        QCoreApplication::postEvent(receiver, new SpectrumChangedEvent(levels));
    }

    // Only whole frames go out: a torn frame would swap the channels of everything after it.
    handOver(m_data, frames * channels * quint32(sizeof(float)));
}

void cWavOutput::WaitForDeviceFinished()
{
    QMutexLocker lock(&m_deviceMutex);
    if (!m_opened || !m_format)
        return;
    SoundBackend *backend = current();
    if (!backend->isOpen())
        return;
    // The device stays locked while the output plays out, and the stop check can end this early. A
    // stop is no failure, so only a stalled or failed server leads to the silent back end.
    const SoundBackend::Result result = backend->drain([this] { return stopRequested(); });
    if (backend == m_server.get() &&
        (result == SoundBackend::Stalled || result == SoundBackend::Failed))
        fallBackToSilence(result == SoundBackend::Stalled ? "stopped playing" : "went away");
}
