// The programme-guide writers of Database: the guide items of the service's answers, the web
// search's result, and the purge of ended entries.

#include "store/Database.h"

#include "store/BulkWriteMap.h"
#include "store/GuideItem.h"
#include "store/GuidePlanning.h"
#include "store/Log.h"
#include "store/SqlStatement.h"
#include "store/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace
{

void logFailure(const QString &what, const QString &error)
{
    Log::instance()->writeToFile(QStringLiteral("store: %1 failed: %2").arg(what, error));
}

void logFailure(const QString &what, const QSqlQuery &q)
{
    logFailure(what, q.lastError().text());
}

// Texts are stored as empty text, never NULL, so that a lookup by value finds them again.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// The guide's columns as GuideColumns lists them: the ones an answer brings, then the match key
// (sendung_id, datum, orig), which is written on insert only.
struct ColumnNames {
    QByteArrayList content;
    QByteArrayList key;
};

const ColumnNames &columnNames()
{
    static const ColumnNames names = [] {
        ColumnNames n;
        GuideColumns().forEachColumn([&n](const char *name, GuideColumns::Role role, const auto &) {
            (role == GuideColumns::Role::Key ? n.key : n.content) << QByteArray(name);
        });
        return n;
    }();
    return names;
}

// The insert of a new row of `table` (pdb_sendungen or pdb_websearch_sendungen): the guide's
// columns, then the key, then a fresh row's state (a guide entry without file, unheard,
// unprotected).
QByteArray insertStatement(const char *table)
{
    const ColumnNames &names = columnNames();
    QByteArray marks;
    for (qsizetype i = 0; i < names.content.size() + names.key.size(); ++i)
        marks += i == 0 ? "?" : ",?";
    return QByteArray("insert into ") + table + " (" + names.content.join(", ") + ", " +
        names.key.join(", ") + ", status, dateiname, schon_gehoert, geschuetzt) values (" + marks +
        ", 0, '', 0, 0)";
}

// The guide's columns of the rows with the item's key; a row that holds the item's values
// already is not written again.
QByteArray updateStatement()
{
    const ColumnNames &names = columnNames();
    QByteArrayList assignments;
    QByteArrayList same;
    QByteArrayList key;
    int position = 0;
    for (const QByteArray &column : names.content) {
        const QByteArray mark = '?' + QByteArray::number(++position);
        assignments << column + " = " + mark;
        same << column + " is " + mark;
    }
    for (const QByteArray &column : names.key)
        key << column + " = ?" + QByteArray::number(++position);
    return "update pdb_sendungen set " + assignments.join(", ") + " where " + key.join(" and ") +
        " and not (" + same.join(" and ") + ")";
}

void bindValue(SqlStatement &q, int position, int value)
{
    q.bind(position, qint64(value));
}

void bindValue(SqlStatement &q, int position, const QString &value)
{
    q.bind(position, text(value));
}

// The guide's columns in the order of the statements above: the content, then the key.
void bindItem(SqlStatement &q, const GuideItem &s)
{
    int content = 0;
    int key = int(columnNames().content.size());
    s.forEachColumn([&q, &content, &key](const char *, GuideColumns::Role role, const auto &value) {
        bindValue(q, role == GuideColumns::Role::Key ? ++key : ++content, value);
    });
}

// What the writer changed of one item (by its place in the list), applied to the item only
// after the commit.
struct ItemResult {
    qsizetype index;
    int id;
    bool planned;
};

// The status of a row the planning put into the plan (cSendung::Planned).
constexpr int kPlannedStatus = 1;

} // namespace

