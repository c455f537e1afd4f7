#pragma once

#include "recording/cRecordingSettings.h"
#include "store/GuideItem.h"

#include <QDateTime>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>

class cChannel;
struct CloudRecordingRow;
class cChannelPlayer;
class cFileInCloud;
class cOutputDevice;
class MAC_FileWrite;

// The one record for a programme-guide broadcast, a local recording (planned, running or
// finished) and a cloud recording. It mirrors a row of pdb_sendungen, pdb_cloud_recordings or
// pdb_websearch_sendungen column by column (members named after their column) and carries the
// run-time state of a recording (members with the prefix m_). The three tables number their
// rows separately: an id means something only together with the kind of record.
//
// Records that live for the run belong to Database's caches; readers, dialogs and the repeat
// planner make short-lived ones of their own.
//
// Thread: every cached record belongs to the GUI thread, where all recording state is touched.
// The maintenance thread loads and saves records of its own on its own connection; a record's
// statements always run on the calling thread's connection. No locks.
class cSendung : public QObject, public GuideColumns
{
    Q_OBJECT

public:
    enum Status {
        GuideEntry = 0,
        Planned = 1,
        Recorded = 2,
        RecordingNow = 3,
        CloudPlanned = 4,
        CloudRecording = 5,
        CloudFinished = 6,
        CloudCapped = 7,
        CloudCancelled = 8,
        CloudNoStream = 9,
        CloudEnded10 = 10,
        CloudEnded11 = 11,
        CloudEnded12 = 12,
        CloudStorageLimit = 13,
        CloudOverlap = 14,
        CloudPlannedOverlap = 15,
        CloudPlannedCapped = 16,
    };
    // The kinds of repeating-recording rule (eintrag_typ of pdb_periodical_recording).
    enum Periodical { EveryAiring = 1, Series = 2, WishList = 3, ManualRepeat = 4 };
    enum RepeatMode { NoRepeat = 0, Weekly = 2, Monthly = 3 };
    // Where LoadData reads from.
    enum LoadMode {
        ModeLocal = 0, // pdb_sendungen by id
        ModeFileName = 1, // pdb_sendungen, the row owning a recording file
        ModeCloud = 2, // pdb_cloud_recordings by id
        ModeWebsearch = 3, // pdb_websearch_sendungen by id
    };

    // Role of the list model's rows that holds the ids grouped under a row.
    static constexpr int GroupedIdsRole = 32;

    cSendung();
    // An item whose options start as `defaults` (the defaults row read once by the caller), so
    // that a guide answer of many items costs no statement per item.
    explicit cSendung(const cRecordingSettings *defaults);
    ~cSendung() override;

    int id = 0;
    int m_groupId = 0;
    QStringList m_playlist;
    QStringList m_playlistTitles;
    bool m_playlistLoaded = false;
    int m_collision = -1;
    bool m_isCloud = false;
    bool m_cloudDownloading = false;
    bool m_websearchCopy = false;
    // The row of this item shows its episodes in its result list; for the run, never stored.
    bool listOpen = false;
    int schon_gehoert = 0;
    QString m_genreText;
    int geschuetzt = 0;
    int m_cloudPreSeconds = 0;
    int m_cloudPostSeconds = 0;
    QDateTime m_start;
    QDateTime m_stop;
    QDateTime m_recordingBegun;
    int m_failedStarts = 0;
    // Not owned: the engine's stream player owns the writer once it is attached and deletes it
    // when the recording stops, while a queued report of it may still be on its way here.
    QPointer<cOutputDevice> m_outputDevice;
    int m_partIndex = 0;
    cRecordingSettings m_settings;
    // Not owned: they belong to Database's caches.
    QList<cSendung *> m_folgen;
    QList<cFileInCloud *> m_cloudFiles;
    int m_cloudFilesPending = 0;

