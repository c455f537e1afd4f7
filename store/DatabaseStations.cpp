// The station catalogue writers of Database: broadcasters, channels with their genre and language
// links, and stream addresses, each with the ids the service lists as deleted.

#include "store/Database.h"

#include "store/BatchUpkeep.h"
#include "store/BulkWriteMap.h"
#include "store/CatalogueRows.h"
#include "store/CatalogueWrite.h"
#include "store/Log.h"
#include "store/SqlStatement.h"
#include "store/StoreSchema.h"
#include "store/WriteTransaction.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <memory>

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

// Deletes the listed ids from `table` and, when given, their entries of the word index
// `searchIndex`, so that the index names no row that is gone.
// A catalogue record whose id is missing (read as 0) or not a valid one is left out.
void skippedWithoutId(const char *what, int id)
{
    Log::instance()->writeToFile(QStringLiteral("store: %1 without a valid id (%2); not stored")
                                     .arg(QLatin1String(what))
                                     .arg(id));
}

bool deleteRows(QSqlDatabase db, const char *table, const QString &deletedIds,
    const char *searchIndex = nullptr)
{
    const QList<qint64> ids = deletedIdList(deletedIds, table);
    if (ids.isEmpty())
        return true;
    SqlStatement rows(db, QByteArray("delete from ") + table + " where id = ?");
    std::unique_ptr<SqlStatement> indexed;
    if (searchIndex)
        indexed = std::make_unique<SqlStatement>(
            db, QByteArray("delete from ") + searchIndex + " where rowid = ?");
    for (const SqlStatement *statement : {&rows, indexed.get()}) {
        if (statement && !statement->isPrepared()) {
            logFailure(
                QStringLiteral("deleting from ") + QLatin1String(table), statement->errorText());
            return false;
        }
    }
    for (const qint64 id : ids) {
        // An id without a row is no failure and has no effect.
        rows.bind(1, id);
        bool ok = rows.run();
        if (ok && indexed) {
            indexed->bind(1, id);
            ok = indexed->run();
        }
        if (!ok) {
            logFailure(QStringLiteral("deleting %1 from %2").arg(id).arg(QLatin1String(table)),
                rows.errorText().isEmpty() ? indexed->errorText() : rows.errorText());
            return false;
        }
    }
    return true;
}

// The word indexes of the station search, when the store has them (every store this build
// opened does).
bool hasSearchIndexes(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral(
               "select count(*) = 3 from sqlite_master where name in ('rdb_channel_search', "
               "'rdb_station_search', 'rdb_search_pending')")) &&
        q.next() && q.value(0).toBool();
}

// What a writer of broadcasters or channels does for the station search's word index of its
// table, inside its transaction, while the store's triggers are lifted (BatchUpkeep): it notes
// each row it inserted or changed, and after the batch the index takes the noted rows in, one
// statement for all. Into a table that was empty the index is built once from the whole table.
class SearchUpkeep
{
public:
    SearchUpkeep(QSqlDatabase db, int kind, bool wholeTable)
        : m_db(db)
        , m_kind(kind)
        , m_indexed(hasSearchIndexes(db))
        , m_wholeTable(wholeTable)
    {
        if (m_indexed && !m_wholeTable)
            m_note = std::make_unique<SqlStatement>(
                db, "insert or ignore into rdb_search_pending (kind, id) values (?, ?)");
    }
    bool isPrepared() const { return !m_note || m_note->isPrepared(); }
    QString errorText() const { return m_note ? m_note->errorText() : QString(); }

    // After a row was written: `changed` when the statement inserted or changed it.
    bool written(qint64 id, bool changed)
    {
        if (!m_note || !changed)
            return true;
        m_note->bind(1, qint64(m_kind));
        m_note->bind(2, id);
        return m_note->run();
    }

