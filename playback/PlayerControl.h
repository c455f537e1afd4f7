#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class PlayerBar;
class QWidget;
class cChannelPlayer;
class cOutputDevice;
class cSendung;
class cStreamPlayer;
class cWavOutput;

// The one controller between the player bar of the main view and the playback engine. It owns
// the current engine, knows what plays (a station, a stored or cloud recording, podcast
// episodes or a stream address) with its play list, turns the engine's status codes into the
// bar's texts, symbols and button states, carries out every click on a bar button, pauses a
// live station into the time-shift file and plays it from there, starts and stops instant
// recordings, and asks before a source change would cut a running recording.
//
// It touches no widget: the bar's state goes out, and the questions go, through the installed
// PlayerBar (playback/PlayerBar.h), which the shell binds to the main view; the shell forwards
// the bar's clicks to on_btn_pressed() or pressButton().
//
// The time-shift file lies in the user's cache folder (timeshiftFolder()), never among the
// recordings: it is a scratch file, bounded in size and free space, deleted when the time-shift
// ends, when the program ends and, as a crash's leftover, at the next start.
//
// Engines are reference-counted (cChannelPlayer); the controller holds one reference to the
// current engine. An engine whose thread has ended after its last release is deleted by
// KillChannelPlayer() in the GUI thread.
//
// Thread: GUI thread only; engines reach it through queued signals.
class PlayerControl : public QObject
{
    Q_OBJECT

public:
    // What is playing; decides the bar's elements and how play starts it.
    enum playtyp {
        Live = 0,
        Broadcast = 1,
        CloudRecording = 2,
        LocalFile = 3,
        PodcastEpisode = 4,
        StreamAddress = 5,
    };
    enum PlaybackState {
        Stopped = 0,
        Playing = 1,
        Paused = 2, // files: the engine paused; a live station: written to the time-shift file
        TimeshiftPlaying = 3,
        TimeshiftPaused = 4,
    };

    // The bar's buttons and labels by id.
    enum ButtonId {
        PlayButton = 1,
        StopButton = 2,
        RecordButton = 3,
        MuteButton = 145,
        LogoButton = 179,
        HelpButton = 180,
        MinimizeButton = 181,
        BrowseScreenButton = 182,
        CloseButton = 183,
        PauseButton = 184,
        BackButton = 185,
        ForwardButton = 186,
    };
    enum LabelId {
        StatusLabel = 0,
        NameLabel = 1,
        ElapsedLabel = 2,
        TotalLabel = 3,
        BitrateLabel = 4
    };

    // The time-shift file stops growing at this size ...
    static constexpr qint64 kTimeshiftMaxBytes = qint64(1) << 30;
    // ... or before its file system has less than this free.
    static constexpr qint64 kTimeshiftKeepFreeBytes = qint64(256) << 20;
    // The buffering text is refreshed this often while buffering.
    static constexpr int kBufferTimerMs = 100;
    // The volume slider's position when none is stored: the source's own level.
    static constexpr int kDefaultVolume = 70;
    // The speaker's gain for a slider position: linear up to unity at the default position,
    // then up to 2.0 at 100 (the speaker limits the peaks of what that makes too loud).
    static float gainForVolume(int volume);
    // Question popups close by themselves after this many seconds when left unanswered.
    static constexpr int kPopupSeconds = 3;

    // Made on the first call, which hands over the speaker (later calls may pass null); the
    // first engine is made then too. The window's start makes it with the window's speaker; the
    // application object ends it (delete_instance()). Stays reached this way: the bar, the lists
    // and the detail pages play through it from many places.
    static PlayerControl *instance(cWavOutput *speaker = nullptr);
    // The controller when it exists, else null (never creates it).
    static PlayerControl *existing();
    // Tests and the end of a run: stops what plays, ends a time-shift and deletes the controller.
    static void delete_instance();
    // Deletes an engine whose thread has ended and whose last reference is gone. Engines hand
    // themselves over queued to the GUI thread; no controller needs to exist for it.
    static void KillChannelPlayer(cChannelPlayer *player);

    // The folder of the time-shift files: $XDG_CACHE_HOME (or ~/.cache) + "/velmora GmbH/" +
    // the player name + "/", created when missing.
    static QString timeshiftFolder();
    // Deletes every "playfile_*.mp3" in the time-shift folder; the number deleted.
    static int removeTimeshiftFiles();

    cWavOutput *speaker() const { return m_speaker; }
    void setSpeaker(cWavOutput *speaker) { m_speaker = speaker; }

    // --- sources --------------------------------------------------------------------------
    void playChannel(int id);
    void playSendung(int id, const QStringList *files, const QStringList *titles, int startIndex);
    void playCloudSendung(
        int id, const QStringList *files, const QStringList *titles, int startIndex);
    void _playSendung(
        cSendung *item, const QStringList *files, const QStringList *titles, int startIndex);
    void playPodcast(int podcastId, int index);
    void playURL(const QString &url, const QString &title);

    // --- state -----------------------------------------------------------------------------
    int getStatus() const { return m_status; }
    int getPlayTyp() const { return m_playTyp; }
    void setStatus(int status);
    void setPlayTyp(playtyp type);
    int channelId() const { return m_channelId; }
    int sendungId() const { return m_sendungId; }
    int podcastId() const { return m_podcastId; }
    int playIndex() const { return m_playIndex; }
    QStringList playlist() const { return m_playlist ? *m_playlist : QStringList(); }
    bool hasPlaylist() const { return bool(m_playlist); }
    QString title() const { return m_title; }
    cChannelPlayer *channelPlayer() const;
    cChannelPlayer *timeshiftPlayer() const;
    QString timeshiftFile() const { return m_timeshiftFile; }

