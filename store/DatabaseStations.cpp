// The station catalogue writers of Database: broadcasters, channels with their genre and language
// links, and stream addresses, each with the ids the service lists as deleted.

#include "store/Database.h"

#include "playback/cChannel.h"
#include "playback/cSender.h"
#include "playback/cStream.h"
#include "store/Log.h"
#include "store/RowWriter.h"
#include "store/WriteTransaction.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace
{

enum Phase { StationPhase = 0, ChannelPhase = 1, StreamPhase = 2 };

void logFailure(const QString &what, const QString &error)
{
    Log::instance()->writeToFile(QStringLiteral("store: %1 failed: %2").arg(what, error));
}

// The service's text of deleted ids, "12,,34,": decimal ids, empty parts naming none.
QList<qint64> deletedIdList(const QString &text, const char *table)
{
    QList<qint64> ids;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool isNumber = false;
        const quint32 id = part.toUInt(&isNumber, 10);
        if (isNumber)
            ids.append(qint64(id));
        else
            Log::instance()->writeToFile(
                QStringLiteral("store: deleted id \"%1\" for %2 is no id; skipped")
                    .arg(part.left(40), QLatin1String(table)));
    }
    return ids;
}

bool deleteRows(QSqlDatabase db, const char *table, const QString &deletedIds)
{
    const QList<qint64> ids = deletedIdList(deletedIds, table);
    if (ids.isEmpty())
        return true;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("delete from %1 where id = ?").arg(QLatin1String(table)))) {
        logFailure(QStringLiteral("deleting from ") + QLatin1String(table), q.lastError().text());
        return false;
    }
    for (const qint64 id : ids) {
        q.bindValue(0, id);
        // An id without a row is no failure and has no effect.
        if (!q.exec()) {
            logFailure(QStringLiteral("deleting %1 from %2").arg(id).arg(QLatin1String(table)),
                q.lastError().text());
            return false;
        }
    }
    q.finish();
    return true;
}

// Progress every tenth record, as a share of the whole list.
class Progress
{
public:
    Progress(Database *store, int phase, int count)
        : m_store(store)
        , m_phase(phase)
        , m_count(count)
    {
    }
    void report(int k)
    {
        if (k % 10 == 0 && m_count > 0)
            Q_EMIT m_store->updateProgress(m_phase, int(qint64(k) * 100 / m_count));
    }

private:
    Database *m_store;
    int m_phase;
    int m_count;
};

// The channel ids whose links a call rebuilds, in a table of the connection's own, so that the
// old links of a whole catalogue go in one statement per link table instead of one scan each.
bool collectIds(QSqlDatabase db, const QList<cChannel *> &channels)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("create temp table if not exists catalogue_channel_ids "
                               "(id integer primary key)")) ||
        !q.exec(QStringLiteral("delete from temp.catalogue_channel_ids"))) {
        logFailure(QStringLiteral("collecting channel ids"), q.lastError().text());
        return false;
    }
    if (!q.prepare(QStringLiteral("insert or ignore into temp.catalogue_channel_ids values (?)"))) {
        logFailure(QStringLiteral("collecting channel ids"), q.lastError().text());
        return false;
    }
    for (const cChannel *c : channels) {
        q.bindValue(0, qint64(c->id));
        if (!q.exec()) {
            logFailure(QStringLiteral("collecting channel ids"), q.lastError().text());
            return false;
        }
    }
    q.finish();
    return true;
}

bool rebuildLinks(QSqlDatabase db, const QList<cChannel *> &channels)
{
    if (!collectIds(db, channels))
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("delete from relation_channel_genre where channel_id in "
                               "(select id from temp.catalogue_channel_ids)")) ||
        !q.exec(QStringLiteral("delete from relation_channel_sprachen where channel_id in "
                               "(select id from temp.catalogue_channel_ids)"))) {
        logFailure(QStringLiteral("removing channel links"), q.lastError().text());
        return false;
    }

    // A channel listed twice ends with the links of its last record.
    QHash<qint64, int> last;
    for (int i = 0; i < channels.size(); ++i)
        last.insert(qint64(channels[i]->id), i);

    QSqlQuery genre(db);
    QSqlQuery language(db);
    if (!genre.prepare(QStringLiteral(
            "insert into relation_channel_genre (channel_id,genre_id) values (?,?)")) ||
        !language.prepare(QStringLiteral(
            "insert into relation_channel_sprachen (channel_id,sprachen_id) values (?,?)"))) {
        logFailure(QStringLiteral("preparing channel links"),
            genre.lastError().isValid() ? genre.lastError().text() : language.lastError().text());
        return false;
    }
    for (int i = 0; i < channels.size(); ++i) {
        const cChannel *c = channels[i];
        const qint64 id = qint64(c->id);
        if (last.value(id) != i)
            continue;
        for (const int g : c->genres) {
            genre.bindValue(0, id);
            genre.bindValue(1, g);
            if (!genre.exec()) {
                logFailure(QStringLiteral("linking channel %1 to genre %2").arg(id).arg(g),
                    genre.lastError().text());
                return false;
            }
        }
        for (const int s : c->sprachen) {
            language.bindValue(0, id);
            language.bindValue(1, s);
            if (!language.exec()) {
                logFailure(QStringLiteral("linking channel %1 to language %2").arg(id).arg(s),
                    language.lastError().text());
                return false;
            }
        }
    }
    genre.finish();
    language.finish();
    q.exec(QStringLiteral("delete from temp.catalogue_channel_ids"));
    return true;
}

} // namespace

