#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The records the service's catalogue writers of Database store: one per row of the station
// catalogue (broadcaster, channel with its links, stream) and of the podcast directory and its
// episode list. Each holds the columns its writer writes, named after them; the writer fills the
// rest of the row itself (see Database). A record whose id is missing keeps id 0.
// Plain values; whoever holds the list owns it.

// The service's text of a record's link ids, "3,,7": each part a decimal id, empty parts naming
// none, anything else read as 0.
inline QList<int> catalogueIdList(const QString &text)
{
    QList<int> ids;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        ids << part.toInt();
    return ids;
}

// A broadcaster: a row of rdb_stations.
struct BroadcasterRow {
    int id = 0;
    QString name;
    QString homepage;
    // The logo's path under the logo base address; empty when the broadcaster has none.
    QString logo60;
    int typ_id = 0; // define_stationtyp
    int land_id = 0; // define_land
};

// A channel: a row of rdb_channels, with its links to genres and languages.
struct ChannelRow {
    int id = 0;
    int station_id = 0;
    QString name;
    QString description;
    QString description_en;
    QString creationtime;
    QString changetime;
    QList<int> genres; // define_genre ids, in the service's order
    QList<int> sprachen; // define_sprache ids, in the service's order
};

// A stream address of a channel: a row of rdb_streams.
struct StreamRow {
    int id = 0;
    int channel_id = 0;
    QString url;
    int format_id = 0;
    int quality = 0; // higher is better
};

// A podcast of the directory: a row of pdb_podcasts, with its links to podcast genres.
struct PodcastRow {
    int id = 0;
    QString url; // the feed's address
    QString titel;
    QString description;
    QString homepage;
    int channel_id = 0;
    int sprache_id = 0;
    // The picture's address; empty when the podcast has none, stored as NoLogo.
    QString logo;
    QString creationtime;
    QString autor;
    QList<int> genreIds; // define_podcast_genre ids

    // The logo of a podcast without a picture of its own: the pictures show the genre's
    // stand-in for it.
    static constexpr const char *NoLogo = "DEF_IMAGE_NO_GENRE";
};

// A new episode of the service's list: a row of pdb_podcast_folgen, keyed by its address.
struct EpisodeRow {
    int podcast_id = 0;
    QString titel;
    QString description;
    QString datum; // publication day
    QString enclosure_url;
    qint64 enclosure_size = 0; // bytes, 0 = not given
    QString enclosure_mime_type;
};
