#include "store/StoreSchema.h"

#include <QList>
#include <QPair>

namespace
{

// The 35 columns shared by the three broadcast tables.
const char *const kSendungColumns =
    "(id INTEGER primary key AUTOINCREMENT, channel_id int(4), sendung_id int(4), orig "
    "varchar(20), "
    "vorschau_id int(4), genre int(4), datum timestamp, dauer int(4), wiederholungs_art int, "
    "wiederholungs_art_details int, wiederholung_tage varchar(20), homepage varchar(255), "
    "sendung_name varchar(255), sendung_beschreibung varchar(1024), vorschau_headline "
    "varchar(255), "
    "vorschau_beschreibung varchar(1024), vorschau_anzahlteile int(4), vorschau_aktuellerteil "
    "int(4), "
    "vorschau_darstellungsart int, vorschau_istipp int, inhalt_headline varchar(255), "
    "inhalt_beschreibung varchar(1024), inhalt_interpret varchar(255), inhalt_jahr varchar(100), "
    "inhalt_mitwirkende varchar(255), inhalt_wo varchar(255), inhalt_interpretinfos varchar(255), "
    "bild varchar(255), bildquelle varchar(255), bildfotograf varchar(255), eintrags_ursprung int, "
    "status int, dateiname varchar(1024), schon_gehoert int, geschuetzt int)";

const char *const kRecordingSettingsColumns =
    "(sendungen_id INTEGER primary key, runterfahren int, anfang_verlaengern int, "
    "ende_verlaengern int, aufnahme_format int, format_setting int, schneiden int)";

const char *const kPeriodicalColumns =
    "(id INTEGER primary key AUTOINCREMENT, sendungen_id int, eintrag_typ int, sendung_id int, "
    "anzahl_teil int, stichwort varchar(1024), genre_id int, channel_id int(4), "
    "sendung_name varchar(255), datum timestamp, dauer int(4), wiederholungs_art int, "
    "wiederholungs_art_details int, wiederholung_tage varchar(20))";

const char *const kGroupColumns = "(periodical_recording_id int, sendungen_id int)";
const char *const kDefineColumns =
    "(id int primary key, name varchar(50), name_en varchar(50), sequence int)";
const char *const kRelationColumns = "(id int(4), main_id int(4))";
const char *const kFilesColumns = "(sendungen_id INTEGER, dateiname varchar(1024), index_nr int)";
const char *const kTopColumns = "(id int primary key, time int)";
const char *const kPlacementColumns = "(channel_id int, main_genre_id int, platzierung int)";

// Table name and column definitions, in the order the store creates them.
const QList<QPair<const char *, const char *>> &tables()
{
    static const QList<QPair<const char *, const char *>> list = {
        {"logos", "(url varchar(1024), logo blob)"},
        {"define_genre", kDefineColumns},
        {"define_sprache", kDefineColumns},
        {"define_land", kDefineColumns},
        {"define_stationtyp", "(id int primary key, name varchar(50), name_en varchar(50))"},
        {"define_streamformat", "(id int primary key, name varchar(50))"},
        {"define_podcast_genre", kDefineColumns},
        {"define_sendung_genre", kDefineColumns},
        {"rdb_favoriten", "(id int primary key)"},
        {"rdb_topsender", kTopColumns},
        {"rdb_topsender_last_entry", kTopColumns},
        {"rdb_topsender_platzierung", kPlacementColumns},
        {"rdb_topsender_last_entry_platzierung", kPlacementColumns},
        {"rdb_recent_sender", "(id int, position INTEGER primary key AUTOINCREMENT)"},
        {"rdb_user_stations",
            "(id INTEGER primary key AUTOINCREMENT, name varchar(50), homepage varchar(150), "
            "genre_id int(4), format_id int(4), stream_url varchar(255))"},
        {"define_user_genre", "(id INTEGER primary key AUTOINCREMENT, name varchar(50))"},
        {"relation_channel_user_genre", "(channel_id int(4), genre_id int(4))"},
        {"relation_sendung_user_genre", "(sendung_id int(4), genre_id int(4))"},
        {"relation_podcast_user_genre", "(podcast_id int(4), genre_id int(4))"},
        {"listen_time",
            "(stream_id int(4), von varchar(14), bis varchar(14), url varchar(256), "
            "durationconnect int(4))"},
        {"recording_time", "(stream_id int(4), von varchar(14), bis varchar(14))"},
        {"podcast_usage", "(podcast_id int(4))"},
        {"rdb_stations",
            "(id int(4) primary key, name varchar(50), homepage varchar(150), typ_id int(4), "
            "land_id int(4), region_id int(4), logo60 varchar(255), logo190 varchar(255))"},
        {"rdb_channels",
            "(id int(4) primary key, station_id int(4), name varchar(150), description "
            "varchar(255), "
            "description_en varchar(255), vl_meta_url varchar(255), creationtime timestamp, "
            "changetime timestamp NOT NULL, on_air_anytime int, ratingsum int, ratingcount int)"},
        {"rdb_streams",
            "(id int(4) primary key, channel_id int(4), url varchar(255), format_id int(4), "
            "quality int, durationconnect int, creationtime timestamp, changetime timestamp)"},
        {"pdb_podcasts",
            "(id int(4) primary key, folgen_count int(4), url varchar(255), titel varchar(255), "
            "description varchar(1024), homepage varchar(255), channel_id int(4), sprache_id "
            "int(4), "
            "logo varchar(255), creationtime timestamp, podcast_status int, "
            "zuletzt_aktualisiert timestamp, ratingsum int, ratingcount int, autor varchar(255))"},
        {"pdb_podcast_folgen",
            "(podcast_id int(4), titel varchar(255), description varchar(1024), "
            "enclosure_url varchar(255), enclosure_size int(4), enclosure_mime_type varchar(255), "
            "datei_pfad varchar(255), schon_gehoert int, datum timestamp)"},
        {"pdb_toppodcasts", "(id int primary key, count int)"},
        {"pdb_toppodcast_platzierung", "(podcast_id int, main_genre_id int, platzierung int)"},
        {"pdb_cloud_recordings", kSendungColumns},
        {"rel_cloud_lokale_sendung", "(sendungen_id INTEGER, sendungen_lokal_id INTEGER)"},
        {"pdb_sendungen", kSendungColumns},
        {"pdb_websearch_sendungen", kSendungColumns},
        {"rel_sendungen_dateien", kFilesColumns},
        {"rel_cloud_sendungen_dateien", kFilesColumns},
        {"pdb_recording_settings", kRecordingSettingsColumns},
        {"pdb_cloud_recording_settings", kRecordingSettingsColumns},
        {"pdb_periodical_recording", kPeriodicalColumns},
        {"pdb_group_recording", kGroupColumns},
        {"pdb_cloud_periodical_recording", kPeriodicalColumns},
        {"pdb_cloud_group_recording", kGroupColumns},
        {"relation_channel_genre", "(channel_id int(4), genre_id int(4))"},
        {"relation_channel_sprachen", "(channel_id int(4), sprachen_id int(4))"},
        {"relation_podcast_genre", "(podcast_id int(4), genre_id int(4))"},
        {"relation_podcast_genre_genre", kRelationColumns},
        {"relation_sendung_genre_genre", kRelationColumns},
        {"relation_genre_genre", kRelationColumns},
        {"relation_land_land", kRelationColumns},
        {"relation_sendung_wishlist", "(pdb_periodical_recording_id int(4), sendungen_id int(4))"},
        {"sys_val", "(key varchar(50), value blob)"},
        {"version_info",
            "(modul varchar(255), version varchar(255), status int, download_url blob(1024), "
            "info_url varchar(255), info_size varchar(255))"},
        // Play events of the log; made here because in the diagnostic mode the log starts before
        // the store is open.
        {"logging_data", "(name varchar(50),timestamp varchar(50) primary key )"},
    };
    return list;
}

// The statements that take the rows noted in rdb_search_pending into the word indexes, one per
// index (the notes stay).
QStringList indexNotedStatements()
{
    return {
        QStringLiteral("insert or replace into rdb_channel_search (rowid, searched) select c.id, "
                       "coalesce(c.name,'') || ' | ' || coalesce(c.description,'') from "
                       "rdb_search_pending p join rdb_channels c on c.id = p.id where p.kind = 0"),
        QStringLiteral("insert or replace into rdb_station_search (rowid, searched) select s.id, "
                       "coalesce(s.name,'') from rdb_search_pending p join rdb_stations s on "
                       "s.id = p.id where p.kind = 1"),
    };
}

const QString kClearNotes = QStringLiteral("delete from rdb_search_pending");

// The station search's word indexes: trigram indexes over each channel's name and description
// and over each broadcaster's name, so that a word of three or more characters finds its
// candidate channels (those holding all of its trigrams) without reading every row. Positions
// are not kept (detail none), which keeps them small; the search's LIKE clause decides.
//
// No statement writes an index row by row: triggers only note the rows whose searched text
// was written in rdb_search_pending. The catalogue writers take the noted rows into the indexes
// in one statement each at the end of their transaction (and remove the index entries of the
// rows they delete), so after a catalogue write the indexes hold exactly the catalogue. Rows
// written by any other statement are noted too: the search takes them as candidates as they
// are, and the indexes take them in when the store opens.
QStringList searchTableStatements()
{
    auto note = [](const QString &kind) {
        return QStringLiteral("insert or ignore into rdb_search_pending (kind, id) values (") +
            kind + QStringLiteral(", new.id);");
    };
    QStringList out = {
        QStringLiteral("create virtual table if not exists rdb_channel_search using fts5("
                       "searched, tokenize='trigram', detail='none')"),
        QStringLiteral("create virtual table if not exists rdb_station_search using fts5("
                       "searched, tokenize='trigram', detail='none')"),
        QStringLiteral("create table if not exists rdb_search_pending (kind int, id int, primary "
                       "key (kind, id))"),
        QStringLiteral("create trigger if not exists rdb_channels_search_insert after insert on "
                       "rdb_channels begin ") +
            note(QStringLiteral("0")) + QStringLiteral(" end"),
        QStringLiteral("create trigger if not exists rdb_channels_search_update after update of "
                       "id, name, description on rdb_channels when old.id is not new.id or "
                       "old.name is not new.name or old.description is not new.description "
                       "begin ") +
            note(QStringLiteral("0")) + QStringLiteral(" end"),
        QStringLiteral("create trigger if not exists rdb_stations_search_insert after insert on "
                       "rdb_stations begin ") +
            note(QStringLiteral("1")) + QStringLiteral(" end"),
        QStringLiteral("create trigger if not exists rdb_stations_search_update after update of "
                       "id, name on rdb_stations when old.id is not new.id or old.name is not "
                       "new.name begin ") +
            note(QStringLiteral("1")) + QStringLiteral(" end"),
        // A store of an earlier build gains the indexes of the rows it already holds.
        QStringLiteral("insert into rdb_channel_search (rowid, searched) select id, coalesce(name,"
                       "'') || ' | ' || coalesce(description,'') from rdb_channels where not "
                       "exists (select 1 from rdb_channel_search)"),
        QStringLiteral("insert into rdb_station_search (rowid, searched) select id, coalesce(name,"
                       "'') from rdb_stations where not exists (select 1 from rdb_station_search)"),
    };
    // The rows noted since the last opening.
    out << indexNotedStatements();
    // One segment per index (small and quick to read); a no-op when nothing changed.
    out << QStringLiteral("insert into rdb_channel_search (rdb_channel_search) select 'optimize' "
                          "where exists (select 1 from rdb_search_pending)")
        << QStringLiteral("insert into rdb_station_search (rdb_station_search) select 'optimize' "
                          "where exists (select 1 from rdb_search_pending)")
        << kClearNotes;
    return out;
}

QString statementFor(const QPair<const char *, const char *> &table)
{
    return QStringLiteral("create table if not exists ") + QLatin1String(table.first) +
        QLatin1Char(' ') + QLatin1String(table.second);
}

} // namespace

