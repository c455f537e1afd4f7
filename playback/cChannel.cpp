#include "playback/cChannel.h"

#include "playback/ServiceReports.h"
#include "playback/ServiceWebAddress.h"
#include "playback/StreamSet.h"
#include "playback/cSender.h"
#include "playback/cStream.h"
#include "playback/cUserDefinedStation.h"
#include "store/CatalogueRows.h"
#include "store/Database.h"
#include "store/WriteTransaction.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace
{

QSqlQuery newQuery()
{
    return QSqlQuery(Database::instance()->connection());
}

// The names a query yields in its first column, joined as the lists show them.
QString joinedNames(QSqlQuery &q)
{
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names.join(QStringLiteral(" | "));
}

// The joined names a query about one channel lists, read once: a text found stays in `cache`
// (an empty one is asked for again).
QString cachedNames(QString &cache, const QString &sql, int channelId)
{
    if (!cache.isEmpty())
        return cache;
    QSqlQuery q = newQuery();
    q.prepare(sql);
    q.bindValue(QStringLiteral(":id"), channelId);
    if (q.exec())
        cache = joinedNames(q);
    return cache;
}

int placement(const char *table, int channelId, int mainGenre)
{
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select platzierung from %1 where channel_id = :channel and "
                             "main_genre_id = :genre")
                  .arg(QLatin1String(table)));
    q.bindValue(QStringLiteral(":channel"), channelId);
    q.bindValue(QStringLiteral(":genre"), mainGenre);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

} // namespace

cChannel::cChannel() = default;

cChannel::~cChannel()
{
    delete m_sender;
}

void cChannel::setStreams(const QList<cStream *> &streams)
{
    m_streams = std::make_shared<const StreamSet>(streams);
}

QList<cStream *> cChannel::loadedStreams() const
{
    return m_streams ? m_streams->streams() : QList<cStream *>();
}

std::shared_ptr<const StreamSet> cChannel::streamSet()
{
    GetStreams();
    return m_streams;
}

void cChannel::renewStreams()
{
    m_streams.reset();
}

bool cChannel::Load(int channelId)
{
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select name, station_id, ratingsum, ratingcount, description "
                             "from rdb_channels where id = :id"));
    q.bindValue(QStringLiteral(":id"), channelId);
    if (!q.exec() || !q.next())
        return false;
    id = channelId;
    name = q.value(0).toString();
    const int stationId = q.value(1).toInt();
    ratingsum = q.value(2).toInt();
    ratingcount = q.value(3).toInt();
    description = q.value(4).toString();
    q.finish();

    delete m_sender;
    m_sender = new cSender();
    m_sender->Load(stationId);
    return true;
}

QList<cStream *> cChannel::GetStreams()
{
    if (streamsLoaded())
        return loadedStreams();
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select id, channel_id, url, format_id, quality from rdb_streams "
                             "where channel_id = :id and format_id = 3 order by quality desc"));
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec())
        return QList<cStream *>();
    QList<cStream *> streams;
    while (q.next()) {
        auto *stream = new cStream();
        stream->id = q.value(0).toInt();
        stream->channel_id = q.value(1).toInt();
        stream->url = q.value(2).toString();
        stream->format_id = q.value(3).toInt();
        stream->quality = q.value(4).toInt();
        streams << stream;
    }
    // A channel without playable streams stays without a list: the catalogue may bring them
    // later.
    if (!streams.isEmpty())
        setStreams(streams);
    return streams;
}

QString cChannel::GetSenderName()
{
    if (!m_sender)
        return QStringLiteral("nicht geladen !!!!");
    if (name == QLatin1String("Live"))
        return m_sender->name;
    return m_sender->name + QStringLiteral(" - ") + name;
}

QString cChannel::placeholderLogo(const QString &genre)
{
    return ServiceWebAddress::base() + QStringLiteral("/bilder/platzhalter_sender_id") + genre +
        QStringLiteral("_60.gif");
}

QString cChannel::GetLogo()
{
    // A channel that was never loaded (the answer reader's records) has no broadcaster: it
    // shows the placeholder like a broadcaster without a logo.
    if (m_sender && !m_sender->logo60.isEmpty())
        return GetLogo(QString());
    return placeholderLogo(QString::number(GetMainGenre()));
}

QString cChannel::GetLogo(const QString &genre)
{
    if (m_sender && !m_sender->logo60.isEmpty())
        return Database::instance()->GetDBSettings(QStringLiteral("SenderLogoBaseUrl"), true) +
            m_sender->logo60;
    return placeholderLogo(genre);
}

