#pragma once

#include "store/CredentialStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <mutex>

class cChannel;
class cPodcast;
class cSendung;
struct GuideItem;
class GuidePlanning;
struct CloudRecordingRow;
class cChannelPlayer;
struct cDefine;
struct cTopsenderEntry;
struct cRating;
struct skin_version;
class LiveObjects;
class EngineRegistry;
struct BroadcasterRow;
struct ChannelRow;
struct StreamRow;
struct PodcastRow;
struct EpisodeRow;

// The program's one store: the SQLite file "vl_db.db" in the user data folder, its schema and
// migration, the settings, the cloud account's figures and the vote guards. The caches of
// station, podcast and broadcast objects (LiveObjects, recording/) and the channel players of
// running recordings (EngineRegistry, playback/) belong to the floors above; each store object
// carries one of each, reached through the calls below, and destroys them with itself.
//
// Thread: lives in the GUI thread, which runs its statements on Qt's default connection (or, for
// an object made on a given file, on a connection named for that object). Any thread may call
// connection(), the settings operations, the cache and registry operations, the vote guards,
// GetCloudStatus, SetCloudStatus, RecordingChanged, EQSettingsChanged and AddPodcastUsage;
// another thread gets its own connection on the same file, opened on first use and removed when
// the thread ends. The locks below guard only memory and are never held across a statement.
// The three public times and the timer belong to the GUI thread.
class Database : public QObject
{
    Q_OBJECT

public:
    // The two settings kept in the desktop's credential store instead of sys_val.
    static const QString ProxyPasswordKey; // "CFG_Internet_auth_pw"
    static const QString CloudPasswordKey; // "CFG_Internet_cloud_pw"

    // The process-wide store on "vl_db.db" in the user data folder. The application object
    // makes it at its start, before anything asks (without one, in tests, the first call makes
    // it, which must come from the GUI thread). Stays reached this way: over a hundred files
    // call it.
    static Database *instance();

    // The process-wide store when it has been made, else null; never makes it.
    static Database *existingInstance();

    // Hands the store that instance() will create a credential store other than the desktop's
    // (tests). Must be called before the first instance(); the caller keeps ownership.
    static void setInstanceCredentialStore(CredentialStore *store);

    // A store on the given file, with connection names of its own, so that one process can open
    // several files (tests, tools). `credentials` may be null: the passwords are then kept for the
    // run only. The caller keeps ownership of `credentials`, which must outlive the object.
    explicit Database(
        const QString &fileName, CredentialStore *credentials = nullptr, QObject *parent = nullptr);
    ~Database() override;

    QString fileName() const { return m_fileName; }
    // Whether the store file opened; when not, every statement fails and reads come back empty.
    bool isOpen() const { return m_open; }

    // The end of the run's writing: the write-ahead log is folded back into the store file, so
    // that the file holds everything though the timer helper keeps reading it (SqlConnection::
    // foldLogBack). Called on the object's thread when nothing writes any more; the destructor
    // does it too. Statements still work afterwards.
    void foldLogBack();

    // The connection of the calling thread: the object's own one on its thread, otherwise the
    // thread's named connection, opened on first use and closed when the thread ends.
    QSqlDatabase connection();

    // --- settings ------------------------------------------------------------------------------
    // The value of `key`, stored plain or enciphered as `encrypted` says; "" when no row holds it.
    QString GetDBSettings(const QString &key, bool encrypted);
    // Stores `value`; false when the last statement failed or, for a password, when no credential
    // store accepted it (the value is then kept for this run only and never written to the file).
    // Passwords are stored from the GUI thread; from another thread they are kept for the run.
    // A password holds for the run at once; the credential store's answer may come later (a key
    // ring waiting for its unlock prompt): then this returns true and passwordStored() tells the
    // outcome. passwordStored() comes for every password write, answered at once or not.
    bool SetDBSettings(const QString &key, const QString &value, bool encrypted);
    // Flags are plain "1" and "0"; anything else reads false.
    bool GetDBSettingsBool(const QString &key);
    bool SetDBSettingsBool(const QString &key, bool value);

