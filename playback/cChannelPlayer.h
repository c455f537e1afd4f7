#pragma once

#include "playback/StreamPlayerOwner.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class StreamSet;
class cChannel;
class cOutputDevice;
class cSendung;
class cStream;
class cStreamPlayer;

// One playback engine: a thread with an event loop of its own that plays one source (a station
// of the catalogue or an own station, a stream address, a local file, or the growing time-shift
// file) through a stream player, relays the stream player's reports to its holders as status
// codes, switches to the station's next stream or reconnects when a stream fails or buffers too
// often, records what it plays into an output device, and writes the listening and recording
// statistics rows.
//
// Engines are reference-counted: the player control holds the one that plays, the recording
// registry of Database holds one reference per running recording. After the last release the
// engine stops, lets a running recording finish, ends its thread and is deleted in the GUI thread.
//
// Status codes it adds to the stream player's: 6 when a station is given, 10 the first playing
// time above 0 of a stream, 11 for each failure of a streak that is tried again (after a pause;
// outside a recording on the station's next stream). A failure streak ends when audio arrives
// (0); 3 or 4 come only when the engine gives up (a format the program does not play).
//
// Thread: created and started by its holder (the GUI thread), then it lives in its own thread,
// where its slots, timers, the stream player, the statistics statements and the reconnects run.
// Play requests, stop, pause, resume, seeks, device changes and AddRef()/Release() may come from
// any thread. The reference count is the only member under a lock (m_refMutex); the stream
// player pointer is guarded by m_streamPlayerMutex for callers from other threads; the stream
// lists it took from the channels it was asked to play by m_streamSetMutex; the flags that
// cross threads are atomic; the other members are written by a play request before it queues
// its start, which orders them for the engine thread. Deletion happens in the GUI thread after
// the thread finished.
class cChannelPlayer : public QThread, public StreamPlayerOwner
{
    Q_OBJECT

public:
    // What is played (m_sourceKind).
    enum SourceKind {
        SourceChannel = 0,
        SourceUrl = 1,
        SourceLocalFile = 2,
        SourceLocalStream = 3
    };

    // A failed local start is tried once more after this wait (a growing file may need time).
    static constexpr int kLocalStreamRetryMs = 5000;
    static constexpr int kLocalFileRetryMs = 1000;
    // Three buffering reports with at most this gap between the last two switch the stream.
    static constexpr qint64 kBufferingWindowMs = 9999;
    // Shorter listening or recording periods leave no statistics row.
    static constexpr qint64 kMinPeriodMs = 1000;
    // A listening period at least this long may start the upload of the statistics ...
    static constexpr qint64 kUploadPeriodMs = 11000;
    // ... once this many listening rows wait.
    static constexpr int kUploadRowCount = 3;
    // The longest pause between two attempts of a recording to get its stream back.
    static constexpr int kRecordingRetryCapMs = 4000;

    // The creating holder owns the first reference.
    explicit cChannelPlayer(bool selfDestruct = false);
    ~cChannelPlayer() override;

    // Moves the engine into its own thread and starts that thread with the caller's priority.
    void init();
    void setSelfDestruct(bool selfDestruct) { m_selfDestruct = selfDestruct; }

    // --- play requests (the holder's thread; PlayChannel(nullptr) also the engine thread) ---
    // A station: its streams best first; nullptr moves on to the next stream (a reconnect).
    // The engine keeps the station's stream list as it was at the request: reconnects stay on
    // it even when the station builds its streams anew meanwhile (an edited own station), and
    // every list it played from lives as long as the engine, so the stream it plays never goes
    // away under it.
    void PlayChannel(cChannel *channel);
    // `keepTrying`: a live stream address the user plays; when it fails or ends it is tried
    // again after growing pauses, as a station is, until stopped. Without it (a file or an
    // episode on a server) the end or failure is reported as it comes.
    void PlayUrl(const QString &url, bool keepTrying = false);
    // The stream scanner's PlayUrl: no log line, the current stream left as it is.
    void TestUrl(const QString &url);
    void PlayLocalFile(const QString &path);
    void PlayLocalStream(const QString &path);

    // --- control (any thread) ---
    // Final: the stream player stops and later play requests start nothing.
    void stop_playing();
    void pause_playing();
    void resume_playing();
    void SeekTo(int position);
    void RemoveOutputDevice(cOutputDevice *device);
    // Marks the format text of what plays as reached through a playlist (" PL").
    void SetCodecPlaylist();

    // --- recording ---
    // Attaches a recording device to the stream player (which then owns it); nothing without a
    // stream player.
    void StartRecording(cOutputDevice *device);
    // Records what plays for `broadcast`, a broadcast object the engine takes over and deletes.
    void StartRecordingWithDB(cSendung *broadcast);

    // --- references ---
    // The new count.
    int AddRef();
    // The new count. The last release (count 1) stops the engine and has it end and be deleted;
    // a release beyond the last only leaves a negative count.
    int Release();

    bool stopRequested() const override { return m_stopRequested.load(); }
    // The stream player, made by the engine thread once it runs; null before and after. Holders
    // use it to attach output devices.
    cStreamPlayer *streamPlayer() const;