int cChannel::GetMainGenre()
{
    if (m_mainGenre != 0)
        return m_mainGenre;
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select main_id from relation_genre_genre where id in "
                             "(select genre_id from relation_channel_genre where channel_id = :id) "
                             "limit 1"));
    q.bindValue(QStringLiteral(":id"), id);
    if (q.exec() && q.next())
        m_mainGenre = q.value(0).toInt();
    return m_mainGenre;
}

QString cChannel::GetGenreString()
{
    return cachedNames(m_genreString,
        QStringLiteral("select g.name from relation_channel_genre r join define_genre g "
                       "on g.id = r.genre_id where r.channel_id = :id"),
        id);
}

QString cChannel::GetSprachenString()
{
    return cachedNames(m_sprachenString,
        QStringLiteral("select s.name from relation_channel_sprachen r join define_sprache "
                       "s on s.id = r.sprachen_id where r.channel_id = :id"),
        id);
}

QString cChannel::GetTypString()
{
    if (!m_sender)
        return QString();
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select name from define_stationtyp where id = :id"));
    q.bindValue(QStringLiteral(":id"), m_sender->typ_id);
    QString text;
    if (q.exec()) {
        while (q.next())
            text += q.value(0).toString();
    }
    return text;
}

QString cChannel::GetLand()
{
    if (!m_sender)
        return QString();
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select name from define_land where id = :id"));
    q.bindValue(QStringLiteral(":id"), m_sender->land_id);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

QString cChannel::GetHomepage()
{
    return m_sender ? m_sender->homepage : QString();
}

int cChannel::GetChannelType()
{
    return 0;
}

int cChannel::GetTopPlatzierung(int mainGenre)
{
    return placement("rdb_topsender_platzierung", id, mainGenre);
}

int cChannel::GetLastTopPlatzierung(int mainGenre)
{
    return placement("rdb_topsender_last_entry_platzierung", id, mainGenre);
}

void cChannel::SetGenre(const QString &ids)
{
    genres << catalogueIdList(ids);
}

void cChannel::SetSprache(const QString &ids)
{
    sprachen << catalogueIdList(ids);
}

bool cChannel::isInFavorites()
{
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select 1 from rdb_favoriten where id = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    return q.exec() && q.next();
}

void cChannel::ioFavorites()
{
    const bool marked = isInFavorites();
    QSqlQuery q = newQuery();
    if (marked)
        q.prepare(QStringLiteral("delete from rdb_favoriten where id = :id"));
    else
        q.prepare(QStringLiteral("insert into rdb_favoriten (id) values (:id)"));
    q.bindValue(QStringLiteral(":id"), id);
    q.exec();
    ServiceReports::sendFavoriteChanged(id, marked ? 0 : 1);
    Database::instance()->announceListsChanged();
}

bool cChannel::AddNewRating(int vote)
{
    if (!Database::instance()->SetChannelBewertet(id))
        return true;
    QSqlQuery q = newQuery();
    // A row written without rating columns holds NULL, which would swallow the vote.
    q.prepare(QStringLiteral("update rdb_channels set ratingsum = coalesce(ratingsum, 0) + :vote, "
                             "ratingcount = coalesce(ratingcount, 0) + 1 where id = :id"));
    q.bindValue(QStringLiteral(":vote"), vote);
    q.bindValue(QStringLiteral(":id"), id);
    q.exec();
    ratingcount += 1;
    ratingsum += vote;
    ServiceReports::sendStationRated(id, vote);
    return true;
}

bool cChannel::moveToTopOfRecentList(int outsideId)
{
    QSqlDatabase db = Database::instance()->connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete from rdb_recent_sender where id = :id"));
    q.bindValue(QStringLiteral(":id"), outsideId);
    if (!q.exec())
        return false;
    q.prepare(QStringLiteral("insert into rdb_recent_sender (id) values (:id)"));
    q.bindValue(QStringLiteral(":id"), outsideId);
    if (!q.exec())
        return false;
    q.finish();
    return transaction.commit();
}

void cChannel::AddToRecentSenderList()
{
    moveToTopOfRecentList(id);
    Database::instance()->announceListsChanged();
    ServiceReports::sendStationPlayed(id);
}

cChannel *cChannel::GetRecentChannel()
{
    QSqlQuery q = newQuery();
    if (!q.exec(
            QStringLiteral("select id from rdb_recent_sender order by position desc limit 1")) ||
        !q.next())
        return nullptr;
    const int recentId = q.value(0).toInt();
    q.finish();
    if (recentId == 0)
        return nullptr;
    if (recentId > OwnStationOffset - 1) {
        auto *station = new cUserDefinedStation();
        if (!station->Load(recentId - OwnStationOffset)) {
            delete station;
            return nullptr;
        }
        return station;
    }
    return Database::instance()->GetChannel(recentId);
}
