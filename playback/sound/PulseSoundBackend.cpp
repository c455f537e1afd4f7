#include "playback/sound/PulseSoundBackend.h"

#include "core/LogCategories.h"

#include <QCoreApplication>
#include <QDebug>

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>

namespace
{

// How often a waiting call wakes up to look at its stop check and its time limit when no
// callback comes; while the server plays, its write requests wake the writer chunk by chunk.
// The tick runs on the main loop's thread and sets itself again there: set from the writer it
// would first have to wake that thread.
constexpr pa_usec_t tickUsec = 500 * PA_USEC_PER_MSEC;

void streamSuccessCallback(pa_stream *, int, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

// Holds the main loop's lock for a scope.
class LoopLocker
{
public:
    explicit LoopLocker(pa_threaded_mainloop *loop)
        : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLocker() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLocker(const LoopLocker &) = delete;
    LoopLocker &operator=(const LoopLocker &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

} // namespace

PulseSoundBackend::PulseSoundBackend() = default;

PulseSoundBackend::~PulseSoundBackend()
{
    disconnect();
}

void PulseSoundBackend::contextStateCallback(pa_context *, void *self)
{
    static_cast<PulseSoundBackend *>(self)->wake();
}

void PulseSoundBackend::streamStateCallback(pa_stream *, void *self)
{
    static_cast<PulseSoundBackend *>(self)->wake();
}

void PulseSoundBackend::streamRequestCallback(pa_stream *, size_t, void *self)
{
    static_cast<PulseSoundBackend *>(self)->wake();
}

void PulseSoundBackend::tickCallback(
    pa_mainloop_api *, pa_time_event *event, const struct timeval *, void *self)
{
    auto *backend = static_cast<PulseSoundBackend *>(self);
    if (backend->m_waiters > 0) {
        pa_context_rttime_restart(backend->m_context, event, pa_rtclock_now() + tickUsec);
        backend->wake();
    } else {
        // Nobody waits: the tick rests until the next wait sets it again.
        backend->m_tickArmed = false;
    }
}

void PulseSoundBackend::wake()
{
    pa_threaded_mainloop_signal(m_loop, 0);
}

void PulseSoundBackend::waitLocked()
{
    // The tick bounds the sleep: a server that stopped answering sends no callback at all.
    // While someone waits it goes off every tickUsec and sets itself again; it is set from here
    // only after it came to rest.
    if (m_tick && !m_tickArmed) {
        pa_context_rttime_restart(m_context, m_tick, pa_rtclock_now() + tickUsec);
        m_tickArmed = true;
    }
    ++m_waiters;
    pa_threaded_mainloop_wait(m_loop);
    --m_waiters;
}

void PulseSoundBackend::startConnect()
{
    disconnect();
    m_connectClock.start();
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    QByteArray appName = QCoreApplication::applicationName().toUtf8();
    if (appName.isEmpty())
        appName = "velmora";
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), appName.constData());
    if (!m_context) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return;
    }
    pa_context_set_state_callback(m_context, &PulseSoundBackend::contextStateCallback, this);
    // Never spawn a server: where none runs the speaker plays silently instead.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        qCDebug(lcPlayback) << "Sound server: cannot connect:"
                            << pa_strerror(pa_context_errno(m_context));
    m_tick = pa_context_rttime_new(
        m_context, pa_rtclock_now() + tickUsec, &PulseSoundBackend::tickCallback, this);
    m_tickArmed = m_tick != nullptr;
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        qCDebug(lcPlayback) << "Sound server: cannot start the main loop";
        disconnect();
        m_connectClock.start(); // reads as a failed attempt
    }
}

PulseSoundBackend::ConnectionState PulseSoundBackend::connectionState() const
{
    if (!m_loop || !m_context)
        return m_connectClock.isValid() ? ConnectionFailed : Unconnected;
    LoopLocker lock(m_loop);
    const pa_context_state_t state = pa_context_get_state(m_context);
    if (state == PA_CONTEXT_READY)
        return Connected;
    if (!PA_CONTEXT_IS_GOOD(state))
        return ConnectionFailed;
    return Connecting;
}

qint64 PulseSoundBackend::connectingForMs() const
{
    return m_connectClock.isValid() ? m_connectClock.elapsed() : 0;
}

bool PulseSoundBackend::waitConnected(int waitMs)
{
    if (!m_loop || !m_context)
        return false;
    QElapsedTimer clock;
    clock.start();
    LoopLocker lock(m_loop);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state) || clock.elapsed() >= waitMs)
            return false;
        waitLocked();
    }
}