bool Database::UpdateSendung(QList<GuideItem> *list, GuidePlanning *planning)
{
    const GuidePlanning::Rule rule = planning ? planning->rule() : GuidePlanning::Rule();
    const bool wishList = rule.wishList;
    QList<ItemResult> results;
    bool ok = false;
    {
        QSqlDatabase db = connection();
        const BulkWriteMap map(db);
        WriteTransaction transaction(db);
        // The statements run once per item, straight on SQLite.
        SqlStatement find(db,
            "select id from pdb_sendungen where sendung_id = ? and datum = ? and orig = ? order "
            "by id limit 1");
        SqlStatement insert(db, insertStatement("pdb_sendungen"));
        SqlStatement update(db, updateStatement());
        QSqlQuery findLink(db);
        QSqlQuery addLink(db);
        QSqlQuery plan(db);
        const QString linkTable = wishList ? QStringLiteral("relation_sendung_wishlist")
                                           : QStringLiteral("pdb_group_recording");
        const QString linkRule = wishList ? QStringLiteral("pdb_periodical_recording_id")
                                          : QStringLiteral("periodical_recording_id");
        ok = transaction.isActive() && find.isPrepared() && insert.isPrepared() &&
            update.isPrepared() &&
            findLink.prepare(QStringLiteral("select 1 from %1 where %2 = ? and sendungen_id = ? "
                                            "limit 1")
                                 .arg(linkTable, linkRule)) &&
            addLink.prepare(QStringLiteral("insert into %1 (%2, sendungen_id) values (?, ?)")
                                .arg(linkTable, linkRule)) &&
            // Planning never touches a row the user recorded, is recording or kept: only a guide
            // entry becomes a planned one.
            plan.prepare(
                QStringLiteral("update pdb_sendungen set status = 1 where id = ? and status = 0"));
        if (transaction.isActive() && !ok) {
            for (const SqlStatement *q : {&find, &insert, &update}) {
                if (!q->isPrepared())
                    logFailure(QStringLiteral("preparing the guide writer"), q->errorText());
            }
            for (const QSqlQuery *q : {&findLink, &addLink, &plan}) {
                if (q->lastError().isValid()) {
                    logFailure(QStringLiteral("preparing the guide writer"), *q);
                    break;
                }
            }
        }
        if (ok && planning)
            ok = planning->begin(*this);

        for (qsizetype i = 0; ok && list && i < list->size(); ++i) {
            const GuideItem &s = list->at(i);
            ItemResult result {i, 0, false};
            if (s.sendung_id != 0) {
                find.bind(1, qint64(s.sendung_id));
                find.bind(2, text(s.datum));
                find.bind(3, text(s.orig));
                if (find.next()) {
                    result.id = int(find.intValue(0));
                    find.reset();
                } else if (!find.errorText().isEmpty()) {
                    logFailure(QStringLiteral("looking up guide item %1").arg(s.sendung_id),
                        find.errorText());
                    ok = false;
                    break;
                }
            }
            const bool matched = result.id > 0;
            SqlStatement &store = matched ? update : insert;
            bindItem(store, s);
            if (!store.run()) {
                logFailure(
                    QStringLiteral("storing guide item %1").arg(s.sendung_id), store.errorText());
                ok = false;
                break;
            }
            if (!matched)
                result.id = int(store.lastInsertId());

            if (planning) {
                findLink.bindValue(0, rule.id);
                findLink.bindValue(1, result.id);
                ok = findLink.exec();
                const bool linked = ok && findLink.next();
                findLink.finish();
                if (ok && !linked) {
                    addLink.bindValue(0, rule.id);
                    addLink.bindValue(1, result.id);
                    ok = addLink.exec();
                    const GuidePlanning::Airing airing =
                        ok ? planning->linked(s, !matched) : GuidePlanning::Airing();
                    if (ok && airing.plan) {
                        plan.bindValue(0, result.id);
                        ok = plan.exec();
                        result.planned = ok && plan.numRowsAffected() > 0;
                    }
                    if (ok && result.planned)
                        ok = planning->planned(result.id);
                    if (ok && airing.endRule) {
                        QSqlQuery end(db);
                        end.prepare(
                            QStringLiteral("delete from pdb_periodical_recording where id = ?"));
                        end.addBindValue(rule.id);
                        ok = end.exec();
                    }
                }
                if (!ok) {
                    Log::instance()->writeToFile(
                        QStringLiteral("store: linking guide row %1 to rule %2 failed")
                            .arg(result.id)
                            .arg(rule.id));
                    break;
                }
            }
            results.append(result);
        }
        findLink.finish();
        addLink.finish();
        plan.finish();
        if (ok)
            ok = transaction.commit();
    }
    if (!ok)
        return false;

    QList<int> plannedIds;
    for (const ItemResult &result : results) {
        GuideItem &item = (*list)[result.index];
        item.id = result.id;
        if (!result.planned)
            continue;
        plannedIds << result.id;
        item.status = kPlannedStatus;
    }
    if (planning)
        planning->committed(*this, plannedIds);
    QMetaObject::invokeMethod(this, &Database::prepareUpdateModels, Qt::QueuedConnection);
    return true;
}

