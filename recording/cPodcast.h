#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class cPodcastFolge;

// One podcast: a row of pdb_podcasts with its episodes, kept newest first. Catalogue podcasts
// have the service's ids (up to 1000000); podcasts the user entered are numbered above 1000000
// on their first save.
//
// The podcasts Database::GetPodcast hands out are cached for the run; a podcast made by a dialog
// or a reader belongs to its creator. A podcast owns the episodes of its list.
//
// Thread: GUI thread (the cache moves podcasts loaded elsewhere there).
class cPodcast : public QObject
{
    Q_OBJECT

public:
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

    // Own podcasts are numbered from here on.
    static constexpr int FirstOwnId = 1000001;

    // False, with nothing changed, when there is no such row.
    bool Load(int id);
    // Inserts (numbering a new own podcast) or updates the row; with `withEpisodes` every loaded
    // episode is saved too. Whether every statement succeeded.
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

private:
    // Episodes dropped from the list while their download still runs; freed at a later reload
    // once their transfer has ended.
    QList<cPodcastFolge *> m_retiredFolgen;
};