bool Database::UpdateSenderList(QList<cSender *> *list, const QString &deletedIds)
{
    QSqlDatabase db = connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    // Deleted first: a broadcaster both listed and deleted is one the service brings back.
    if (!deleteRows(db, "rdb_stations", deletedIds))
        return false;
    {
        RowWriter rows(db,
            QStringLiteral("insert into rdb_stations (id,name,homepage,typ_id,land_id,"
                           "region_id,logo60,logo190) values (:id,:name,:homepage,"
                           ":typ_id,:land_id,0,:logo60,'logo190')"),
            QStringLiteral("update rdb_stations set name=:name,homepage=:homepage,"
                           "typ_id=:typ_id,land_id=:land_id,region_id=0,logo60=:logo60 "
                           "where id=:id"));
        if (!rows.isPrepared()) {
            logFailure(QStringLiteral("preparing the broadcasters"), rows.errorText());
            return false;
        }
        const int n = list ? list->size() : 0;
        Progress progress(this, StationPhase, n);
        for (int k = 1; k <= n; ++k) {
            progress.report(k);
            const cSender *s = list->at(k - 1);
            const RowWriter::Values values {{QStringLiteral(":id"), qint64(s->id)},
                {QStringLiteral(":name"), s->name}, {QStringLiteral(":homepage"), s->homepage},
                {QStringLiteral(":typ_id"), qint64(s->typ_id)},
                {QStringLiteral(":land_id"), qint64(s->land_id)},
                {QStringLiteral(":logo60"), s->logo60}};
            if (!rows.write(values)) {
                logFailure(QStringLiteral("storing broadcaster %1").arg(s->id), rows.errorText());
                return false;
            }
        }
        rows.finish();
    }
    return transaction.commit();
}

bool Database::UpdateChannelList(QList<cChannel *> *list, const QString &deletedIds)
{
    QSqlDatabase db = connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    {
        // The rating totals belong to the rating lists: a catalogue change leaves them alone.
        RowWriter rows(db,
            QStringLiteral("insert into rdb_channels (id,station_id,name,description,"
                           "description_en,creationtime,changetime,on_air_anytime,"
                           "ratingsum,ratingcount) values (:id,:station_id,:name,"
                           ":description,:description_en,:creationtime,:changetime,1,"
                           "0,0)"),
            QStringLiteral("update rdb_channels set station_id=:station_id,name=:name,"
                           "description=:description,description_en=:description_en,"
                           "creationtime=:creationtime,changetime=:changetime,"
                           "on_air_anytime=1 where id=:id"));
        if (!rows.isPrepared()) {
            logFailure(QStringLiteral("preparing the channels"), rows.errorText());
            return false;
        }
        const int n = list ? list->size() : 0;
        Progress progress(this, ChannelPhase, n);
        for (int k = 1; k <= n; ++k) {
            progress.report(k);
            const cChannel *c = list->at(k - 1);
            if (c->changetime.isEmpty()) {
                // The table demands a change time; such a record is the service's slip.
                Log::instance()->writeToFile(
                    QStringLiteral("store: channel %1 has no change time; not stored").arg(c->id));
                continue;
            }
            const RowWriter::Values values {{QStringLiteral(":id"), qint64(c->id)},
                {QStringLiteral(":station_id"), qint64(c->station_id)},
                {QStringLiteral(":name"), c->name},
                {QStringLiteral(":description"), c->description},
                {QStringLiteral(":description_en"), c->description_en},
                {QStringLiteral(":creationtime"), c->creationtime},
                {QStringLiteral(":changetime"), c->changetime}};
            if (!rows.write(values)) {
                logFailure(QStringLiteral("storing channel %1").arg(c->id), rows.errorText());
                return false;
            }
        }
        rows.finish();
        if (n > 0 && !rebuildLinks(db, *list))
            return false;
    }
    // Deleted last: a channel both listed and deleted is gone.
    if (!deleteRows(db, "rdb_channels", deletedIds))
        return false;
    return transaction.commit();
}

bool Database::UpdateStreamList(QList<cStream *> *list, const QString &deletedIds)
{
    QSqlDatabase db = connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    if (!deleteRows(db, "rdb_streams", deletedIds))
        return false;
    {
        RowWriter rows(db,
            QStringLiteral("insert into rdb_streams (id,channel_id,url,format_id,quality,"
                           "durationconnect,creationtime,changetime) values (:id,"
                           ":channel_id,:url,:format_id,:quality,0,0,0)"),
            QStringLiteral("update rdb_streams set channel_id=:channel_id,url=:url,"
                           "format_id=:format_id,quality=:quality where id=:id"));
        if (!rows.isPrepared()) {
            logFailure(QStringLiteral("preparing the streams"), rows.errorText());
            return false;
        }
        const int n = list ? list->size() : 0;
        Progress progress(this, StreamPhase, n);
        for (int k = 1; k <= n; ++k) {
            const cStream *s = list->at(k - 1);
            const RowWriter::Values values {{QStringLiteral(":id"), qint64(s->id)},
                {QStringLiteral(":channel_id"), qint64(s->channel_id)},
                {QStringLiteral(":url"), s->url},
                {QStringLiteral(":format_id"), qint64(s->format_id)},
                {QStringLiteral(":quality"), qint64(s->quality)}};
            if (!rows.write(values)) {
                logFailure(QStringLiteral("storing stream %1").arg(s->id), rows.errorText());
                return false;
            }
            progress.report(k);
        }
        rows.finish();
    }
    return transaction.commit();
}
