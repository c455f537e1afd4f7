// The podcast writers of Database: the service's podcast directory with its genre links and
// deleted ids, and the service's list of new episodes.

#include "core/LogCategories.h"
#include "store/Database.h"

#include "core/PlayerHelpers.h"
#include "store/CatalogueRows.h"
#include "store/EpisodeAddresses.h"
#include "store/Log.h"
#include "store/RowWriter.h"
#include "store/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace
{

// Both texts go into one arg() call, which fills the two places in a single pass; a "%1" inside an
// error text therefore stays as it is.
void logFailure(const QString &what, const QString &error)
{
    Log::instance()->writeToFile(QStringLiteral("store: %1 failed: %2").arg(what, error));
}

// The failure is already logged when this returns false, so callers can chain several calls with
// || and simply leave at the first one that fails.
bool prepare(QSqlQuery &q, const QString &sql, const char *what)
{
    if (q.prepare(sql))
        return true;
    logFailure(QLatin1String(what), q.lastError().text());
    return false;
}

// Executes with the values bound at that moment, so the loops below prepare a statement once and
// only bind anew before each call.
bool run(QSqlQuery &q, const QString &what)
{
    if (q.exec())
        return true;
    logFailure(what, q.lastError().text());
    return false;
}

// The service's text of deleted podcast ids, "5,7,": decimal ids, empty parts naming none.
bool deletePodcasts(QSqlDatabase db, const QString &deletedIds)
{
    const QStringList parts = deletedIds.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Having nothing to delete counts as success; otherwise UpdatePodcastList() would leave
    // without committing the podcasts it has just written.
    if (parts.isEmpty())
        return true;
    QSqlQuery q(db);
    if (!prepare(q, QStringLiteral("delete from pdb_podcasts where id = ?"), "deleting podcasts"))
        return false;
    for (const QString &part : parts) {
        bool isNumber = false;
        // Base 10 is fixed, so "007" reads as 7 and "0x1F" is refused. Trimming lets " 7" pass as
        // 7.
        const qint64 id = part.trimmed().toLongLong(&isNumber, 10);
        if (!isNumber) {
            // A part that is no number costs only itself: with "5,x,7" the podcasts 5 and 7 are
            // still deleted. At most 40 characters of it reach the log.
            Log::instance()->writeToFile(
                QStringLiteral("store: deleted podcast id \"%1\" is no id; skipped")
                    .arg(part.left(40)));
            continue;
        }
        q.bindValue(0, id);
        // A failing database, unlike an unreadable part, ends the whole update: the caller returns
        // before its commit().
        if (!run(q, QStringLiteral("deleting podcast %1").arg(id)))
            return false;
    }
    q.finish();
    return true;
}

} // namespace