    bool finish()
    {
        if (!m_indexed)
            return true;
        QStringList statements;
        if (m_wholeTable) {
            statements << (m_kind == 0 ? QStringLiteral("delete from rdb_channel_search")
                                       : QStringLiteral("delete from rdb_station_search"))
                       << (m_kind == 0
                                  ? QStringLiteral("insert into rdb_channel_search (rowid, "
                                                   "searched) select id, coalesce(name,'') || ' | "
                                                   "' || coalesce(description,'') from "
                                                   "rdb_channels")
                                  : QStringLiteral("insert into rdb_station_search (rowid, "
                                                   "searched) select id, coalesce(name,'') from "
                                                   "rdb_stations"));
        }
        // Rows noted here, and any that other statements noted meanwhile.
        statements << StoreSchema::notedRowsStatements();
        QSqlQuery q(m_db);
        for (const QString &statement : std::as_const(statements)) {
            if (!q.exec(statement)) {
                logFailure(QStringLiteral("indexing the written rows"), q.lastError().text());
                return false;
            }
        }
        return true;
    }

private:
    QSqlDatabase m_db;
    int m_kind;
    bool m_indexed;
    bool m_wholeTable;
    std::unique_ptr<SqlStatement> m_note;
};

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
// stored links of a whole catalogue are read in one statement per link table.
bool collectIds(QSqlDatabase db, const QList<const ChannelRow *> &channels)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("create temp table if not exists catalogue_channel_ids "
                               "(id integer primary key)")) ||
        !q.exec(QStringLiteral("delete from temp.catalogue_channel_ids"))) {
        logFailure(QStringLiteral("collecting channel ids"), q.lastError().text());
        return false;
    }
    SqlStatement insert(db, "insert or ignore into temp.catalogue_channel_ids values (?)");
    if (!insert.isPrepared()) {
        logFailure(QStringLiteral("collecting channel ids"), insert.errorText());
        return false;
    }
    for (const ChannelRow *c : channels) {
        insert.bind(1, qint64(c->id));
        if (!insert.run()) {
            logFailure(QStringLiteral("collecting channel ids"), insert.errorText());
            return false;
        }
    }
    return true;
}

// One link table of the channels (genres or languages): `links` gives a channel's new values.
struct LinkTable {
    const char *table;
    const char *column;
    const char *what;
    QList<int> (*links)(const ChannelRow &);
};

// Gives each listed channel exactly the links of its record (a channel listed twice, those of
// its last record). A channel whose stored links are already those, in the same order, is left
// as it is: a catalogue update rewrites only the links that changed. `storedNone` when the link
// table holds no row, so that there is nothing to read.
bool writeLinks(QSqlDatabase db, const QList<const ChannelRow *> &channels,
    const QHash<qint64, int> &last, const LinkTable &links, bool storedNone)
{
    const QByteArray table(links.table);
    const QByteArray column(links.column);
    QHash<qint64, QList<int>> stored;
    if (!storedNone) {
        SqlStatement read(db,
            "select channel_id, " + column + " from " + table +
                " where channel_id in (select id from temp.catalogue_channel_ids) order by "
                "channel_id, rowid");
        if (!read.isPrepared()) {
            logFailure(QStringLiteral("reading the channel links"), read.errorText());
            return false;
        }
        while (read.next())
            stored[read.intValue(0)].append(int(read.intValue(1)));
        if (!read.errorText().isEmpty()) {
            logFailure(QStringLiteral("reading the channel links"), read.errorText());
            return false;
        }
    }
    SqlStatement remove(db, "delete from " + table + " where channel_id = ?");
    SqlStatement insert(db, "insert into " + table + " (channel_id," + column + ") values (?,?)");
    if (!remove.isPrepared() || !insert.isPrepared()) {
        logFailure(QStringLiteral("preparing channel links"),
            remove.isPrepared() ? insert.errorText() : remove.errorText());
        return false;
    }
    for (int i = 0; i < channels.size(); ++i) {
        const ChannelRow *c = channels[i];
        const qint64 id = qint64(c->id);
        if (last.value(id) != i)
            continue;
        const QList<int> wanted = links.links(*c);
        const auto known = stored.constFind(id);
        if (known == stored.constEnd() ? wanted.isEmpty() : known.value() == wanted)
            continue;
        if (known != stored.constEnd()) {
            remove.bind(1, id);
            if (!remove.run()) {
                logFailure(
                    QStringLiteral("removing the links of channel %1").arg(id), remove.errorText());
                return false;
            }
        }
        for (const int value : wanted) {
            insert.bind(1, id);
            insert.bind(2, qint64(value));
            if (!insert.run()) {
                logFailure(QStringLiteral("linking channel %1 to %2 %3")
                               .arg(id)
                               .arg(QLatin1String(links.what))
                               .arg(value),
                    insert.errorText());
                return false;
            }
        }
    }
    return true;
}

