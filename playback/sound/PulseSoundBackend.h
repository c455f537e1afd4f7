#pragma once

#include "playback/sound/SoundBackend.h"

#include <QElapsedTimer>

struct pa_context;
struct pa_mainloop_api;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;
struct timeval;

// Plays through a PulseAudio server (PipeWire answers the same protocol) on libpulse's
// asynchronous API. The connection lives on a threaded main loop of its own and stays up from
// stream to stream; each source gets a playback stream whose target length holds three chunks,
// so the server's write requests hand back room chunk by chunk and pace the writer.
//
// Every wait is bounded: connecting and opening give up after stallTimeoutMs, a write or drain
// that sees no progress for as long returns Stalled, a lost server makes them return Failed.
// The server is never spawned: where none runs, connecting fails at once.
//
// Threads: the main loop's own thread runs libpulse's callbacks, which only wake the waiting
// caller. Everything else runs on the caller's thread (the speaker's engine thread, or the
// thread that detaches the speaker), one call at a time.
class PulseSoundBackend : public SoundBackend
{
public:
    enum ConnectionState { Unconnected, Connecting, Connected, ConnectionFailed };

    PulseSoundBackend();
    ~PulseSoundBackend() override;

    const char *name() const override { return "pulse"; }
    bool open(int sampleRate, int channels, quint32 chunkBytes) override;
    bool isOpen() const override;
    Result write(
        const char *data, quint32 bytes, quint32 &accepted, const StopCheck &stop) override;
    Result drain(const StopCheck &stop) override;
    void close() override;

    // Begins connecting to the server (PULSE_SERVER or the user's default) and returns at once.
    void startConnect();
    // Waits up to waitMs for a connection attempt to end; true once connected.
    bool waitConnected(int waitMs);
    ConnectionState connectionState() const;
    // Milliseconds since the current connection attempt began.
    qint64 connectingForMs() const;
    // Closes the stream and the connection.
    void disconnect();

private:
    static void contextStateCallback(pa_context *context, void *self);
    static void streamStateCallback(pa_stream *stream, void *self);
    static void streamRequestCallback(pa_stream *stream, size_t bytes, void *self);
    static void tickCallback(
        pa_mainloop_api *api, pa_time_event *event, const struct timeval *tv, void *self);

    void wake();
    // With the main loop locked: sleeps until a callback or the next tick.
    void waitLocked();
    bool streamGoodLocked() const;
    void closeStreamLocked();

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    pa_time_event *m_tick = nullptr;
    // Whether the tick is set to go off (read and written with the main loop locked).
    bool m_tickArmed = false;
    // Calls sleeping in waitLocked() (read and written with the main loop locked).
    int m_waiters = 0;
    QElapsedTimer m_connectClock;
    double m_bytesPerMs = 0.0;
    quint32 m_targetBytes = 0;
};