// Writes each podcast and its genre links, then applies the deletions, all in one transaction.
// True means that the commit succeeded; each earlier failure returns before commit(). An id that
// is both in the list and among the deleted ones ends up deleted, because the deletions run last.
bool Database::UpdatePodcastList(const QList<PodcastRow> &list, const QString &deletedIds)
{
    QSqlDatabase db = connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    {
        // A stored podcast keeps its subscription, its change time and its ratings; its episode
        // count is counted anew.
        RowWriter rows(db,
            QStringLiteral("insert into pdb_podcasts (id,folgen_count,url,titel,description,"
                           "homepage,channel_id,sprache_id,logo,creationtime,podcast_status,"
                           "zuletzt_aktualisiert,ratingsum,ratingcount,autor) values (:id,0,:url,"
                           ":titel,:description,:homepage,:channel_id,:sprache_id,:logo,"
                           ":creationtime,0,0,0,0,:autor)"),
            QStringLiteral("update pdb_podcasts set url=:url,channel_id=:channel_id,titel=:titel,"
                           "description=:description,homepage=:homepage,creationtime="
                           ":creationtime,sprache_id=:sprache_id,logo=:logo,autor=:autor,"
                           "folgen_count=(select count(*) from pdb_podcast_folgen where "
                           "podcast_id=:id) where id=:id"));
        if (!rows.isPrepared()) {
            logFailure(QStringLiteral("preparing the podcasts"), rows.errorText());
            return false;
        }
        QSqlQuery unlink(db);
        QSqlQuery link(db);
        if (!prepare(unlink,
                QStringLiteral("delete from relation_podcast_genre where podcast_id=:podcast_id"),
                "preparing the podcast genre links") ||
            !prepare(link,
                QStringLiteral("insert into relation_podcast_genre (podcast_id,genre_id) values "
                               "(:podcast_id,:genre_id)"),
                "preparing the podcast genre links"))
            return false;

        // A podcast inserted here starts with podcast_status 0, which UpdatePodcastFolgenList()
        // treats as unsubscribed, and with an episode count of 0. The update statement leaves the
        // status alone and counts the stored episodes.
        for (const PodcastRow &p : list) {
            // One set of values serves both the insert and the update, which name the same ten
            // placeholders. A placeholder added to the statements needs its entry here too. An
            // empty logo address is stored as the NoLogo text.
            const RowWriter::Values values {{QStringLiteral(":id"), qint64(p.id)},
                {QStringLiteral(":url"), p.url},
                {QStringLiteral(":titel"), PlayerHelpers::unicodeToString(p.titel)},
                {QStringLiteral(":description"), p.description},
                {QStringLiteral(":homepage"), p.homepage},
                {QStringLiteral(":channel_id"), qint64(p.channel_id)},
                {QStringLiteral(":sprache_id"), qint64(p.sprache_id)},
                {QStringLiteral(":logo"),
                    p.logo.isEmpty() ? QString::fromLatin1(PodcastRow::NoLogo) : p.logo},
                {QStringLiteral(":creationtime"), p.creationtime},
                {QStringLiteral(":autor"), p.autor}};
            if (!rows.write(values)) {
                logFailure(QStringLiteral("storing podcast %1").arg(p.id), rows.errorText());
                return false;
            }
            // The old links go first, so that genres the service no longer names disappear: stored
            // links 3 and 5 with a new list of 5 and 8 leave 5 and 8. An empty genre list leaves
            // the podcast without links.
            unlink.bindValue(QStringLiteral(":podcast_id"), qint64(p.id));
            if (!run(unlink, QStringLiteral("unlinking the genres of podcast %1").arg(p.id)))
                return false;
            for (const int genre : p.genreIds) {
                link.bindValue(QStringLiteral(":podcast_id"), qint64(p.id));
                link.bindValue(QStringLiteral(":genre_id"), genre);
                if (!run(link,
                        QStringLiteral("linking podcast %1 to genre %2").arg(p.id).arg(genre)))
                    return false;
            }
        }
        // The statements are finished here and destroyed with the block, so none of them is still
        // active during the deletions and the commit.
        rows.finish();
        unlink.finish();
        link.finish();
    }
    if (!deletePodcasts(db, deletedIds))
        return false;
    return transaction.commit();
}