// `storedNone` when both link tables hold no row.
bool rebuildLinks(QSqlDatabase db, const QList<const ChannelRow *> &channels, bool storedNone)
{
    if (!storedNone && !collectIds(db, channels))
        return false;
    QHash<qint64, int> last;
    for (int i = 0; i < channels.size(); ++i)
        last.insert(qint64(channels[i]->id), i);
    const LinkTable genres {"relation_channel_genre", "genre_id", "genre",
        [](const ChannelRow &c) { return c.genres; }};
    const LinkTable languages {"relation_channel_sprachen", "sprachen_id", "language",
        [](const ChannelRow &c) { return c.sprachen; }};
    const bool ok = writeLinks(db, channels, last, genres, storedNone) &&
        writeLinks(db, channels, last, languages, storedNone);
    if (!storedNone)
        QSqlQuery(db).exec(QStringLiteral("delete from temp.catalogue_channel_ids"));
    return ok;
}

} // namespace

// The three catalogue writers run inside a write transaction (their own, or the one of a
// CatalogueWrite for a whole answer), with the store's row-by-row upkeep of their tables lifted
// for the batch (BatchUpkeep, SearchUpkeep). A record is inserted, or, when its id is stored
// already, its row takes the record's values (a row that holds them already is not written
// again).

CatalogueWrite::CatalogueWrite(Database *store)
    : m_store(store)
    , m_db(store->connection())
{
    m_map = std::make_unique<BulkWriteMap>(m_db);
    m_transaction = std::make_unique<WriteTransaction>(m_db);
}

// The transaction ends (rolled back when not committed) before the memory map is put back.
CatalogueWrite::~CatalogueWrite()
{
    m_transaction.reset();
    m_map.reset();
}

bool CatalogueWrite::isActive() const
{
    return !m_failed && m_transaction->isActive();
}

bool CatalogueWrite::stations(const QList<BroadcasterRow> &list, const QString &deletedIds)
{
    if (!isActive())
        return false;
    if (!m_store->writeSenderRows(m_db, list, deletedIds))
        rollback();
    return isActive();
}

bool CatalogueWrite::channels(const QList<ChannelRow> &list, const QString &deletedIds)
{
    if (!isActive())
        return false;
    if (!m_store->writeChannelRows(m_db, list, deletedIds))
        rollback();
    return isActive();
}

bool CatalogueWrite::streams(const QList<StreamRow> &list, const QString &deletedIds)
{
    if (!isActive())
        return false;
    if (!m_store->writeStreamRows(m_db, list, deletedIds))
        rollback();
    return isActive();
}

bool CatalogueWrite::commit()
{
    if (!isActive()) {
        rollback();
        return false;
    }
    return m_transaction->commit();
}

void CatalogueWrite::rollback()
{
    m_failed = true;
    m_transaction->rollback();
}

bool Database::UpdateSenderList(const QList<BroadcasterRow> &list, const QString &deletedIds)
{
    CatalogueWrite write(this);
    return write.stations(list, deletedIds) && write.commit();
}

bool Database::UpdateChannelList(const QList<ChannelRow> &list, const QString &deletedIds)
{
    CatalogueWrite write(this);
    return write.channels(list, deletedIds) && write.commit();
}

