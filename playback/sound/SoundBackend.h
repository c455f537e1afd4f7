#pragma once

#include <QtGlobal>

#include <functional>

// Where the speaker's samples go: a sound server, or nowhere at the pace of real time. A back
// end plays one stream of interleaved 32-bit float samples at a time and holds at most three
// chunks of it, so whoever writes to it is paced by playback.
//
// Threads: not thread-safe. The speaker calls a back end under its own device lock only.
class SoundBackend
{
public:
    enum Result {
        Done, // everything was handed over (write) or has played (drain)
        Stopped, // the stop check asked to give up; what was not taken is dropped
        Stalled, // nothing moved for stallTimeoutMs: the server is not taking data
        Failed // the stream broke (the server went away); nothing more can be written
    };
    using StopCheck = std::function<bool()>;

    // A hand-over that makes no progress for this long gives up, so a dead server never holds
    // the engine, the recording clock or the GUI thread.
    static constexpr int stallTimeoutMs = 2000;

    virtual ~SoundBackend() = default;

    virtual const char *name() const = 0;
    // Prepares a stream of the given format; chunkBytes is the largest hand-over that will come.
    virtual bool open(int sampleRate, int channels, quint32 chunkBytes) = 0;
    virtual bool isOpen() const = 0;
    // Queues bytes (whole frames). Blocks while three chunks are waiting to be played.
    // accepted tells how many bytes were taken, also when the result is not Done.
    virtual Result write(
        const char *data, quint32 bytes, quint32 &accepted, const StopCheck &stop) = 0;
    // Returns once everything queued has been played, or at once (dropping it) on a stop.
    virtual Result drain(const StopCheck &stop) = 0;
    // Drops what is queued and closes the stream.
    virtual void close() = 0;
};