    // The two passwords are read from the credential store when the store opens, both at once and
    // without waiting: until a read has answered, the GUI thread reads what is known so far (an
    // older version's row, or nothing), and other threads wait for the answer.
    bool passwordPending(const QString &key) const;
    // The credential store could not give the stored password (locked, no answer), and none
    // was set since.
    bool passwordUnread(const QString &key) const;

    // --- entity caches --------------------------------------------------------------------------
    // Forwarders to this store's LiveObjects, defined with it in recording/LiveObjects.cpp: the
    // calls keep their names for their many callers, while the store itself stays below the
    // objects it hands out (it includes none of them).
    cChannel *GetChannel(int id);
    cPodcast *GetPodcast(int id);
    cSendung *GetSendung(int id, bool noCache = false);
    cSendung *GetWebsearchSendung(int id, bool noCache = false);
    cSendung *GetCloudSendung(int id, bool noCache = false);
    void RemoveRecordingFromHash(int id);

    // The cached podcast only; never loads.
    cPodcast *GetPodcastFromHash(int id);
    // The cached broadcast only; never loads.
    cSendung *GetSendungFromHash(int id);
    // Puts `s` into the cloud cache under `id`, replacing the entry.
    void AddToCloudHash(int id, cSendung *s);
    // Empties the cloud cache; the objects stay alive (views and downloads may hold them).
    void ClearCloudHash();

    // --- channel players of running recordings -------------------------------------------------
    // Forwarders to this store's EngineRegistry, defined with it in playback/EngineRegistry.cpp,
    // for the same reason as the caches'.
    void AddChannelPlayer(int id, cChannelPlayer *p);
    cChannelPlayer *GetChannelPlayer(int id);
    void RemoveChannelPlayer(int id);
    // The broadcast ids that have an engine registered: recordings running or connecting.
    QList<int> ChannelPlayerIds();

    // --- vote guards: true the first time an id is rated in this run ---------------------------
    bool SetChannelBewertet(int id);
    bool SetPodcastBewertet(int id);

    // --- announcements -------------------------------------------------------------------------
    void RecordingChanged(int id);
    void EQSettingsChanged();

    // --- cloud account -------------------------------------------------------------------------
    void GetCloudStatus(QString &quota, QString &used, QString &planned);
    void SetCloudStatus(const QString &quota, const QString &used, const QString &planned);

    // Appends one play of a podcast to the statistics queue.
    void AddPodcastUsage(int podcastId);

    // --- writers of the service's catalogue lists ---------------------------------------------
    // Each runs in one write transaction on the calling thread's connection and lets no events
    // run inside it. True only when every statement succeeded and the transaction committed; on
    // failure everything the call wrote is rolled back. A record the schema refuses by design is
    // logged and skipped without failing the call. None keeps or frees the caller's records,
    // except UpdateRating and the two rating writers, which delete them and empty the list.

    // Reference lists (store/DatabaseDefines.cpp): rows inserted or updated by id; the four
    // hierarchies also get the relation rows of every listed entry rebuilt from its `rel`.
    bool UpdateGenreList(QList<cDefine *> *list);
    bool UpdateSendungGenreList(QList<cDefine *> *list);
    bool UpdatePodGenreList(QList<cDefine *> *list);
    bool UpdateLaenderList(QList<cDefine *> *list);
    bool UpdateSprachenList(QList<cDefine *> *list);
    bool UpdateTypenList(QList<cDefine *> *list);
    bool UpdateFormateList(QList<cDefine *> *list);

    // Station chart and rating totals (store/DatabaseCharts.cpp).
    bool UpdateTopsender(QList<cTopsenderEntry *> *list);
    bool UpdateSenderRating(QList<cRating *> *list);
    bool UpdatePodcastRating(QList<cRating *> *list);
    // Runs `sql` (three positional values: sum, ct, id) once per record.
    bool UpdateRating(QList<cRating *> *list, const QString &sql);