QStringList StoreSchema::createStatements()
{
    QStringList out;
    for (const auto &table : tables()) {
        out << statementFor(table);
        // A picture-cache miss looks its URL up on the GUI thread while a list paints: without
        // the index that is a scan of every stored picture (9 ms at 5,000 pictures).
        if (qstrcmp(table.first, "logos") == 0)
            out << QStringLiteral("create index if not exists index_logos_url on logos (url)");
        if (qstrcmp(table.first, "relation_channel_genre") == 0) {
            out << QStringLiteral("create index if not exists index_channel_id on "
                                  "relation_channel_genre (channel_id)")
                << QStringLiteral("create index if not exists index_channel_genre_genre on "
                                  "relation_channel_genre (genre_id)")
                // The station search sums the genre points of each listed channel: its genres
                // read from the index alone, without a look-up in the table per link.
                << QStringLiteral("create index if not exists index_channel_genre_both on "
                                  "relation_channel_genre (channel_id, genre_id)");
        }
        // The station search joins and narrows by these on every keystroke.
        if (qstrcmp(table.first, "relation_channel_sprachen") == 0) {
            out << QStringLiteral("create index if not exists index_channel_sprachen_channel on "
                                  "relation_channel_sprachen (channel_id)")
                << QStringLiteral("create index if not exists index_channel_sprachen_sprache on "
                                  "relation_channel_sprachen (sprachen_id)");
        }
        if (qstrcmp(table.first, "rdb_stations") == 0) {
            out << QStringLiteral(
                "create index if not exists index_stations_name on rdb_stations (name)");
        }
        if (qstrcmp(table.first, "rdb_channels") == 0) {
            out << QStringLiteral("create index if not exists index_channels_station on "
                                  "rdb_channels (station_id)");
            out << QStringLiteral("create index if not exists index_channels_id_names on "
                                  "rdb_channels (id, station_id, name)");
        }
        if (qstrcmp(table.first, "rdb_streams") == 0) {
            out << QStringLiteral("create index if not exists index_streams_channel_format on "
                                  "rdb_streams (channel_id, format_id)");
            // Stations and channels both exist from here on.
            out << searchTableStatements();
        }
        // The guide writer finds a broadcast's row by its guide id and start once per item of
        // an answer that may hold a week of every station.
        if (qstrcmp(table.first, "pdb_sendungen") == 0)
            out << QStringLiteral("create index if not exists index_sendungen_guide on "
                                  "pdb_sendungen (sendung_id, datum)");
        // Episodes are looked up by their address (their key) for every feed item and save.
        if (qstrcmp(table.first, "pdb_podcast_folgen") == 0)
            out << QStringLiteral("create index if not exists index_podcast_folgen_url on "
                                  "pdb_podcast_folgen (enclosure_url)");
    }
    return out;
}

QString StoreSchema::createStatement(const QString &table)
{
    for (const auto &t : tables()) {
        if (table == QLatin1String(t.first))
            return statementFor(t);
    }
    return QString();
}

QStringList StoreSchema::notedRowsStatements()
{
    return indexNotedStatements() << kClearNotes;
}

QStringList StoreSchema::searchTableNames()
{
    QStringList out = {QStringLiteral("rdb_search_pending")};
    for (const char *index : {"rdb_channel_search", "rdb_station_search"}) {
        const QString name = QLatin1String(index);
        out << name;
        for (const char *shadow : {"_data", "_idx", "_content", "_docsize", "_config"})
            out << name + QLatin1String(shadow);
    }
    return out;
}

QStringList StoreSchema::tableNames()
{
    QStringList out;
    for (const auto &t : tables())
        out << QString::fromLatin1(t.first);
    return out;
}
