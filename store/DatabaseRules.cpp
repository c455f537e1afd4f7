// Repeat rules, wish lists and the broadcasts' states as the window asks for them.

#include "store/Database.h"

#include "core/LogCategories.h"
#include "store/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace
{

// cSendung::Periodical of a wish list.
constexpr int kWishListKind = 3;

} // namespace

// Returns 0 both for a broadcast without a rule and for a failed query, so callers cannot tell the
// two apart.
int Database::RepeatRuleOf(int broadcastId)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select periodical_recording_id from pdb_group_recording where "
                             "pdb_group_recording.sendungen_id = ?"));
    q.addBindValue(broadcastId);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// The list is empty when no member has the status and also when the query fails. The query sets no
// order for the ids.
QList<int> Database::RuleMembersWithStatus(int ruleId, int status)
{
    QList<int> ids;
    QSqlQuery q(connection());
    q.prepare(QStringLiteral(
        "select sendungen_id from pdb_group_recording join pdb_sendungen on pdb_sendungen.id = "
        "pdb_group_recording.sendungen_id AND pdb_sendungen.status = ? where "
        "pdb_group_recording.periodical_recording_id = ?"));
    // The values are bound by position: the status stands in the join condition, ahead of the rule
    // id in the where clause, so it must be added first.
    q.addBindValue(status);
    q.addBindValue(ruleId);
    if (q.exec()) {
        while (q.next())
            ids << q.value(0).toInt();
    }
    return ids;
}

// One matching row is enough, hence the limit. A failed query reads as "no such rule".
bool Database::HasRepeatRuleOfKind(int kind)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral(
        "select eintrag_typ from pdb_periodical_recording where eintrag_typ=? limit 1"));
    q.addBindValue(kind);
    return q.exec() && q.next();
}

// The duplicate test and the insert share one transaction. *newId is written only when the result
// is Stored, and newId may be null if the caller does not need the id.
Database::WishListWrite Database::AddWishList(const QString &keyword, int genreId, int *newId)
{
    QSqlDatabase db = connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return WishListWrite::Failed;
    // An empty keyword is bound as empty text, never as NULL, which no comparison would find.
    const QString stored = keyword.isNull() ? QStringLiteral("") : keyword;
    QSqlQuery q(db);
    // Keyword and genre count together: the same keyword with genre 4 and with genre 5 makes two
    // separate wish lists.
    q.prepare(QStringLiteral("select eintrag_typ from pdb_periodical_recording where "
                             "eintrag_typ=? AND stichwort=? AND genre_id=?"));
    q.addBindValue(kWishListKind);
    q.addBindValue(stored);
    q.addBindValue(genreId);
    if (!q.exec()) {
        qCWarning(lcStore) << "wish list: the duplicate test failed:" << q.lastError().text();
        return WishListWrite::Failed;
    }
    if (q.next())
        return WishListWrite::Duplicate;
    // Ends the read before the insert writes to the same table.
    q.finish();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "insert into pdb_periodical_recording (sendungen_id, eintrag_typ, sendung_id, "
        "anzahl_teil, stichwort, genre_id) values (?, ?, ?, ?, ?, ?)"));
    insert.addBindValue(0);
    insert.addBindValue(kWishListKind);
    insert.addBindValue(0);
    insert.addBindValue(0);
    insert.addBindValue(stored);
    insert.addBindValue(genreId);
    if (!insert.exec()) {
        qCWarning(lcStore) << "wish list: the insert failed:" << insert.lastError().text();
        return WishListWrite::Failed;
    }
    // Taken right after the insert but handed out only after the commit, so a caller never
    // receives the id of a row that was not kept.
    const int id = insert.lastInsertId().toInt();
    if (!transaction.commit())
        return WishListWrite::Failed;
    if (newId)
        *newId = id;
    return WishListWrite::Stored;
}

// The wish list and its links to broadcasts go in one transaction, so a failure at the second
// delete does not commit the first. An id that matches no row still returns true.
bool Database::RemoveWishList(int id)
{
    QSqlDatabase db = connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete FROM pdb_periodical_recording where id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        qCWarning(lcStore) << "wish list: deleting the row failed:" << q.lastError().text();
        return false;
    }
    q.prepare(QStringLiteral("delete FROM relation_sendung_wishlist where "
                             "pdb_periodical_recording_id = ?"));
    // Preparing the query anew drops the earlier binding, so the id has to be added again.
    q.addBindValue(id);
    if (!q.exec()) {
        qCWarning(lcStore) << "wish list: deleting the links failed:" << q.lastError().text();
        return false;
    }
    return transaction.commit();
}

int Database::CountSendungenWithStatus(const QList<int> &statuses)
{
    // Without statuses there is nothing to count, and the statement would be built with an empty
    // "in ()".
    if (statuses.isEmpty())
        return 0;
    QStringList marks;
    // One placeholder for each status: three statuses give "in (?,?,?)", and the values are then
    // bound in the same order. Only the question marks are put into the SQL text.
    for (qsizetype i = 0; i < statuses.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select count(id) from pdb_sendungen where status in (%1)")
                  .arg(marks.join(QLatin1Char(','))));
    for (int status : statuses)
        q.addBindValue(status);
    // A failed query also gives 0, the same as no match.
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool Database::HasSendungWithStatus(int status)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select id from pdb_sendungen where status=? limit 1"));
    q.addBindValue(status);
    return q.exec() && q.next();
}

// Moves all broadcasts in one state to another with a single statement. True means that it ran,
// even if no broadcast was in the old state.
bool Database::ChangeSendungStatus(int from, int to)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("update pdb_sendungen set status=? where status=?"));
    // The new status comes first, as the set clause precedes the where clause; swapping the two
    // lines would reverse the change.
    q.addBindValue(to);
    q.addBindValue(from);
    return q.exec();
}