    bool Load(int id);
    bool Load(const QString &fileName);
    bool LoadFromCloud(int id);
    bool LoadWebsearch(int id);
    // False for a missing row or a failed query; the members then keep their values.
    bool LoadData(LoadMode mode, const QVariant &key);
    // Stores the record in pdb_sendungen: inserts when it has no id yet (or came from the web
    // search), else updates. With `notify` the recording views and lists are told, also when the
    // statement failed. Whether the statement succeeded.
    bool Save(bool notify);

    void LoadPlaylist();
    QStringList GetPlaylist();
    void AddToPlaylist(const QString &file);
    void SetPlaylist(const QStringList &files);

    QString GetTitel();
    QString GetThema() const;
    void SetGenreId(int genreId);
    QString GetGenreString();
    int GetMainGenre();
    QString GetBild();
    QString GetBildOrig() const { return bild; }
    QString GetDefaultBild();

    QList<cSendung *> GetFolgen(const QModelIndex &index);
    cSendung *GetFolge(const QModelIndex &index, int n);
    QString GetFolgenList();

    QList<int> GetWiederholungstage() const { return wiederholung_tage; }

    // --- repeat rules (recording/cSendungRepeat.cpp) -------------------------------------------
    // Makes a rule from this guide item: every airing (1) or, for a part of a series, every part
    // (2); the service is asked for its airings. The kind made.
    int SetRegelmaessigeSendung();
    // Ends the item's rule: its guide entries and planned items go (off the clock); recorded
    // and running ones keep their rows.
    void UnsetRegelmaessigeSendung();
    // Makes the rule (pdb_periodical_recording) anchored on broadcast `anchorId` (recording/
    // cSendungRules.cpp): kind 1 every airing, 2 a series, 4 a manual weekly or monthly repeat.
    // The anchor's own options become the rule's template and the anchor joins the rule's group.
    // A manual rule copies the anchor's station, name, times and repeat, and its next copies are
    // planned and armed; an anchor that has one already gets it brought up to date instead (its
    // planned future copies are planned anew). The rule id, 0 when no rule was stored.
    static int AddPeriodicalRecording(int anchorId, int kind, int sendungId, int anzahlTeil,
        const QString &stichwort, int genreId);
    // The next start of this weekly or monthly repeat after `from`, at the start's wall-clock
    // time of day; invalid when there is none. "Now" is ServiceClock::now().
    QDateTime GetNextDatum(const QDateTime &from);
    // The item's times as the detail page shows them: repeat days, then "hh:mm - hh:mm".
    QString GetSendezeit();

    // Gives the item the options of the rule it is linked to (recording/cSendungRepeat.cpp): the
    // template row (sendungen_id = minus the rule id) of the rule named by the item's first group
    // link is copied into the item's own row. Nothing changes without a link or a template.
    // False only when a statement failed.
    bool CopySettingsFromTemplate();
    // The same for the row `itemId`, without a record.
    static bool CopySettingsFromTemplate(int itemId);

    // Reloads the options and recomputes the planned start and stop, then re-times the clock.
    Q_INVOKABLE void RefreshSettings();

