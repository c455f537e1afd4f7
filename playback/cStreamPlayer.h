#pragma once

#include "playback/AudioEngineOwner.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>

class CAudioPlay;
class StreamPlayerOwner;
class cInternet;
class cOutputDevice;

// Turns an address into playing audio: opens it as a stream, and when that fails fetches it as a
// playlist (ASX, ASX reference, PLS, M3U) and plays its entries one after another. Translates
// the engine's status codes into the player's status codes, moves to the next entry when a
// source ends, passes on time and bit rate, and attaches and detaches a recording device.
//
// This base holds the address, playlist, status and recording logic and plays nothing itself
// (PlayStream() fails); cStreamPlayerMac binds it to the audio engine.
//
// Status codes emitted: 0 started (a stream opened with audio of a format that plays), 1 stream
// running, 2 ended, 3 play error, 4 source error (also: no usable answer, or a format the
// program does not play), 6 connecting, 7 recording started, 8 recording stopped.
//
// Threads: lives in its channel player's thread, which runs PlayUrl, the playlist steps, the
// stop, pause and resume slots and every open phase. OnPlayerStateChange, OnTimeChange and
// SetBitrate come from the engine's threads and only emit signals or touch atomics.
// StartRecording/StopRecording may come from any thread (under m_recordingMutex);
// SetOutputDevice/RemoveOutputDevice and RequestAbort from any thread; the format figures and
// the current address are read by other threads through their locked accessors.
class cStreamPlayer : public QObject, public AudioEngineOwner
{
    Q_OBJECT

public:
    // The largest playlist that is fetched; a longer answer is no playlist.
    static constexpr qint64 kPlaylistLimit = 200000;
    // Opens per new start, counting playlist entries tried through PlayUrl.
    static constexpr int kMaxAttempts = 3;

    explicit cStreamPlayer(QObject *parent = nullptr);
    ~cStreamPlayer() override;

    // Plays an address, following it as a playlist when it does not open as a stream. Returns
    // false only when the attempts of this start are used up; the outcome of a playlist fetch
    // arrives later as a status.
    bool PlayUrl(const QString &url, bool newStart);
    // Opens an address directly as an audio stream.
    virtual bool PlayStream(const QString &url);
    // Plays a local file; the local-stream variant is for a file that is still being written.
    virtual bool PlayLocal(const QString &path, bool newStart);
    virtual bool PlayLocalStream(const QString &path, bool newStart);
    virtual void SeekTo(int position);

    // Why the last PlayStream() failed: the answer may be a playlist (or nothing was asked
    // at all), nothing usable came back (no connection, an error status, silence), or the
    // stream is of a format the program does not play.
    enum OpenFailure { FailedNotAudio = 0, FailedNoAnswer, FailedUnplayable };

    // The last failure of this start came from streams of a format the program does not play:
    // trying them again is of no use.
    bool lastFailureUnplayable() const { return m_unplayable; }

    // Replaces the playlist with the entries of `text`; relative entries are resolved against
    // `base`, the address the playlist came from.
    void ParsePlaylist(const QString &text, const QUrl &base = QUrl());

    void SetOutputDevice(cOutputDevice *device);
    void RemoveOutputDevice(cOutputDevice *device);
    // Attaches a recording device, which belongs to the player from then on; reports 7.
    void StartRecording(cOutputDevice *device);
    // Detaches and deletes the recording device and reports 8; nothing without one.
    void StopRecording();

    // 0 without an engine, -1 while inactive, else 0; a player that knows how full its buffer
    // is reports that in percent.
    virtual int getBufferProgress() const;
    bool isBroadcast() const { return false; }

    // Ends an engine open phase in progress soon; any thread. The stop itself still follows.
    void RequestAbort();

    // --- called by the engine (AudioEngineOwner) ---
    void OnPlayerStateChange(int unused) override;
    void OnTimeChange(int playtime, int maxtime) override;
    void SetBitrate(int kbits) override;
    bool IsRecording() const override { return m_recording; }
    cOutputDevice *RecordingDevice() const override;
    bool StopRequested() const override { return ownerStopping(); }

    // What the player does with one engine status code (6 connecting, 8 reading, 9 undecodable,
    // 0 and 1 the source ended).
    void HandleEngineStatus(int code);

    // --- what plays, for the player bar and the stream scanner; any thread ---
    QString currentUrl() const;
    void setCurrentUrl(const QString &url);
    // "MP3" or "AAC" (with " PL" once marked as reached through a playlist); empty before a
    // source opened.
    QString formatText() const;
    void setFormatText(const QString &text);
    void appendToFormatText(const QString &text);
    int bitrate() const { return m_bitrate; }
    int averageBitrate() const;
    int channelCount() const;
    int sampleRate() const;

    // The engine of this player; null in the base.
    virtual CAudioPlay *engineCore() const { return nullptr; }

    // --- state, as the channel player and the stream scanner read it ---
    QStringList m_playlist;
    cInternet *m_playlistRequest = nullptr;
    std::atomic<bool> m_recording {false};
    int m_playlistIndex = 0;
    // The playlist entry a playlist starts with (the stream scanner retests later entries).
    std::atomic<int> m_playlistStartIndex {0};
    int m_attempts = 0;
    std::atomic<int> m_bitrate {0};
    // The last played and total seconds passed on, packed; the impossible start value lets
    // the first report through.
    std::atomic<quint64> m_lastTimes {~quint64(0)};
    int m_connectionCount = 0;
    QMutex m_recordingMutex;
    std::atomic<bool> m_active {false};
    StreamPlayerOwner *m_owner = nullptr;
    cOutputDevice *m_recordingDevice = nullptr;

public Q_SLOTS:
    void ReceivedData();
    void Start_NextEntry();
    void PlayPlaylist();
    virtual void StopPlaying();
    virtual void PausePlaying();
    virtual void ResumePlaying();

Q_SIGNALS:
    void TimeChanged(int playtime, int maxtime);
    void Buffering(int percent);
    void StatusChanged(int status);
    void NextPlaylistItem();
    void NewPlaylist();
    void BitrateChanged(int kbits);
    void TitleChanged(QString title);

protected:
    void InitPlayer();
    // Fetches `url` as a playlist (its answer arrives in ReceivedData()).
    void fetchPlaylist(const QString &url);
    bool ownerStopping() const;
    // A new source opens: its bit rate and figures are not known yet.
    void forgetSourceFigures();
    // Takes the figures of the source the engine just opened.
    void takeSourceFigures(
        uint32_t formatId, double sampleRate, uint32_t channels, int averageKbits);
    // The attached recording device is detached from the engine, deleted and forgotten, under
    // the recording lock; true when there was one.
    bool dropRecordingDevice();

    // A playlist download of the current start is running; its answer is wanted.
    bool m_playlistPending = false;
    // Set by PlayStream() when it fails; see OpenFailure.
    OpenFailure m_openFailure = FailedNotAudio;
    bool m_unplayable = false;

private:
    mutable QMutex m_figuresMutex;
    QString m_currentUrl;
    QString m_formatText;
    int m_abr = 0;
    int m_nc = 0;
    int m_sr = 0;
};
