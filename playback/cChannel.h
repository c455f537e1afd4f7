#pragma once

#include <QList>
#include <QString>

#include <memory>

class StreamSet;
class cSender;
class cStream;

// One programme of a broadcaster: the thing the user plays, rates, marks as favourite and
// records (a row of rdb_channels), with its broadcaster and its stream addresses.
//
// Channels handed out by Database::GetChannel belong to that cache for the whole run. The
// answer reader of the station lists makes its own channels, which never enter the cache.
//
// Thread: used from the GUI thread. An engine takes a share of the stream list when it is asked
// to play the channel (in the GUI thread) and from then on reads only that share in its own
// thread, never the channel's list, which the GUI thread may build anew. No locks.
class cChannel
{
public:
    cChannel();
    virtual ~cChannel();
    cChannel(const cChannel &) = delete;
    cChannel &operator=(const cChannel &) = delete;

    // The channel id; for an own station the row id of rdb_user_stations (seen from outside as
    // that row id + 1000000).
    int id = 0;
    // As the service's list delivers it; Load does not fill it (the broadcaster record does).
    int station_id = 0;
    QString name;
    QString description;
    QString description_en;
    QList<int> sprachen; // define_sprache ids, from the service's list
    QList<int> genres; // define_genre ids, from the service's list
    QString creationtime;
    QString changetime;
    // The sum of all votes and their number; the lists draw sum / number as stars.
    int ratingsum = 0;
    int ratingcount = 0;

    // The broadcaster, created by Load and owned by the channel; null before.
    cSender *sender() const { return m_sender; }

    virtual QString GetGenreString();
    // Streams of format 3, best quality first. Loaded on the first call that finds any; a channel
    // without them queries again on every call. The records live as long as the channel keeps
    // this list (until renewStreams() or its end) or someone holds a streamSet() share of it.
    virtual QList<cStream *> GetStreams();
    // The loaded streams (loading them as GetStreams() does) as a share the caller may keep;
    // null while the channel has none.
    std::shared_ptr<const StreamSet> streamSet();
    // Drops the channel's share of its loaded streams, so that the next GetStreams() builds them
    // anew from what the channel holds now (an edited address); engines keep theirs.
    void renewStreams();
    // False (and nothing changed) when there is no such row.
    virtual bool Load(int id);
    virtual bool isInFavorites();
    // Moves the channel to the top of the recently played list.
    virtual void AddToRecentSenderList();
    virtual QString GetSenderName();
    virtual QString GetTypString();
    virtual QString GetLogo();
    // As GetLogo(), with `genre` in the placeholder address instead of the main genre.
    virtual QString GetLogo(const QString &genre);
    virtual QString GetHomepage();
    virtual int GetMainGenre();
    // 0 for a catalogue channel, 1 for an own station.
    virtual int GetChannelType();

    QString GetSprachenString();
    QString GetLand();
    // The channel's place in the current (or previous) chart of a main genre; 0 when not charted.
    int GetTopPlatzierung(int mainGenre);
    int GetLastTopPlatzierung(int mainGenre);
    // Append the ids of a comma-separated text; existing entries remain.
    void SetGenre(const QString &ids);
    void SetSprache(const QString &ids);

    // Toggles the favourite mark and reports it to the service.
    void ioFavorites();
    // Counts a vote once per channel and run; always true.
    bool AddNewRating(int vote);

    // The station played last: null when there is none; a new own-station object that the
    // caller owns (and deletes) when the last one was an own station; otherwise the cached
    // channel, which the caller must not delete.
    static cChannel *GetRecentChannel();

    // Ids seen from outside: own stations lie above this offset.
    static constexpr int OwnStationOffset = 1000000;

protected:
    // The placeholder logo address on the service's server with the given text as its genre.
    static QString placeholderLogo(const QString &genre);
    // Deletes and re-inserts `outsideId` in rdb_recent_sender, so it gets the highest position.
    static bool moveToTopOfRecentList(int outsideId);
    // Takes ownership of `streams` as the loaded list.
    void setStreams(const QList<cStream *> &streams);
    bool streamsLoaded() const { return m_streams != nullptr; }
    // The loaded list; empty before it was loaded.
    QList<cStream *> loadedStreams() const;

private:
    std::shared_ptr<const StreamSet> m_streams;
    cSender *m_sender = nullptr;
    QString m_genreString;
    QString m_sprachenString;
    int m_mainGenre = 0;
};
