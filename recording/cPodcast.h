#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class cInternet;
class cPodcastFolge;
class QThread;

// The month abbreviations feeds write in their item dates: English, then German.
constexpr int ANZAHL_MONATE = 24;
extern const char *const MONATE[ANZAHL_MONATE];

// One podcast: a row of pdb_podcasts with its episodes, kept newest first. Catalogue podcasts
// have the service's ids (up to 1000000); podcasts the user entered are numbered above 1000000
// on their first save.
//
// The podcasts Database::GetPodcast hands out are cached for the run; a podcast made by a dialog
// or a reader belongs to its creator. A podcast owns the episodes of its list. Once the
// process-wide store has written the service's episode list, every podcast counts its unheard
// episodes anew.
//
// Feeds: LoadFromUrl fetches the RSS feed (http and https only, one fetch at a time), reads it in
// the charset its declaration names and stores the podcast with the items not seen before (the
// newest MaxNewEpisodesPerRead of them) in one transaction, then starts the downloads the podcast
// setting asks for. A fetched feed is read and stored on a thread of its own, on that thread's
// connection, so a long feed never holds up the window; the podcast takes the result when the
// reading has ended.
//
// Thread: GUI thread (the cache moves podcasts loaded elsewhere there). LoadFromUrl may be called
// from any thread; it is queued to the podcast's thread.
class cPodcast : public QObject
{
    Q_OBJECT

public:
    // The last feed error: line and column in decimal, and the message.
    class ErrorHandler
    {
    public:
        void clear()
        {
            line.clear();
            column.clear();
            message.clear();
        }
        QString line;
        QString column;
        QString message;
    };

    // A feed is read into memory whole, at most this many bytes; the retry through the failed
    // answer's Location takes less.
    static constexpr qint64 FeedLimit = 5000000;
    static constexpr qint64 RedirectFeedLimit = 200000;
    // Items not seen before that one reading stores, the newest first; the older ones come with
    // later readings. Real feeds reach a few thousand items (a daily show over ten years is
    // 3,650), so a real feed is stored whole at its first reading, while a feed of 100,000
    // items under the fetch limit adds no more rows per reading than the list can show.
    static constexpr int MaxNewEpisodesPerRead = 5000;

    cPodcast();
    ~cPodcast() override;

    // Stored fields, named after their columns.
    int id = 0;
    QString url;
    QString titel;
    QString description;
    QString homepage;
    int channel_id = 0;
    int sprache_id = 0;
    QString logo;
    QString creationtime;
    int podcast_status = 0; // 1 subscribed
    QString zuletzt_aktualisiert;
    QString autor;
    int ratingsum = 0;
    int ratingcount = 0;

    // Working fields.
    int folgen_count = -1; // cached number of stored episodes, -1 not counted yet
    QList<int> genreIds; // a catalogue entry's genres, from SetGenre
    QString genreText; // cached genre names
    QList<cPodcastFolge *> folgen;
    bool folgenDirty = true; // the episode list still has to be loaded
    bool listOpen = false; // the row is unfolded in the podcast list
    bool manuallyUpdated = false;
    int newFolgenCount = -1; // cached number of unheard episodes, -1 not counted yet
    QStringList playlist;
    QStringList playlistTitles;
    cInternet *feedRequest = nullptr; // the feed fetch in progress, or null
    bool redirectTried = false; // the one retry through the Location address is used
    int lastErrorLine = 0;
    int lastErrorColumn = 0;
    QString lastErrorMessage;
    ErrorHandler errorHandler;

    // Own podcasts are numbered from here on.
    static constexpr int FirstOwnId = 1000001;

    // False, with nothing changed, when there is no such row.
    bool Load(int id);
    // Inserts (numbering a new own podcast) or updates the row; with `withEpisodes` every loaded
    // episode is saved too, all in one transaction. Whether every statement succeeded.
    bool Save(bool withEpisodes);

    void LoadFolgen();
    void LoadFolgenCached();
    QList<cPodcastFolge *> GetFolgen() const { return folgen; }
    int GetFolgenCount();
    // One file path (or the address, when not downloaded) per episode, newest first; the titles
    // go to playlistTitles.
    QStringList &GetPlaylist();
    void SetSchonGehoert(int index);
    bool HasNewFolgen();
    void ResetHasNewFolgen() { newFolgenCount = -1; }
    // Counts a rating once per podcast and run; always true.
    bool AddNewRating(int rating);

    QString GetBild() const;
    QString GetGenreString();
    void SetGenre(const QString &ids);
    QString GetSprachenString();

    // Reads a feed's text on the calling thread; false (with the error record filled) when it is
    // no RSS 2.0 feed or storing failed. Runs the automatic downloads either way.
    bool ParseRSS(const QString &text);
    // An item's RSS date ("Sun, 05 Mai 13 08:00:00 +0200") or ISO 8601 date
    // ("2003-12-13T18:30:02Z") as "yyyyMMdd".
    static QString ParseRSSDateFormat(const QString &pubDate);
    void StoreParseXMLErrorData(int line, int column, const QString &message);
    void ResetLastErrorData();
    // The codec a feed's XML declaration names in double quotes, UTF-8 otherwise, applied.
    static QString decodeFeed(const QByteArray &body);

public Q_SLOTS:
    // Starts a feed fetch; ignored while one runs or its feed is being read.
    void LoadFromUrl();
    void ReceivedData();
    // Subscribes, or (after asking) unsubscribes.
    void ToggleAbo();

Q_SIGNALS:
    void podcastsInserted();
    void podcastsFaild();

private:
    // One reading of a feed: the podcast as it was when it began, and what came of it.
    struct FeedReading;
    FeedReading readingOfThis() const;
    // Reads and stores a feed on the calling thread's connection; touches no podcast object.
    static void readFeed(FeedReading &reading, const QString &text);
    // Takes a reading's result over; whether the feed was read and stored.
    bool applyReading(const FeedReading &reading);
    void startReading(const QByteArray &body);

    // Inserts or updates the row on a transaction the caller holds open.
    bool saveRow(QSqlDatabase db, bool *inserted);
    // Saves every loaded episode on a transaction the caller holds open.
    bool saveEpisodesOn(QSqlDatabase db);
    void endFetch();
    void failFetch();
    void startAutomaticDownloads();
    void removeOwnPodcast();

    // Episodes dropped from the list while their download still runs; freed at a later reload
    // once their transfer has ended.
    QList<cPodcastFolge *> m_retiredFolgen;
    // The thread reading the fetched feed, or null.
    QThread *m_feedReader = nullptr;
};