    // --- timed and instant recording (recording/cSendungRecording.cpp) -------------------------
    // Computes the planned start and stop and puts the start on the recording clock; nothing
    // when the stop has passed or an engine already records or connects for this broadcast.
    void StartTimer();
    // Takes the broadcast off the clock and releases its engine; `cancel` also unplans it.
    void AbortTimer(bool cancel);
    // The planned broadcast `id` whose row has just been deleted (its rule ended): off the
    // clock, its engine released if one connects for it, out of the cache. Nothing may be
    // recorded for it any more. Any thread; the work is done on the GUI thread.
    static void ForgetDeletedPlan(int id);
    // The clock's start: creates, registers and starts the recording engine. True when the
    // start entry is done with (also when an engine was registered already).
    bool StartRecording();
    // The writer for the current part; marks the broadcast as recording.
    MAC_FileWrite *PrepareAutoRecording(cChannel *channel);
    // An instant recording of what plays: names the broadcast and prepares its writer.
    MAC_FileWrite *PrepareRecording();
    // Wires a writer's reports to this broadcast: next part by file time or size (always, or
    // only when the options split), errors, part names asked for by the writer, and the paths
    // it really opened.
    void ConnectOutputDevice(cOutputDevice *device, bool splitAlways);
    // The recording has stopped: recorded with its real length when a file holds audio.
    void StoreStoppedRecording();
    // The recording ended before its time without a stop of its own (the program was killed, or
    // the stream never came back): it counts as recorded, with the seconds its files really hold
    // as its length, and the log says it is incomplete. Nothing when it has no id or was deleted.
    void MarkRecordingIncomplete();
    // Whether the broadcast's planned span (from its start less the pre-roll to its end plus
    // the post-roll, by its own options, else the defaults) runs now.
    bool airingStillRuns();
    // A recording that an earlier run left behind (status 3, no engine of this run) whose
    // broadcast still runs: the clock starts it again at once and it goes on in its next part
    // file; its stored length is then what all its files hold.
    void ResumeLeftBehind();
    // At start-up: every recording an earlier run left behind either goes on (its broadcast
    // still runs) or is stored as incomplete with what its files hold. GUI thread.
    static void SettleLeftBehindRecordings();
    bool GetRunterfahrenNachAufnahme();
    // Whether this planned or running recording overlaps another by a minute or more.
    bool hasCollision();

    // How the clock makes recording engines; tests hand in scripted ones. Null restores the
    // real engine.
    using EngineFactory = std::function<cChannelPlayer *()>;
    static void setEngineFactory(EngineFactory factory);

    // --- files, protection and deletion (recording/cSendungFiles.cpp) -------------------------
    // The descriptive title file names are made from (not yet in file-name form).
    QString GetFilenameSendung(cChannel *channel);
    // The base name below the recordings folder, perhaps with one subfolder, which is created.
    QString FileNameFromDBEntry(cChannel *channel);
    // The full path of part m_partIndex: a free, writable name, entered into the file list.
    QString CreateFileName(cChannel *channel);
    // Makes the subfolder `folder` of a recording inside `parent` (a recordings folder). False,
    // with a notice once a run, when a link or anything but a folder is in its place: the
    // recording then goes into `parent` itself.
    static bool ownSubfolder(const QString &parent, const QString &folder);
    // The repeat rule's kind this broadcast belongs to (cSendung::Periodical), 0 for none.
    int IsRegelmaessigeSendung();
    // Stores the opposite of `flag` as the protection; true when the row was updated.
    bool SchuetzeAufnahme(bool flag);
    // Deletes the recording's files and, once every file is gone, its rows. True when the rows
    // went. Any thread: the maintenance thread deletes for the disk quota.
    bool DeleteRecording();
    // The text of part `index`: "_00".."_09", then "_10", "_100".
    static QString partSuffix(int index);
    // Whether the file at `path` holds any audio (more than a WAV header).
    static bool holdsAudio(const QString &path);
    // The whole seconds of audio in the recording file at `path`: a WAV file by its sample
    // bytes (its header may still hold the sizes of its opening), a file of MP3 or AAC packets
    // by its frames. 0 for a missing or unreadable file.
    static int audioSeconds(const QString &path);

    // Set once the recording was deleted: a stop that arrives afterwards stores nothing.
    std::atomic<bool> m_deleted {false};
    // The recording goes on after an earlier run ended in its middle (ResumeLeftBehind).
    bool m_resumed = false;
    // The path planned for the current part, and whether the writer still has to open the part
    // asked for last (until then its figures are the old part's).
    QString m_partPath;
    bool m_partSwitchPending = false;
    // The writer has reported a file of the current part (a second one is an addition).
    bool m_partFileOpened = false;

