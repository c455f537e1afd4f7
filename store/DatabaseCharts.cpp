// The station chart and the rating-total writers of Database.

#include "store/Database.h"

#include "store/Log.h"
#include "store/WriteTransaction.h"
#include "store/cRating.h"
#include "store/cTopsenderEntry.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

// Every genre keeps the places of its first hundred stations.
constexpr int PlacesPerGenre = 100;

// Takes the text from the query's last error, so pass the query that failed before it runs
// anything else.
void logFailure(const QString &what, const QSqlQuery &q)
{
    Log::instance()->writeToFile(
        QStringLiteral("store: %1 failed: %2").arg(what, q.lastError().text()));
}

// For statements without bound values or results to read; the SQL text itself names the failed
// step in the log.
bool run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    logFailure(sql, q);
    return false;
}

// Places of one chart table by genre: the overall chart under genre 0, and under every main genre
// the charted channels linked to it or to one of its sub-genres, each channel once.
bool writePlacements(
    QSqlDatabase db, const QList<int> &genres, const QString &chart, const QString &placements)
{
    // The three statements are prepared once and run again for each genre. Table names cannot be
    // bound as values, so arg() puts them into the text, replacing every %1 at once.
    QSqlQuery overall(db);
    QSqlQuery byGenre(db);
    QSqlQuery insert(db);
    const bool prepared =
        overall.prepare(QStringLiteral("SELECT id from %1 ORDER BY %1.time DESC LIMIT %2")
                            .arg(chart)
                            .arg(PlacesPerGenre)) &&
        byGenre.prepare(
            QStringLiteral("SELECT %1.id from %1 JOIN relation_channel_genre as channelGenre "
                           "WHERE %1.id = channelGenre.channel_id AND (channelGenre.genre_id IN "
                           "(SELECT id from relation_genre_genre where main_id = ?) OR "
                           "channelGenre.genre_id = ?) GROUP BY %1.id ORDER BY %1.time DESC "
                           "LIMIT %2")
                .arg(chart)
                .arg(PlacesPerGenre)) &&
        insert.prepare(QStringLiteral("INSERT INTO %1 (channel_id,main_genre_id,platzierung) "
                                      "values(?,?,?)")
                           .arg(placements));
    if (!prepared) {
        // The && chain stops at the first prepare that fails, so the queries after it carry no
        // error yet. The first one with a valid error is therefore the one to report, and `insert`
        // is what remains.
        logFailure(QStringLiteral("preparing the places of ") + chart,
            overall.lastError().isValid()       ? overall
                : byGenre.lastError().isValid() ? byGenre
                                                : insert);
        return false;
    }

    for (const int genre : genres) {
        QSqlQuery &select = genre < 1 ? overall : byGenre;
        if (genre >= 1) {
            // The same genre fills both marks: the first finds its sub-genres, the second the
            // channels linked to it directly. If genre 5 has sub-genre 51, a channel linked to
            // both joins twice, and GROUP BY turns that into one row.
            byGenre.bindValue(0, genre);
            byGenre.bindValue(1, genre);
        }
        if (!select.exec()) {
            logFailure(QStringLiteral("reading the places of ") + chart, select);
            return false;
        }
        // The ids are copied out and the select is finished first, so no read is open while the
        // places are inserted.
        QList<qint64> ids;
        while (select.next())
            ids.append(select.value(0).toLongLong());
        select.finish();
        // Places start again at 1 for each genre and follow the falling time: ids 40, 12, 7 get
        // places 1, 2, 3. Channels with equal times still get different places. A genre without
        // charted channels stores no rows.
        int place = 1;
        for (const qint64 id : ids) {
            insert.bindValue(0, id);
            insert.bindValue(1, genre);
            insert.bindValue(2, place++);
            if (!insert.exec()) {
                logFailure(QStringLiteral("storing a place of ") + chart, insert);
                return false;
            }
        }
    }
    insert.finish();
    return true;
}

} // namespace

