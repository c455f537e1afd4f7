/*
 * Keeps a station the user entered as one database row and serves it through the channel
 * interface. Load or the first Save gives the object its row id, and that id decides whether a
 * later Save updates or inserts. Genre and logo are looked up from genre_id on each call, while
 * the single stream is built once and then kept. In the recently played list the station appears
 * under its id plus OwnStationOffset.
 */
#include "playback/cUserDefinedStation.h"

#include "playback/cStream.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

namespace
{

QSqlQuery newQuery()
{
    return QSqlQuery(Database::instance()->connection());
}

// The placeholder genre of an own station without a main genre.
constexpr int UnknownMainGenre = 95;

} // namespace

// The members are written only once the row is found, so a failed load leaves the object as it
// was.
bool cUserDefinedStation::Load(int rowId)
{
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select name, homepage, genre_id, format_id, stream_url from "
                             "rdb_user_stations where id = :id"));
    q.bindValue(QStringLiteral(":id"), rowId);
    // A missing row fails like a missing catalogue channel, so that no empty station is cached
    // under an id nobody has.
    if (!q.exec() || !q.next())
        return false;
    id = rowId;
    name = q.value(0).toString();
    homepage = q.value(1).toString();
    genre_id = q.value(2).toInt();
    format_id = q.value(3).toInt();
    stream_url = q.value(4).toString();
    return true;
}

// True means that the statement ran, not that a row changed: an update for an id without a row
// also succeeds.
bool cUserDefinedStation::Save()
{
    QSqlQuery q = newQuery();
    if (id != 0) {
        q.prepare(QStringLiteral("update rdb_user_stations set name = :name, homepage = "
                                 ":homepage, genre_id = :genre, format_id = :format, stream_url = "
                                 ":url where id = :id"));
        q.bindValue(QStringLiteral(":id"), id);
    } else {
        q.prepare(
            QStringLiteral("insert into rdb_user_stations (name, homepage, genre_id, "
                           "format_id, stream_url) values (:name, :homepage, :genre, :format, "
                           ":url)"));
    }
    q.bindValue(QStringLiteral(":name"), GetSenderName());
    q.bindValue(QStringLiteral(":homepage"), GetHomepage());
    q.bindValue(QStringLiteral(":genre"), genre_id);
    q.bindValue(QStringLiteral(":format"), format_id);
    q.bindValue(QStringLiteral(":url"), stream_url);
    if (!q.exec())
        return false;
    if (id == 0) {
        // With the new row id in place, the next Save updates this row instead of inserting a
        // second one.
        id = q.lastInsertId().toInt();
        // The favourites' tree shows its own-stations entry only while there is one.
        Database::instance()->announceListsChanged();
    }
    return true;
}

bool cUserDefinedStation::DeleteStation()
{
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("delete from rdb_user_stations where id = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    // Kept before the query is reused, since only this result is returned; the outcome of the
    // second delete is not checked. For row 7 that one looks for 1000007.
    const bool deleted = q.exec();
    q.prepare(QStringLiteral("delete from rdb_recent_sender where id = :id"));
    q.bindValue(QStringLiteral(":id"), id + OwnStationOffset);
    q.exec();
    Database::instance()->announceListsChanged();
    return deleted;
}

QList<cStream *> cUserDefinedStation::GetStreams()
{
    // Once built, the list is reused, so a changed stream_url shows only after the loaded streams
    // are dropped.
    if (!streamsLoaded()) {
        auto *stream = new cStream();
        stream->url = stream_url;
        setStreams({stream});
    }
    return loadedStreams();
}

QString cUserDefinedStation::GetLogo()
{
    const int mainGenre = GetMainGenre();
    return placeholderLogo(QString::number(mainGenre != 0 ? mainGenre : UnknownMainGenre));
}

QString cUserDefinedStation::GetLogo(const QString &)
{
    return GetLogo();
}

// 0 stands for a failed query as well as for a genre without a main genre; GetLogo then uses the
// placeholder genre 95.
int cUserDefinedStation::GetMainGenre()
{
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select main_id from relation_genre_genre where id = :id limit 1"));
    q.bindValue(QStringLiteral(":id"), genre_id);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

QString cUserDefinedStation::GetGenreString()
{
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select name from define_genre where id = :id"));
    q.bindValue(QStringLiteral(":id"), genre_id);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QCoreApplication::translate("cUserDefinedStation", "TEXT_GENRE_UNBEKANNT");
}

void cUserDefinedStation::AddToRecentSenderList()
{
    // Own stations are never reported to the service.
    moveToTopOfRecentList(id + OwnStationOffset);
}

bool cUserDefinedStation::isInFavorites()
{
    return true;
}

int cUserDefinedStation::GetChannelType()
{
    return 1;
}

QString cUserDefinedStation::GetSenderName()
{
    return name;
}

QString cUserDefinedStation::GetHomepage()
{
    return homepage;
}

QString cUserDefinedStation::GetTypString()
{
    return QString();
}