    // The stored text of the repeat weekdays ("0,2,4") and back. Reading drops empty parts and
    // takes a part that is no number as 0.
    static QString wiederholungstageText(const QList<int> &days) { return daysText(days); }
    static QList<int> parseWiederholungstage(const QString &text) { return parseDays(text); }

    // --- cloud recordings (recording/cSendungCloud.cpp) ----------------------------------------
    // The state groups as the texts of SQL status lists: planned 5,4,16,15; finished 6..14.
    static QString listOfCloudPlannedStates();
    static QString listOfCloudReadyStates();
    // The record as the cloud writer stores it, and a list of them (null entries left out).
    CloudRecordingRow cloudRow() const;
    static QList<CloudRecordingRow> cloudRows(const QList<cSendung *> &records);
    bool isScheduledCloudRecording() const;
    bool isCloudReadyState() const;
    // Of a guide broadcast: the status of the cloud recording of the same airing, 0 for none.
    int getCloudRecordingStatus();
    // The local copy of this cloud recording (rel_cloud_lokale_sendung), 0 for none.
    int GetDownloadedSendung();
    bool HasAlreadyBeenDownloaded();
    QString getDownloadProgress() const;
    bool isDownloading() const { return m_cloudDownloading; }
    // The cloud options row: pre- and post-roll in whole minutes, or no row when both are 0.
    void saveCloudRecordingSettings();
    // Sends a change of this cloud recording (nothing for a local one); its result arrives at
    // OnCloudChangeReady.
    void changeRecording(const QString &start, const QString &end, const QString &periodic);

public Q_SLOTS:
    void OnStartRecordTimer();
    void DoRecording();
    // Stops the recording. `fromClock` marks the clock's planned stop, which alone may open the
    // shut-down countdown; a user's stop also takes the broadcast's stop entry off the clock.
    bool OnStopRecordTimer(bool fromClock = false);
    void WaitForReadyForRecording(int status);
    void OnReconnectDuringRecording();
    void OnFileSizeChanged();
    void OnOutputDeviceError(int code);
    // The writer is near its format's largest size: it gets the next part's name.
    void OnNewFileNameNeeded();
    // The writer opened `path`: the file row of the current part names it.
    void OnFileOpened(const QString &path);
    void ResetFolgen();
    void OnUpdateRecording();
    // Cloud orders, changes, removals and downloads, and their results.
    void DoCloudRecording();
    void OnPlannedInCloud();
    void OnCloudChangeReady();
    void OnCloudDeleteReady();
    void downloadFilesFromCloud();
    void downloadGroupFromCloud();
    void OnCloudDetailInfoReady();
    void OnFileDownloadReady();
    void OnCloudHashCleared();

private:
    // Save, where `unplannedEndsRule` lets a row saved as a guide entry end the rule anchored
    // on it (a user's cancel); a failed airing keeps the rule.
    bool saveRow(bool notify, bool unplannedEndsRule);
    // This airing could not be recorded (the station stayed unreachable, or no audio came): it
    // is no longer planned, while a rule anchored on it and the rule's other airings stay.
    void markAiringFailed();
    // The planned end (with its post-roll) has passed.
    bool airingOver() const;
    // Creates an engine for this broadcast, registered as its only holder, and plays the
    // station on it with its reports going to WaitForReadyForRecording.
    cChannelPlayer *startEngine();
    void playOnEngine(cChannelPlayer *engine);
    // Runs `call` on the attached writer under the stream player's recording lock, so the
    // writer cannot be deleted meanwhile; false when no writer of this broadcast is attached.
    bool withWriter(const std::function<void(cOutputDevice *)> &call);
    // Moves on to the next part file.
    void nextPart();
    // Rewrites the file list to `files` (the ones that are still there), keeping their numbers.
    void keepOnlyFiles(const QStringList &files);

    // The record that the cache holds for this record's id re-reads its options after an insert.
    void refreshCachedAfterInsert();
};