bool Database::UpdateStreamList(const QList<StreamRow> &list, const QString &deletedIds)
{
    CatalogueWrite write(this);
    return write.streams(list, deletedIds) && write.commit();
}

bool Database::writeSenderRows(
    QSqlDatabase db, const QList<BroadcasterRow> &list, const QString &deletedIds)
{
    BatchUpkeep upkeep(db, {QStringLiteral("rdb_stations")});
    if (!upkeep.begin())
        return false;
    // Deleted first: a broadcaster both listed and deleted is one the service brings back.
    if (!deleteRows(db, "rdb_stations", deletedIds, "rdb_station_search"))
        return false;
    {
        SearchUpkeep search(db, 1, upkeep.wasEmpty(QStringLiteral("rdb_stations")));
        SqlStatement rows(db,
            "insert into rdb_stations (id,name,homepage,typ_id,land_id,region_id,logo60,logo190) "
            "values (?1,?2,?3,?4,?5,0,?6,'logo190') on conflict (id) do update set "
            "name=excluded.name,homepage=excluded.homepage,typ_id=excluded.typ_id,"
            "land_id=excluded.land_id,region_id=0,logo60=excluded.logo60 where name is not "
            "excluded.name or homepage is not excluded.homepage or typ_id is not "
            "excluded.typ_id or land_id is not excluded.land_id or region_id is not 0 or "
            "logo60 is not excluded.logo60");
        if (!rows.isPrepared() || !search.isPrepared()) {
            logFailure(QStringLiteral("preparing the broadcasters"),
                rows.isPrepared() ? search.errorText() : rows.errorText());
            return false;
        }
        const int n = int(list.size());
        Progress progress(this, StationPhase, n);
        for (int k = 1; k <= n; ++k) {
            progress.report(k);
            const BroadcasterRow *s = &list.at(k - 1);
            if (s->id <= 0) {
                skippedWithoutId("broadcaster", s->id);
                continue;
            }
            rows.bind(1, qint64(s->id));
            rows.bind(2, s->name);
            rows.bind(3, s->homepage);
            rows.bind(4, qint64(s->typ_id));
            rows.bind(5, qint64(s->land_id));
            rows.bind(6, s->logo60);
            if (!rows.run() || !search.written(s->id, rows.changes() > 0)) {
                logFailure(QStringLiteral("storing broadcaster %1").arg(s->id),
                    rows.errorText().isEmpty() ? search.errorText() : rows.errorText());
                return false;
            }
        }
        if (!search.finish())
            return false;
    }
    return upkeep.finish();
}