    // --- recording -------------------------------------------------------------------------
    void stopRecording(int broadcastId);
    bool checkContinueRecording();

    // --- engines ---------------------------------------------------------------------------
    cChannelPlayer *replaceChannelPlayer();
    void setChannelPlayer(cChannelPlayer *engine);

    // --- seams for tests -------------------------------------------------------------------
    // The bound of the time-shift file (0: that side unbounded).
    void setTimeshiftBound(qint64 maxBytes, qint64 keepFreeBytes)
    {
        m_timeshiftMaxBytes = maxBytes;
        m_timeshiftKeepFree = keepFreeBytes;
    }
    // Opens a link or local page; the desktop's handler by default.
    void setUrlOpener(std::function<void(const QUrl &)> open) { m_openUrl = std::move(open); }
    // Asks for recording files (parent, caption, folder, filter), in place of the installed
    // PlayerBar's chooser; the parent given is null.
    using FileChooser = std::function<QStringList(
        QWidget *parent, const QString &caption, const QString &folder, const QString &filter)>;
    void setFileChooser(FileChooser choose) { m_chooseFiles = std::move(choose); }

public Q_SLOTS:
    void init();
    // A click on the bar's button `id` (PlayerControl::ButtonId, or a skin button of its own).
    void pressButton(int id);
    void OnPlayButton();
    void OnStopButton();
    // A click of the button that sent it: its id is read from the sender's "buttonId" property.
    void on_btn_pressed();
    void OnStatus(int status);
    void OnTimeChanged(int akt_time, int max_time);
    void OnTimeChangedQueued(int akt_time, int max_time);
    void OnBitrateChanged(int bitrate);
    void OnTitleChanged(QString title);
    void OnVolumeChanged(int volume);
    void OnTimebarChange(int new_time);
    void OnBufferTimer();
    void onChannelPlayerInitDone();
    void OnGlobalPlayerDestroyed();
    void KillSender();

private:
    explicit PlayerControl(cWavOutput *speaker);
    ~PlayerControl() override;

    static PlayerBar *bar();
    void select(int id);
    void deselect(int id);
    void keepOnlySelection(int id);
    // The record button shows recording exactly while a recording of the user's runs: on the
    // current engine, or on the time-shift engine of a pause (never the time-shift file).
    void showRecordingState();
    // The stream player that writes the user's recording, else null.
    cStreamPlayer *userRecording() const;
    void setButtonState(int id, int state);
    void setLabel(int id, const QString &text);
    void setAnim(int labelId);
    void removeAnim(int labelId);
    void disableTimebar();
    void disconnectTimebar();

    void onPause();
    void startTimeshift();
    void playTimeshiftFile();
    void resumeTimeshift();
    void endTimeshift();
    // Detaches and deletes the time-shift writer that was put beside a running recording.
    void dropTimeshiftWriter();
    // Common start of every source: false when the running recording's question refused.
    bool stopAndReplace();
    // A fresh engine for the play, back and forward buttons.
    void restart();
    // The engine made by replaceChannelPlayer or the time-shift: made, connected and current.
    cChannelPlayer *makeEngine();
    void attachSpeaker(cChannelPlayer *engine);
    void detachSpeaker(cChannelPlayer *engine);
    void advancePlaylist(bool alsoStop);
    // The common body of playSendung and playCloudSendung: nothing when the item is not found.
    void playItem(cSendung *item, int id, const QStringList *files, const QStringList *titles,
        int startIndex);
    void setPlaylist(const QStringList *files, const QStringList *titles);
    void dropLists();
    void enableBackForward();
    void playSendungEntry();
    void playPodcastEntry();
    QString errorText(int status) const;
    int askQuestion(const QString &title, const QString &text, int yesValue, const QString &yes,
        int noValue, const QString &no);
    void quickNotice(const QString &title, const QString &text);

    int m_pendingTime = -1;
    QPointer<cChannelPlayer> m_channelPlayer;
    QPointer<cChannelPlayer> m_timeshiftPlayer;
    QString m_title;
    QTimer m_bufferTimer;
    int m_status = Stopped;
    int m_playTyp = Live;
    // Set by the first setPlayTyp(): the deferred start state (init()) then changes nothing.
    bool m_playTypChosen = false;
    QString m_timeshiftFile;
    // The time-shift writer beside a recording of the paused engine (that recording keeps its
    // own writer); null when the time-shift file is the engine's recording writer.
    cOutputDevice *m_timeshiftWriter = nullptr;
    int m_channelId = 0;
    int m_sendungId = 0;
    int m_podcastId = 0;
    std::unique_ptr<QStringList> m_playlist;
    std::unique_ptr<QStringList> m_titles;
    int m_playIndex = 0;
    QMutex mutex_PlayerControl;
    QMutex m_endMutex;

    cWavOutput *m_speaker = nullptr;
    qint64 m_timeshiftMaxBytes = kTimeshiftMaxBytes;
    qint64 m_timeshiftKeepFree = kTimeshiftKeepFreeBytes;
    std::function<void(const QUrl &)> m_openUrl;
    FileChooser m_chooseFiles;
};