    // Station catalogue (store/DatabaseStations.cpp): `deletedIds` is the service's text of
    // deleted ids joined by ",". Each emits updateProgress(phase, percent) every tenth record,
    // phase 0 broadcasters, 1 channels, 2 streams. Each runs in a transaction of its own; a whole
    // catalogue answer goes through CatalogueWrite instead, all three writers in one.
    bool UpdateSenderList(const QList<BroadcasterRow> &list, const QString &deletedIds);
    bool UpdateChannelList(const QList<ChannelRow> &list, const QString &deletedIds);
    bool UpdateStreamList(const QList<StreamRow> &list, const QString &deletedIds);

    // Programme guide (store/DatabaseGuide.cpp), on the calling thread's connection in one
    // transaction each, no events run inside; true only when every statement succeeded, else
    // everything is rolled back. UpdateSendung stores guide rows: a row with the same sendung_id
    // (not 0), datum and orig gets the guide's columns and keeps its state, file and options;
    // others are inserted. With a rule's `planning` (see GuidePlanning) each row not yet linked
    // to the rule is linked and planned, given options or ends the rule as the planning decides,
    // on the same transaction. The items' ids (and the status of planned ones) are filled in
    // after the commit. WishListPlansHits reads whether wish list `wishListId` plans its hits
    // (false for a missing one); false when the read failed. UpdateSendungWebsearch replaces the
    // stored search result and emits websearchChanged(). RemoveOldSendungen deletes guide
    // entries and planned rows that ended before `now` (local time), with their options and
    // links.
    bool UpdateSendung(QList<GuideItem> *list, GuidePlanning *planning = nullptr);
    bool WishListPlansHits(int wishListId, bool *plans);
    bool UpdateSendungWebsearch(QList<GuideItem> *list);
    bool RemoveOldSendungen(const QDateTime &now);
    // Podcast directory and episode list (store/DatabasePodcasts.cpp). The directory writer
    // stores each podcast (insert, else update keeping its subscription and rating columns), its
    // genre links, then deletes the listed ids. The episode writer marks the episodes of
    // unsubscribed podcasts heard, drops their episodes without a file before each insert and
    // skips an address stored already; afterwards it emits podcastEpisodesWritten() (on the
    // calling thread).
    bool UpdatePodcastList(const QList<PodcastRow> &list, const QString &deletedIds);
    bool UpdatePodcastFolgenList(const QList<EpisodeRow> &list);
    // --- the station catalogue as table texts (store/DatabaseDump.cpp) -----------------------
    // One table of the catalogue dump and its table text (see TableText).
    struct TableDump {
        QString table;
        QByteArray text;
    };
    // Writes the table text of `table`, `columns` being the rest of its creation line, to
    // "<user data folder><table>.sql" through a temporary file, so an existing file is replaced
    // only by a whole one. False (logged) when the rows cannot be read or the file written.
    bool ExportTable(const QString &table, const QString &columns);
    // Replaces every row of `table` by the rows of `text`. The text is read whole first and
    // refused (nothing changed, logged) unless it is a complete table text of that table; its
    // statements are never run: the values are bound to one prepared insertion. The caller keeps
    // the bytes.
    bool ImportTable(const QString &table, const QByteArray *text);
    // Replaces several tables at once: every text is read and checked first, then one write
    // transaction empties and fills them all and, with `setDumpTime`, stores DB_Time from the new
    // channels (UpdateDBDump). Any refused text or failed statement leaves every table and
    // DB_Time as they were.
    bool ImportTables(const QList<TableDump> &tables, bool setDumpTime);
    // Stores in DB_Time (enciphered) the newest 14-character change time of rdb_channels, or the
    // empty text when no channel has one.
    bool UpdateDBDump();

