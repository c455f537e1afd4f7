#pragma once

#include "playback/engine/MAC_Streamer.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <memory>
#include <mutex>

class AudioStreamParser;

// The engine's reader for internet radio streams: one HTTP GET (http and https only, at most
// ten redirects, "ICY 200" answers accepted, no in-stream metadata asked for, and metadata
// blocks a server interleaves anyway (it announces "icy-metaint") taken out, so recordings get
// the audio bytes alone), its bytes parsed into packets, decoded and handed out.
//
// OpenURL() runs the open phase on the caller's thread: it returns true once the stream's
// format is known and a decoder exists; it gives up after 10 s without a byte, at the end of
// the data, when the bytes cannot be audio, or at once when stopped. After that the engine
// thread runs Start(), where 10 s without a byte end the stream like a read error.
//
// Threads: OpenURL() on the stream player's thread, Start() on the engine thread, Stop() from
// any thread.
class MAC_HTTPRead : public MAC_Streamer
{
    Q_OBJECT

public:
    static constexpr int kReadBufferSize = 4096;
    static constexpr int kIdleLimitMs = 10000;
    // How long a read waits for data while connecting, and while playing: a stop or reset
    // wakes a waiting read at once, the waits only bound how often the loop looks around.
    static constexpr int kPollMs = 100;
    static constexpr int kPlayingPollMs = 1000;
    // How often a source held by a pause looks whether it is to go on.
    static constexpr int kPausedPollMs = 100;

    // How the last open phase ended, for the stream player to decide what to try next.
    enum OpenOutcome {
        OpenNotTried = 0,
        // The stream's format is known and a decoder exists (see mFormatUnusable).
        OpenReady,
        // No usable answer: no connection, an HTTP error status, or nothing within the idle
        // limit. Asking the same address again at once gets the same.
        OpenNoAnswer,
        // The server answered with success, but the body is no audio stream (a playlist, a
        // page): it may be worth reading as a playlist.
        OpenNotAudio
    };

    explicit MAC_HTTPRead(QObject *parent = nullptr);
    ~MAC_HTTPRead() override;

    bool Open(const char *address);
    bool OpenURL(const char *address, int connectionCount);
    void Start() override;
    void Reset() override;
    void wakeReader() override;

    // Parser callbacks (client data: the reader).
    static void Stream_InPropertyListenerProc(
        void *reader, AudioStreamParser *parser, int property);
    static void Stream_PacketsProc(void *reader, quint32 bytes, quint32 packets, const void *data,
        const AudioPacketDescription *descs);

    // Test hooks: how long reads wait for data before counting as silence.
    void setIdleLimitMs(int ms) { mIdleLimitMs = ms; }

    std::unique_ptr<AudioStreamParser> mAudioFileStream;
    bool mReadyToProducePackets = false;
    std::vector<char> mReadBuffer;
    quint32 mBitRate = 0;
    OpenOutcome mOpenOutcome = OpenNotTried;

private:
    struct Connection;
    // >0 bytes read into mReadBuffer, 0 nothing within `waitMs`, <0 the transfer ended.
    int readSome(int waitMs);
    void closeConnection();
    bool shouldLeaveLoop() const;
    // The (last) answer of the open phase had a 2xx status.
    bool answeredWithSuccess() const;
    // Paused, a source of known length (a file served over HTTP: a podcast episode, a cloud
    // recording) is not read on, so it goes on from where it paused. A live stream is read on,
    // so that its connection lasts and a recording of it misses nothing; only the speaker gets
    // nothing of it meanwhile (CAudioPlay::FanOut). Nothing is held while a recording runs.
    bool holdsWhilePaused() const;
    // The size the answer announced (Content-Length), -1 for a live stream without one.
    qint64 knownLength() const;

    // Set and cleared on the engine thread under mWakeMutex; wakeReader() reads it under it.
    std::unique_ptr<Connection> mReadStream;
    std::mutex mWakeMutex;
    int mIdleLimitMs = kIdleLimitMs;
};