bool Database::WishListPlansHits(int wishListId, bool *plans)
{
    QSqlQuery entry(connection());
    entry.prepare(QStringLiteral("select anzahl_teil from pdb_periodical_recording where id = ?"));
    entry.addBindValue(wishListId);
    if (!entry.exec()) {
        logFailure(QStringLiteral("reading wish list %1").arg(wishListId), entry);
        *plans = false;
        return false;
    }
    *plans = entry.next() && entry.value(0).toInt() == 1;
    return true;
}

bool Database::UpdateSendungWebsearch(QList<GuideItem> *list)
{
    bool ok = false;
    {
        QSqlDatabase db = connection();
        WriteTransaction transaction(db);
        QSqlQuery clear(db);
        SqlStatement insert(db, insertStatement("pdb_websearch_sendungen"));
        ok = transaction.isActive() &&
            clear.exec(QStringLiteral("delete from pdb_websearch_sendungen")) &&
            insert.isPrepared();
        if (transaction.isActive() && !ok)
            logFailure(QStringLiteral("replacing the web search result"),
                clear.lastError().isValid() ? clear.lastError().text() : insert.errorText());
        // Every item is a row of its own, duplicates included: the result is shown as it came.
        for (int i = 0; ok && list && i < list->size(); ++i) {
            bindItem(insert, list->at(i));
            if (!insert.run()) {
                logFailure(QStringLiteral("storing web search item %1").arg(i), insert.errorText());
                ok = false;
            }
        }
        if (ok)
            ok = transaction.commit();
    }
    if (!ok)
        return false;
    QMetaObject::invokeMethod(this, &Database::prepareUpdateModels, Qt::QueuedConnection);
    Q_EMIT websearchChanged();
    return true;
}

bool Database::RemoveOldSendungen(const QDateTime &now)
{
    // Both sides are local wall-clock text as SQLite's datetime() writes it: the stored start
    // ("yyyy-MM-ddTHH:mm:ss") advanced by its seconds, against the caller's now (local time).
    // A row that ends exactly now is left for the next run.
    const QString nowText = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString ended = QStringLiteral("select id from pdb_sendungen where status in (0, 1) and "
                                         "datetime(datum, '+' || dauer || ' seconds') < ?");
    const QStringList statements = {
        QStringLiteral("delete from pdb_recording_settings where sendungen_id in (%1)").arg(ended),
        QStringLiteral("delete from pdb_group_recording where sendungen_id in (%1)").arg(ended),
        QStringLiteral("delete from relation_sendung_wishlist where sendungen_id in (%1)")
            .arg(ended),
        QStringLiteral("delete from pdb_sendungen where id in (%1)").arg(ended),
    };
    bool ok = false;
    {
        QSqlDatabase db = connection();
        WriteTransaction transaction(db);
        ok = transaction.isActive();
        for (const QString &sql : statements) {
            if (!ok)
                break;
            QSqlQuery q(db);
            q.prepare(sql);
            q.addBindValue(nowText);
            ok = q.exec();
            if (!ok)
                logFailure(QStringLiteral("removing ended guide entries"), q);
        }
        if (ok)
            ok = transaction.commit();
    }
    if (ok)
        announceListsChanged();
    return ok;
}