    // Cloud recordings mirrored from the service (store/DatabaseCloud.cpp), each in one write
    // transaction, rolled back on any failure (false then). Only the four cloud tables and the
    // cloud file lists change: a downloaded local copy (its pdb_sendungen row, file rows, link
    // in rel_cloud_lokale_sendung and its files) is never touched. UpdateCloudRecordings stores
    // the rows (insert, else update by id; the pre- and post-roll row; the group rows; the
    // file list when the row carries one) and, with `removeMissing`, first deletes the rows
    // of the state group (`planned`, else finished) that the list no longer holds. The two list
    // writers do that with removal and then empty the cloud cache (cloudHashCleared()).
    bool UpdateCloudRecordings(
        const QList<CloudRecordingRow> &list, bool planned, bool removeMissing);
    bool UpdateScheduledCloudRecordings(const QList<CloudRecordingRow> &list);
    bool UpdateReadyCloudRecordings(const QList<CloudRecordingRow> &list);
    // Empties the four cloud tables and nulls both list stamps; the lists are refreshed at once
    // without opening the cloud login (cloudPromptAllowed is false meanwhile).
    void ResetAllCloudRecordings();

    // Replaces the version_info row of the module `v` names (store/DatabaseVersion.cpp).
    bool setVersionInfo(const skin_version *v, int status, const QString &downloadUrl,
        const QString &infoUrl, const QString &infoSize);

    // --- small reads and writes asked for by the window and its dialogs ----------------------
    // Each runs on the calling thread's connection with its values bound. Reads answer "none"
    // (0, empty, false) when the row is missing or the statement failed; the ones that also
    // tell a failure apart give its text in `error`.

    // A row of a list box: its shown name and its id as the row holds it.
    struct NamedRow {
        QString name;
        QString id;
    };
    // The three genre lists (store/DatabaseGenres.cpp).
    enum class GenreList { Stations, Broadcasts, Podcasts };
    // The names of the genres of `list` that have no sub-genres, by name; false on a failure.
    bool GenreNamesWithoutSubGenres(GenreList list, QStringList *names, QString *error);
    // The id of the genre named `name` in `list`, 0 when none.
    int GenreIdByName(GenreList list, const QString &name);
    // The name of the genre `id` of `list`, null when none.
    QString GenreNameById(GenreList list, int id);
    // The id of the stream format named `name`, 0 when none.
    int StreamFormatIdByName(const QString &name);
    // The broadcast genres that are no sub-genre, and the sub-genres of `mainId`, both in the
    // lists' own order; false on a failure.
    bool BroadcastMainGenres(QList<NamedRow> *rows, QString *error);
    bool BroadcastSubGenres(int mainId, QList<NamedRow> *rows, QString *error);
    // Links the podcast to the podcast genre named `genreName` (none when no genre has that name)
    // in place of its genre links, in one write transaction; false (nothing changed) on a failure.
    bool SetPodcastGenre(int podcastId, const QString &genreName);

    // The user's own categories and the one each item may be filed into
    // (store/DatabaseCategories.cpp).
    enum class CategoryItem { Station, Broadcast, Podcast };
    // The category of the item, -1 when it has none.
    int UserCategoryOf(CategoryItem kind, int itemId);
    // Every category in stored order; false on a failure.
    bool UserCategories(QList<NamedRow> *rows, QString *error);
    bool HasUserCategoryLink(CategoryItem kind, int itemId, int categoryId);
    // Replaces the item's links by one to `categoryId` (none when 0), in one write transaction; a
    // non-empty `newName` is looked up first, else stored as a new category, and its id is the one
    // linked. The linked id goes to `linkedId`. False (nothing changed) on a failure.
    bool SetUserCategory(
        CategoryItem kind, int itemId, int categoryId, const QString &newName, int *linkedId);

    // Repeat rules, wish lists and the broadcasts' states (store/DatabaseRules.cpp).
    // The rule a broadcast of a series belongs to, 0 when none.
    int RepeatRuleOf(int broadcastId);
    // The broadcasts of rule `ruleId` that have `status`.
    QList<int> RuleMembersWithStatus(int ruleId, int status);
    // Whether a rule of the kind `kind` (cSendung::Periodical) exists.
    bool HasRepeatRuleOfKind(int kind);
    enum class WishListWrite { Stored, Duplicate, Failed };
    // Stores a wish list (kind 3) of `keyword` (empty text for a null one) and `genreId` unless
    // one of the same keyword and genre exists, in one write transaction; the new row's id goes
    // to `newId` when stored.
    WishListWrite AddWishList(const QString &keyword, int genreId, int *newId);
    // Deletes the wish list and its links to matches in one write transaction.
    bool RemoveWishList(int id);
    // How many broadcasts have one of `statuses` (cSendung::Status), and whether any has `status`.
    int CountSendungenWithStatus(const QList<int> &statuses);
    bool HasSendungWithStatus(int status);
    // Gives every broadcast of status `from` the status `to`.
    bool ChangeSendungStatus(int from, int to);