void PulseSoundBackend::disconnect()
{
    if (!m_loop)
        return;
    {
        LoopLocker lock(m_loop);
        closeStreamLocked();
        if (m_tick) {
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_tick);
            m_tick = nullptr;
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    m_connectClock.invalidate();
}

bool PulseSoundBackend::streamGoodLocked() const
{
    return m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY &&
        pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

void PulseSoundBackend::closeStreamLocked()
{
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
        pa_stream_disconnect(m_stream); // the server drops what was still queued
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

bool PulseSoundBackend::open(int sampleRate, int channels, quint32 chunkBytes)
{
    if (!m_loop || !m_context || sampleRate <= 0 || channels <= 0)
        return false;
    LoopLocker lock(m_loop);
    closeStreamLocked();
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return false;

    pa_sample_spec spec;
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = uint32_t(sampleRate);
    spec.channels = uint8_t(std::min(channels, int(PA_CHANNELS_MAX)));
    if (!pa_sample_spec_valid(&spec) || spec.channels != channels)
        return false;
    pa_channel_map map;
    pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);

    m_stream = pa_stream_new(m_context, "Playback", &spec, &map);
    if (!m_stream)
        return false;
    pa_stream_set_state_callback(m_stream, &PulseSoundBackend::streamStateCallback, this);
    pa_stream_set_write_callback(m_stream, &PulseSoundBackend::streamRequestCallback, this);

    // Three chunks make the stream's target length: the server asks for more as each one has
    // played, which paces the engine just as three alternating output buffers would.
    const quint32 frameBytes = quint32(pa_frame_size(&spec));
    const quint32 chunk = std::max(chunkBytes, frameBytes);
    m_targetBytes = (3 * chunk) / frameBytes * frameBytes;
    m_bytesPerMs = double(pa_bytes_per_second(&spec)) / 1000.0;
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = m_targetBytes;
    attr.prebuf = uint32_t(-1);
    // The server asks for room by the chunk, not in small pieces: each request wakes both the
    // main loop's thread and the writer.
    attr.minreq = chunk / frameBytes * frameBytes;
    attr.fragsize = uint32_t(-1);
    if (pa_stream_connect_playback(
            m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
        qCDebug(lcPlayback) << "Sound server: cannot open a stream:"
                            << pa_strerror(pa_context_errno(m_context));
        closeStreamLocked();
        return false;
    }

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state) || clock.elapsed() >= stallTimeoutMs) {
            qCDebug(lcPlayback) << "Sound server: the stream did not become ready";
            closeStreamLocked();
            return false;
        }
        waitLocked();
    }
    if (const pa_buffer_attr *granted = pa_stream_get_buffer_attr(m_stream)) {
        m_targetBytes = granted->tlength;
        qCDebug(lcPlayback) << "Sound server: stream of" << granted->tlength << "bytes, requests of"
                            << granted->minreq;
    }
    return true;
}

bool PulseSoundBackend::isOpen() const
{
    return m_stream != nullptr;
}

SoundBackend::Result PulseSoundBackend::write(
    const char *data, quint32 bytes, quint32 &accepted, const StopCheck &stop)
{
    accepted = 0;
    if (!m_loop || !m_stream)
        return Failed;
    LoopLocker lock(m_loop);
    const size_t frameBytes = pa_frame_size(pa_stream_get_sample_spec(m_stream));
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (accepted < bytes) {
        if (!streamGoodLocked())
            return Failed;
        size_t room = pa_stream_writable_size(m_stream);
        if (room == size_t(-1))
            return Failed;
        room -= room % frameBytes;
        // Each write wakes the main loop's thread to send it: the rest goes in one piece once
        // it fits. Half the stream's length always comes free as it plays.
        const size_t half = m_targetBytes / 2 / frameBytes * frameBytes;
        const size_t wanted = std::max(frameBytes, std::min<size_t>(bytes - accepted, half));
        if (room >= wanted) {
            const size_t n = std::min<size_t>(room, bytes - accepted);
            if (pa_stream_write(m_stream, data + accepted, n, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return Failed;
            accepted += quint32(n);
            sinceProgress.restart();
            continue;
        }
        if (stop && stop())
            return Stopped;
        if (sinceProgress.elapsed() >= stallTimeoutMs)
            return Stalled;
        waitLocked();
    }
    return Done;
}

SoundBackend::Result PulseSoundBackend::drain(const StopCheck &stop)
{
    if (!m_loop || !m_stream)
        return Done;
    LoopLocker lock(m_loop);
    if (!streamGoodLocked())
        return Failed;
    pa_operation *op = pa_stream_drain(m_stream, &streamSuccessCallback, m_loop);
    if (!op)
        return Failed;
    // What is queued plays within its own length; the server's latency and a margin come on top.
    const qint64 limitMs = stallTimeoutMs + qint64(2.0 * m_targetBytes / m_bytesPerMs);
    QElapsedTimer clock;
    clock.start();
    Result result = Done;
    for (;;) {
        const pa_operation_state_t state = pa_operation_get_state(op);
        if (state == PA_OPERATION_DONE)
            break;
        if (state == PA_OPERATION_CANCELLED || !streamGoodLocked()) {
            result = Failed;
            break;
        }
        if (stop && stop()) {
            pa_operation_cancel(op);
            if (pa_operation *flush = pa_stream_flush(m_stream, nullptr, nullptr))
                pa_operation_unref(flush);
            result = Stopped;
            break;
        }
        if (clock.elapsed() >= limitMs) {
            pa_operation_cancel(op);
            result = Stalled;
            break;
        }
        waitLocked();
    }
    pa_operation_unref(op);
    return result;
}

void PulseSoundBackend::close()
{
    if (!m_loop)
        return;
    LoopLocker lock(m_loop);
    closeStreamLocked();
}