// Marks the old episodes, then prunes, looks up and inserts entry by entry, and announces the
// change after the commit. An empty list still runs the marking, commits and emits the signal.
bool Database::UpdatePodcastFolgenList(const QList<EpisodeRow> &list)
{
    QSqlDatabase db = connection();
    bool ok = false;
    {
        WriteTransaction transaction(db);
        if (!transaction.isActive())
            return false;
        // "Not downloaded" is a missing path, whichever way it was stored.
        QSqlQuery prune(db);
        QSqlQuery known(db);
        QSqlQuery insert(db);
        QSqlQuery mark(db);
        // All four statements are prepared before the first one runs, so one that cannot be
        // prepared ends the update before any row has changed.
        if (!prepare(prune,
                QStringLiteral("delete from pdb_podcast_folgen where (datei_pfad is null or "
                               "datei_pfad = '') and podcast_id = :id and (select count(id) from "
                               "pdb_podcasts where id = :id and podcast_status = 0) = 1"),
                "preparing the episode pruning") ||
            !prepare(known,
                QStringLiteral(
                    "select 1 from pdb_podcast_folgen where enclosure_url = :url limit 1"),
                "preparing the episode look-up") ||
            !prepare(insert,
                QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, description, "
                               "datum, enclosure_url, enclosure_size, enclosure_mime_type, "
                               "schon_gehoert) values (:podcast_id, :titel, :description, "
                               ":datum, :enclosure_url, :enclosure_size, :enclosure_mime_type, "
                               "0)"),
                "preparing the episode insert") ||
            !prepare(mark,
                QStringLiteral("update pdb_podcast_folgen set schon_gehoert = 1 where (select "
                               "count(id) from pdb_podcasts where id = pdb_podcast_folgen."
                               "podcast_id and podcast_status = 0) = 1"),
                "preparing the episode marking"))
            return false;
        // The marking has to run before the loop: it sets every stored episode of an unsubscribed
        // podcast to heard, while the episodes inserted afterwards keep their 0 and count as
        // unheard.
        if (!run(mark, QStringLiteral("marking the episodes of unsubscribed podcasts")))
            return false;
        // Addresses are compared and stored trimmed, also against rows stored with blanks.
        bool blankKeysRead = false;
        // The look-up below compares addresses exactly and would miss a row stored with blanks
        // around its address, so these are collected once beforehand. The flag tells a failed read
        // from a set that is merely empty.
        const QSet<QString> blankKeys = EpisodeAddresses::storedWithBlanks(db, &blankKeysRead);
        if (!blankKeysRead)
            return false;

        const int n = int(list.size());
        // Counting from 1 makes the progress below come out as entries done: with 50 entries it
        // logs 40 at k = 20 and 80 at k = 40. Fewer than 20 entries log nothing.
        for (int k = 1; k <= n; ++k) {
            const EpisodeRow *f = &list.at(k - 1);
            // Pruning comes before the look-up, so a listed episode whose row it removed is no
            // longer found there and is inserted afresh. Episodes with a file path, and those of
            // podcasts with another status, stay.
            prune.bindValue(QStringLiteral(":id"), f->podcast_id);
            if (!run(
                    prune, QStringLiteral("pruning the episodes of podcast %1").arg(f->podcast_id)))
                return false;
            // The address is the episode's key: one row per address.
            const QString address = f->enclosure_url.trimmed();
            bool stored = blankKeys.contains(address);
            if (!stored) {
                // The query also sees rows inserted earlier in this transaction, so an address
                // listed twice is not stored twice.
                known.bindValue(QStringLiteral(":url"), address);
                if (!run(known, QStringLiteral("looking up an episode")))
                    return false;
                stored = known.next();
                // Ends the read before the insert writes to the same table, and frees the
                // statement for the next address.
                known.finish();
            }
            // An episode that is already stored is left as it is; a changed title or description
            // in the list does not reach its row.
            if (!stored) {
                insert.bindValue(QStringLiteral(":podcast_id"), f->podcast_id);
                insert.bindValue(QStringLiteral(":titel"), f->titel);
                insert.bindValue(QStringLiteral(":description"), f->description);
                insert.bindValue(QStringLiteral(":datum"), f->datum);
                insert.bindValue(QStringLiteral(":enclosure_url"), address);
                insert.bindValue(QStringLiteral(":enclosure_size"), f->enclosure_size);
                insert.bindValue(QStringLiteral(":enclosure_mime_type"), f->enclosure_mime_type);
                if (!run(insert,
                        QStringLiteral("storing an episode of podcast %1").arg(f->podcast_id)))
                    return false;
            }
            // The product is taken in 64 bits, because k * 100 would overflow an int from 21474837
            // entries on.
            if (k % 20 == 0)
                qCDebug(lcStore).noquote()
                    << QStringLiteral("Update Podcasts Folge: %1 %").arg(qint64(k) * 100 / n);
        }
        prune.finish();
        insert.finish();
        mark.finish();
        // The result leaves the block in ok, so that the queries and the transaction are gone
        // before the signal goes out. Receivers that read the store in response find the committed
        // rows.
        ok = transaction.commit();
    }
    if (!ok)
        return false;
    qCDebug(lcStore).noquote() << "Update Podcasts Folge: fertig";
    // The podcasts counting their unheard episodes live above the store; they count anew.
    Q_EMIT podcastEpisodesWritten();
    return true;
}