    // The service's offer of a newer player, as the version check stored it: its status (0 when
    // none) and download address (store/DatabaseVersion.cpp).
    void GetOfferedVersion(int *status, QString *downloadUrl);

    // The podcast stored for the feed address `url`; false when none (store/DatabaseLookups.cpp).
    bool FindPodcastByUrl(const QString &url, int *podcastId);
    // The station and address of the stream row `streamId`; false when none.
    bool GetStreamRow(int streamId, int *channelId, QString *url);

    // The stored pictures of the picture cache by address, any thread (store/DatabaseLogos.cpp).
    // Whether a row holds `url`; its picture (possibly empty) goes to `data`.
    bool StoredLogo(const QString &url, QByteArray *data);
    void StoreLogo(const QString &url, const QByteArray &data);
    void DeleteStoredLogos(const QString &url);

    // Favourites and own stations brought over from an older installation's files
    // (store/DatabaseImport.cpp).
    struct ImportedStation {
        QString name;
        QString homepage;
        QString streamUrl;
        int genreId = 0;
        int formatId = 0;
    };
    // In one write transaction: each id of a known station not yet a favourite becomes one, and
    // each station not stored under the same name and address is added. The counts of rows added
    // go to the two counters; false (nothing changed) on a failure.
    bool ImportFavouritesAndStations(const QList<int> &favouriteIds,
        const QList<ImportedStation> &stations, int *favouritesAdded, int *stationsAdded);

    // False only while the cloud lists are being reset: an empty cloud list then does not open
    // the cloud login by itself.
    std::atomic<bool> cloudPromptAllowed {true};

    // Pacing of the two cloud-list requests (points in time on ServiceClock, so that a pause
    // across midnight still counts) and of the broadcast search; null means "at once".
    QDateTime lastCloudScheduledUpdate;
    QDateTime lastCloudReadyUpdate;
    QTime lastWebsearchTime;

    // The lists shown over stored data that a change concerns.
    enum class Lists {
        Shown, // the shown list group: its filter tree and result list are built again
        ShownRows, // the shown result list runs its query again, the filter tree stays
        WishLists, // the wish-list group, shown or not
    };
    Q_ENUM(Lists)

    // Stored data changed: listsChanged(lists) follows on the GUI thread, at once when called
    // there, else as soon as the GUI thread's event loop gets to it. Any thread may call.
    void announceListsChanged(Lists lists = Lists::Shown);
    // The same 10 ms later, so that the writes following a download or a list of the service land
    // first. Any thread may call.
    void announceListsChangedShortly(Lists lists = Lists::Shown);

public Q_SLOTS:
    // (Re)starts the 5 s wish-list refresh; writers on other threads reach it through a 10 ms
    // single shot aimed at this object, so it always runs in the GUI thread.
    void prepareUpdateModels();
    void slotUpdateModels();

Q_SIGNALS:
    void cloudStatusChanged();
    void cloudHashCleared();
    void updateProgress(int phase, int percent);
    // The service's episode list was written: every podcast counts its unheard episodes anew.
    void podcastEpisodesWritten();
    void updateRecording();
    void EQ_SettingsChanged();
    void websearchChanged();
    // Lists over stored data are due for a refresh; always emitted on the GUI thread. The
    // browse panel's filter manager listens.
    void listsChanged(Database::Lists lists);
    // The credential store answered the read of a password that was pending (GUI thread).
    void passwordRead(const QString &key);
    // The read of a password failed: the key ring is locked, or no store answered (GUI thread).
    void passwordUnreadable(const QString &key, bool locked);
    // The credential store's answer to a password write; false: kept for this run only.
    void passwordStored(const QString &key, bool ok);

private:
    friend class CatalogueWrite;