// Moves the current chart to the last-entry table, stores the new one and works out the places of
// both again, all in one transaction. A null or empty list leaves the current chart empty. The
// entries stay with the caller: unlike UpdateRating, nothing here deletes them or clears the list.
bool Database::UpdateTopsender(QList<cTopsenderEntry *> *list)
{
    QSqlDatabase db = connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;

    // The order matters: the last-entry table is emptied, takes over the current chart, and only
    // then is the current chart deleted. Deleting it earlier would leave nothing to copy.
    if (!run(db, QStringLiteral("delete from rdb_topsender_last_entry")) ||
        !run(db,
            QStringLiteral("insert into rdb_topsender_last_entry (id,time) "
                           "select id,time from rdb_topsender")) ||
        !run(db, QStringLiteral("delete from rdb_topsender")))
        return false;

    {
        QSqlQuery insert(db);
        if (!insert.prepare(
                QStringLiteral("insert into rdb_topsender (id,time) values (:id,:time)"))) {
            logFailure(QStringLiteral("preparing the chart"), insert);
            return false;
        }
        QSet<quint32> seen;
        if (list) {
            for (const cTopsenderEntry *entry : *list) {
                // A channel holds one place; the service's first figure for it counts.
                if (seen.contains(entry->id)) {
                    Log::instance()->writeToFile(
                        QStringLiteral("store: chart names channel %1 twice; the second is skipped")
                            .arg(entry->id));
                    continue;
                }
                seen.insert(entry->id);
                insert.bindValue(QStringLiteral(":id"), qint64(entry->id));
                // SQLite keeps signed 64-bit integers; the service's figures are 32-bit.
                insert.bindValue(QStringLiteral(":time"),
                    qint64(qMin<quint64>(entry->value, quint64(INT64_MAX))));
                if (!insert.exec()) {
                    logFailure(QStringLiteral("storing chart entry %1").arg(entry->id), insert);
                    return false;
                }
            }
        }
    }

    // writePlacements only inserts, so both place tables must be empty first or old places would
    // remain beside the new ones.
    if (!run(db, QStringLiteral("delete from rdb_topsender_platzierung")) ||
        !run(db, QStringLiteral("delete from rdb_topsender_last_entry_platzierung")))
        return false;

    // Genre 0 selects the overall chart in writePlacements; the main genres follow it.
    QList<int> genres {0};
    {
        QSqlQuery q(db);
        // A main genre is one that does not appear as a sub-genre, that is, as an id in
        // relation_genre_genre.
        if (!q.exec(QStringLiteral(
                "SELECT define_genre.id FROM define_genre where define_genre.id not in "
                "(select id from relation_genre_genre) ORDER BY define_genre.sequence"))) {
            logFailure(QStringLiteral("reading the main genres"), q);
            return false;
        }
        while (q.next())
            genres.append(q.value(0).toInt());
    }

    if (!writePlacements(db, genres, QStringLiteral("rdb_topsender"),
            QStringLiteral("rdb_topsender_platzierung")) ||
        !writePlacements(db, genres, QStringLiteral("rdb_topsender_last_entry"),
            QStringLiteral("rdb_topsender_last_entry_platzierung")))
        return false;

    // Every failure above returns before this point, so the chart and its places are committed
    // together or not at all.
    return transaction.commit();
}

bool Database::UpdateSenderRating(QList<cRating *> *list)
{
    // The marks must stay in the order sum, count, id, because UpdateRating binds them by
    // position.
    return UpdateRating(list,
        QStringLiteral("update rdb_channels set ratingsum = ?, ratingcount = ? "
                       "where id = ?"));
}

bool Database::UpdatePodcastRating(QList<cRating *> *list)
{
    return UpdateRating(list,
        QStringLiteral("update pdb_podcasts set ratingsum = ?, ratingcount = ? "
                       "where id = ?"));
}

// Takes over the entries: they are deleted and the list is emptied on success and on failure, so
// the caller must not use them afterwards. The list object itself stays with the caller. A null
// list counts as success.
bool Database::UpdateRating(QList<cRating *> *list, const QString &sql)
{
    if (!list)
        return true;
    // From here on a failure only clears `ok` instead of returning, so the clean-up at the end is
    // always reached.
    bool ok = false;
    {
        QSqlDatabase db = connection();
        WriteTransaction transaction(db);
        QSqlQuery q(db);
        ok = transaction.isActive() && q.prepare(sql);
        // Without an active transaction prepare() was not called and `q` has no error to log.
        if (transaction.isActive() && !ok)
            logFailure(QStringLiteral("preparing the ratings"), q);
        // The first failing entry ends the loop through `ok`, and the commit is then skipped for
        // the whole list.
        for (int i = 0; ok && i < list->size(); ++i) {
            const cRating *r = list->at(i);
            q.bindValue(0, qint64(r->sum));
            q.bindValue(1, qint64(r->ct));
            q.bindValue(2, qint64(r->id));
            // An id without a row changes nothing; only a failing statement fails the list.
            if (!q.exec()) {
                logFailure(QStringLiteral("storing the ratings of %1").arg(r->id), q);
                ok = false;
            }
        }
        q.finish();
        if (ok)
            ok = transaction.commit();
    }
    // Runs after the block has closed the query and the transaction; the entries are needed until
    // the last bind.
    qDeleteAll(*list);
    list->clear();
    return ok;
}