bool Database::writeChannelRows(
    QSqlDatabase db, const QList<ChannelRow> &list, const QString &deletedIds)
{
    BatchUpkeep upkeep(db,
        {QStringLiteral("rdb_channels"), QStringLiteral("relation_channel_genre"),
            QStringLiteral("relation_channel_sprachen")});
    if (!upkeep.begin())
        return false;
    SearchUpkeep search(db, 0, upkeep.wasEmpty(QStringLiteral("rdb_channels")));
    // A record without an id would become station 0, with the links of every such record.
    QList<const ChannelRow *> channels;
    channels.reserve(list.size());
    for (const ChannelRow &c : list) {
        if (c.id > 0)
            channels << &c;
        else
            skippedWithoutId("channel", c.id);
    }
    {
        // The rating totals belong to the rating lists: a catalogue change leaves them alone.
        SqlStatement rows(db,
            "insert into rdb_channels (id,station_id,name,description,description_en,"
            "creationtime,changetime,on_air_anytime,ratingsum,ratingcount) values "
            "(?1,?2,?3,?4,?5,?6,?7,1,0,0) on conflict (id) do update set "
            "station_id=excluded.station_id,name=excluded.name,description=excluded.description,"
            "description_en=excluded.description_en,creationtime=excluded.creationtime,"
            "changetime=excluded.changetime,on_air_anytime=1 where station_id is not "
            "excluded.station_id or name is not excluded.name or description is not "
            "excluded.description or description_en is not excluded.description_en or "
            "creationtime is not excluded.creationtime or changetime is not excluded.changetime "
            "or on_air_anytime is not 1");
        if (!rows.isPrepared() || !search.isPrepared()) {
            logFailure(QStringLiteral("preparing the channels"),
                rows.isPrepared() ? search.errorText() : rows.errorText());
            return false;
        }
        const int n = int(channels.size());
        Progress progress(this, ChannelPhase, n);
        for (int k = 1; k <= n; ++k) {
            progress.report(k);
            const ChannelRow *c = channels.at(k - 1);
            if (c->changetime.isEmpty()) {
                // The table demands a change time; such a record is the service's slip.
                Log::instance()->writeToFile(
                    QStringLiteral("store: channel %1 has no change time; not stored").arg(c->id));
                continue;
            }
            rows.bind(1, qint64(c->id));
            rows.bind(2, qint64(c->station_id));
            rows.bind(3, c->name);
            rows.bind(4, c->description);
            rows.bind(5, c->description_en);
            rows.bind(6, c->creationtime);
            rows.bind(7, c->changetime);
            if (!rows.run() || !search.written(c->id, rows.changes() > 0)) {
                logFailure(QStringLiteral("storing channel %1").arg(c->id),
                    rows.errorText().isEmpty() ? search.errorText() : rows.errorText());
                return false;
            }
        }
        const bool linksNone = upkeep.wasEmpty(QStringLiteral("relation_channel_genre")) &&
            upkeep.wasEmpty(QStringLiteral("relation_channel_sprachen"));
        if (n > 0 && !rebuildLinks(db, channels, linksNone))
            return false;
    }
    // Deleted last: a channel both listed and deleted is gone.
    return deleteRows(db, "rdb_channels", deletedIds, "rdb_channel_search") && search.finish() &&
        upkeep.finish();
}

bool Database::writeStreamRows(
    QSqlDatabase db, const QList<StreamRow> &list, const QString &deletedIds)
{
    BatchUpkeep upkeep(db, {QStringLiteral("rdb_streams")});
    if (!upkeep.begin() || !deleteRows(db, "rdb_streams", deletedIds))
        return false;
    {
        SqlStatement rows(db,
            "insert into rdb_streams (id,channel_id,url,format_id,quality,durationconnect,"
            "creationtime,changetime) values (?1,?2,?3,?4,?5,0,0,0) on conflict (id) do update "
            "set channel_id=excluded.channel_id,url=excluded.url,format_id=excluded.format_id,"
            "quality=excluded.quality where channel_id is not excluded.channel_id or url is not "
            "excluded.url or format_id is not excluded.format_id or quality is not "
            "excluded.quality");
        if (!rows.isPrepared()) {
            logFailure(QStringLiteral("preparing the streams"), rows.errorText());
            return false;
        }
        const int n = int(list.size());
        Progress progress(this, StreamPhase, n);
        for (int k = 1; k <= n; ++k) {
            const StreamRow *s = &list.at(k - 1);
            if (s->id <= 0 || s->channel_id <= 0) {
                // A stream of station 0 would be offered for no station at all.
                Log::instance()->writeToFile(
                    QStringLiteral("store: stream %1 of channel %2 without a valid id; not stored")
                        .arg(s->id)
                        .arg(s->channel_id));
                progress.report(k);
                continue;
            }
            rows.bind(1, qint64(s->id));
            rows.bind(2, qint64(s->channel_id));
            rows.bind(3, s->url);
            rows.bind(4, qint64(s->format_id));
            rows.bind(5, qint64(s->quality));
            if (!rows.run()) {
                logFailure(QStringLiteral("storing stream %1").arg(s->id), rows.errorText());
                return false;
            }
            progress.report(k);
        }
    }
    return upkeep.finish();
}