    enum class ReadResult { Found, Missing, Failed };

    // The bodies of the three catalogue writers, inside a write transaction the caller holds on
    // `db` (store/DatabaseStations.cpp).
    bool writeSenderRows(
        QSqlDatabase db, const QList<BroadcasterRow> &list, const QString &deletedIds);
    bool writeChannelRows(
        QSqlDatabase db, const QList<ChannelRow> &list, const QString &deletedIds);
    bool writeStreamRows(QSqlDatabase db, const QList<StreamRow> &list, const QString &deletedIds);

    static QString userDataFolder();
    static QString credentialService();
    // Lets the folder settings of the path helpers (podcasts, recordings) read and write here.
    void registerFolderSettings();
    void openStore();
    void CreateTables();
    // Returns false when a step met a real failure; the stored version is then the last step
    // that completed.
    bool AlterTable();
    // One step of the migration, bringing the store to version `to`, on the caller's open
    // transaction; false when a statement failed.
    bool migrateStep(QSqlDatabase db, int to);
    // Carries a version "2" password row into the current form, on the caller's transaction;
    // a row holding no password (empty, or the old marker) is removed. False on a failure.
    bool carryLegacyPassword(QSqlDatabase db, const QString &key);
    QString GetDBSettings_version2(const QString &key, bool encrypted);
    // DB_Time from the channels, on the caller's open write transaction.
    bool writeDumpTime(QSqlDatabase db);
    // A planned or finished cloud list with removal, then the cloud cache emptied.
    bool syncCloudList(const QList<CloudRecordingRow> &list, bool planned);

    ReadResult readSetting(QSqlDatabase db, const QString &key, bool encrypted, QString *value);
    ReadResult readSettingBytes(QSqlDatabase db, const QString &key, QByteArray *bytes);
    // Update, else insert, on an open transaction of the caller.
    bool writeSettingRow(QSqlDatabase db, const QString &key, const QString &stored);
    bool cachedSetting(const QString &key, QString *value);
    void forgetCachedSetting(const QString &key);
    bool isPasswordKey(const QString &key) const;
    QString passwordValue(const QString &key);
    bool storePassword(const QString &key, const QString &value);
    void loadPasswords();
    // The credential store's answer to the read started at open, with the older version's row
    // of the key when there was one (GUI thread).
    void takePasswordRead(const QString &key, CredentialStore::Result result, QString value,
        bool hasLegacy, const QByteArray &legacyBytes);
    void deleteLegacyPasswordRow(const QString &key);

    QString m_fileName;
    QString m_connectionName;
    bool m_open = false;
    bool m_isInstance = false;
    CredentialStore *m_credentials = nullptr;
    std::unique_ptr<CredentialStore> m_ownedCredentials;

    // This store's live objects and registry of engines, each with its own lock: made by their
    // owners on first use (LiveObjects::of, EngineRegistry::of), opaque here, destroyed with
    // this object. A store that never hands out an object never makes them.
    friend class LiveObjects;
    friend class EngineRegistry;
    std::once_flag m_liveObjectsMade;
    std::shared_ptr<LiveObjects> m_liveObjects;
    std::once_flag m_enginesMade;
    std::shared_ptr<EngineRegistry> m_engines;

    // Guards the vote lists and the cloud figures.
    mutable QMutex m_stateMutex;
    QList<int> ratedChannels;
    QList<int> ratedPodcasts;
    QString cloudQuota;
    QString cloudUsed;
    QString cloudPlanned;
    QString cloudUser;

    // The settings cache and the passwords held for the run, under db_settings_mutex for every
    // access. A write bumps m_settingsWrites, so a read that raced with it does not cache the
    // value it selected before the write.
    QHash<QString, QString> settingsCache;
    QHash<QString, QString> m_passwords;
    QSet<QString> m_unreadPasswords;
    quint64 m_settingsWrites = 0;
    // The password reads not yet answered. Taken after db_settings_mutex where both are held.
    mutable QMutex m_pendingMutex;
    QSet<QString> m_pendingReads;
    QWaitCondition m_pendingAnswered;

    QTimer updateModelsTimer;
};