    // The pause before retry `attempt` (1, 2, …) of a failure streak: 1, 2, 4, 8, 16 s, then
    // 30 s for every further one; while recording at most 4 s, so that a recording loses
    // little more than the outage itself.
    static int retryPauseMs(int attempt, bool recording = false);
    // Replaces the pauses (tests shorten them); null brings the default back. Any thread;
    // every engine reads them at each failure.
    static void setRetryPauses(std::function<int(int attempt)> pauses);
    // The stream failed and has not come back yet: the engine waits for its next attempt,
    // makes it, or gave up. A recording that stops now lacks the rest of its airing.
    bool streamLost() const { return m_streamLost.load(); }

    // Milliseconds of a steady clock; the statistics and buffering clocks read it (tests hand in
    // one of their own before init()).
    void setClock(std::function<qint64()> nowMs);

    // --- state; the holders and the stream scanner read and set some of it ---
    std::atomic<int> m_refCount {1};
    std::atomic<int> m_sourceKind {SourceChannel};
    qint64 m_connectClock = -1; // start of a clock in ms of nowMs(), -1 while not started
    qint64 m_listenClock = -1;
    std::atomic<qint64> m_recordingClock {-1};
    int m_durationConnect = 0;
    // The running connection clock was read: the next attempt starts a new connection.
    bool m_connectMeasured = false;
    int m_bufferingCount = 0;
    qint64 m_bufferingClock = -1;
    QMutex m_refMutex;
    cStreamPlayer *m_streamPlayer = nullptr;
    cChannel *m_channel = nullptr;
    int m_akt_stream_count = 0;
    bool m_listening = false;
    // A recording runs on the engine: the end waits for it.
    std::atomic<bool> m_recordingTimed {false};
    std::atomic<int> m_reconnectCount {0};
    cStream *m_stream = nullptr;
    QString m_url;
    std::atomic<bool> m_stopRequested {false};
    std::atomic<bool> m_selfDestruct {false};
    std::atomic<bool> m_playRequested {false};
    int m_lastTime = 0;
    // The broadcast of the recording the engine makes; none when it makes none. Set by the GUI
    // thread, taken (set to none) by the engine thread when the recording stops, read by the GUI
    // thread while the user deletes that recording: a reader loads it once.
    std::atomic<cSendung *> m_sendung {nullptr};

public Q_SLOTS:
    void Resignal(int code);
    void ResignalTime(int time, int total);
    void m_slot_start_Playing();
    void ResignalBitrate(int kbits);
    void ResignalTitle(QString title);
    // Release() on the engine's own thread (holders reach it with a 0 ms single shot).
    void slotDelete();
    void slotApplicationTerminates();
    // Ends the event loop once no recording runs any more.
    void KillAfterRecordingDone();

Q_SIGNALS:
    void StatusChanged(int status);
    void TimeChanged(int time, int total);
    // The engine must stop what it plays (carried out in the engine thread).
    void Stop_Playing();
    void m_sig_start_Playing();
    void BitrateChanged(int kbits);
    void TitleChanged(QString title);
    // The engine has built its stream player; play requests may be made.
    void InitDone();

protected:
    void run() override;
    // The stream player the engine thread plays through.
    virtual cStreamPlayer *createStreamPlayer();

private:
    void makeStreamPlayer(bool withApplicationEnd);
    void WriteUseTimeData();
    void WriteRecordingUseData();
    void stopRecordingOnStreamPlayer();
    // A station or stream address that failed or ended (2, 3, 4, with nothing left to try
    // in the stream player): reports 11 and tries again after the streak's next pause, or
    // gives up (a format the program does not play) and reports the code.
    void retryAfterFailure(int code);
    // The pause of a retry is over: the next stream of the station (the same one while
    // recording), or the address once more.
    void retryNow(int generation);
    // Whether stream number `count` (1-based, m_akt_stream_count) may be tried in this streak.
    bool streamPlayable(int count, int streamCount) const;
    void requestAbort();
    // Files, present or still growing, get a fresh count of retries.
    void playLocalSource(SourceKind kind, const QString &path, const QString &name);
    // Hands `source` to the engine thread, which opens it.
    void requestStart(const QString &source);
    // The stream player as the calling thread may use it: the engine thread owns the pointer,
    // other threads get it under m_streamPlayerMutex.
    cStreamPlayer *playerOnEngineThread() const;
    qint64 nowMs() const;
    qint64 elapsedSince(qint64 start) const;
    // The thread has ended, or the last reference is gone: the second of the two hands the
    // engine to the GUI thread for deletion.
    void voteForDisposal();

    // Takes `set` as the list reconnects switch through and keeps it until the engine ends.
    void keepStreamSet(std::shared_ptr<const StreamSet> set);
    std::shared_ptr<const StreamSet> currentStreamSet() const;

    mutable QMutex m_streamPlayerMutex;
    mutable QMutex m_streamSetMutex;
    // The list of the station asked for last; null without one or when it had no streams.
    std::shared_ptr<const StreamSet> m_streamSet;
    // Every list m_stream may have come from (without repeats).
    QList<std::shared_ptr<const StreamSet>> m_keptStreamSets;
    std::function<qint64()> m_clock;
    std::atomic<int> m_disposalVotes {0};
    // Retries: whether this source gets them, the number of the current play request (a new
    // request makes a pending retry void), the request a retry waits for (-1: none), and the
    // stream numbers of this streak whose format the program does not play.
    std::atomic<bool> m_keepTrying {false};
    std::atomic<int> m_requestGeneration {0};
    int m_pendingRetry = -1;
    QList<int> m_unplayableStreams;
    std::atomic<bool> m_streamLost {false};
    std::atomic<bool> m_started {false};
};
