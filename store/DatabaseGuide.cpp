// The programme-guide writers of Database: the guide items of the service's answers, the web
// search's result, and the purge of ended entries.

#include "store/Database.h"

#include "recording/GuideItem.h"
#include "recording/cSendung.h"
#include "service/ServiceClock.h"
#include "store/BulkWriteMap.h"
#include "store/Log.h"
#include "store/PlannedItems.h"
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

// The guide's columns as an item carries them, in the order bindItem() binds them. The match key
// (sendung_id, datum, orig) is written on insert only.
const char *const kGuideColumns =
    "channel_id, vorschau_id, genre, dauer, sendung_name, sendung_beschreibung, "
    "vorschau_headline, vorschau_beschreibung, vorschau_anzahlteile, vorschau_aktuellerteil, "
    "vorschau_darstellungsart, vorschau_istipp, inhalt_headline, inhalt_beschreibung, "
    "inhalt_interpret, inhalt_jahr, inhalt_mitwirkende, inhalt_wo, inhalt_interpretinfos, bild, "
    "bildquelle, bildfotograf, wiederholungs_art, wiederholungs_art_details, wiederholung_tage, "
    "homepage";
constexpr int kGuideColumnCount = 26;

// Texts are stored as empty text, never NULL, so that a lookup by value finds them again.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// The insert of a new row of `table` (pdb_sendungen or pdb_websearch_sendungen): the guide's
// columns, then the key, then a fresh row's state (a guide entry without file, unheard,
// unprotected).
QByteArray insertStatement(const char *table)
{
    QByteArray marks;
    for (int i = 0; i < kGuideColumnCount + 3; ++i)
        marks += i == 0 ? "?" : ",?";
    return QByteArray("insert into ") + table + " (" + kGuideColumns +
        ", sendung_id, datum, orig, status, dateiname, schon_gehoert, geschuetzt) values (" +
        marks + ", 0, '', 0, 0)";
}

// The guide's columns of the rows with the item's key; a row that holds the item's values
// already is not written again.
QByteArray updateStatement()
{
    const QList<QByteArray> columns = QByteArray(kGuideColumns).split(',');
    QByteArrayList assignments;
    QByteArrayList same;
    for (int i = 0; i < columns.size(); ++i) {
        const QByteArray column = columns.at(i).trimmed();
        const QByteArray mark = '?' + QByteArray::number(i + 1);
        assignments << column + " = " + mark;
        same << column + " is " + mark;
    }
    const int key = kGuideColumnCount + 1;
    return "update pdb_sendungen set " + assignments.join(", ") + " where sendung_id = ?" +
        QByteArray::number(key) + " and datum = ?" + QByteArray::number(key + 1) + " and orig = ?" +
        QByteArray::number(key + 2) + " and not (" + same.join(" and ") + ")";
}

// Both kinds of item, as the one the writers read.
cSendung &itemOf(cSendung *s)
{
    return *s;
}

GuideItem &itemOf(GuideItem &s)
{
    return s;
}

// The rule's template options for a row planned here.
bool copyTemplate(cSendung &s, int rowId)
{
    // The template copy reads the link just written, on this connection.
    const int previousId = s.id;
    s.id = rowId;
    const bool ok = s.CopySettingsFromTemplate();
    s.id = previousId;
    return ok;
}

bool copyTemplate(GuideItem &, int rowId)
{
    return cSendung::CopySettingsFromTemplate(rowId);
}

// The guide's columns in the order of kGuideColumns, then the key.
template<class Item> void bindItem(SqlStatement &q, const Item &s)
{
    int i = 0;
    auto number = [&q, &i](int value) { q.bind(++i, qint64(value)); };
    auto words = [&q, &i](const QString &value) { q.bind(++i, text(value)); };
    number(s.channel_id);
    number(s.vorschau_id);
    number(s.genre);
    number(s.dauer);
    words(s.sendung_name);
    words(s.sendung_beschreibung);
    words(s.vorschau_headline);
    words(s.vorschau_beschreibung);
    number(s.vorschau_anzahlteile);
    number(s.vorschau_aktuellerteil);
    number(s.vorschau_darstellungsart);
    number(s.vorschau_istipp);
    words(s.inhalt_headline);
    words(s.inhalt_beschreibung);
    words(s.inhalt_interpret);
    words(s.inhalt_jahr);
    words(s.inhalt_mitwirkende);
    words(s.inhalt_wo);
    words(s.inhalt_interpretinfos);
    words(s.GetBildOrig());
    words(s.bildquelle);
    words(s.bildfotograf);
    number(s.wiederholungs_art);
    number(s.wiederholungs_art_details);
    words(cSendung::wiederholungstageText(s.GetWiederholungstage()));
    words(s.homepage);
    Q_ASSERT(i == kGuideColumnCount);
    number(s.sendung_id);
    words(s.datum);
    words(s.orig);
}

// What the writer changed of one item (by its place in the list), applied to the item only
// after the commit.
struct ItemResult {
    qsizetype index;
    int id;
    bool planned;
};

} // namespace

bool Database::UpdateSendung(QList<GuideItem> *list, int periodical, int periodicalId)
{
    return writeGuide(list, periodical, periodicalId);
}

bool Database::UpdateSendung(QList<cSendung *> *list, int periodical, int periodicalId)
{
    return writeGuide(list, periodical, periodicalId);
}

bool Database::UpdateSendungWebsearch(QList<GuideItem> *list)
{
    return writeWebsearch(list);
}

bool Database::UpdateSendungWebsearch(QList<cSendung *> *list)
{
    return writeWebsearch(list);
}

template<class List> bool Database::writeGuide(List *list, int periodical, int periodicalId)
{
    const bool rule = periodical != 0;
    const bool wishList = periodical == cSendung::WishList;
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

        // A wish list plans its hits only when its entry says so (anzahl_teil 1).
        bool planHits = !wishList;
        if (ok && wishList) {
            QSqlQuery entry(db);
            entry.prepare(
                QStringLiteral("select anzahl_teil from pdb_periodical_recording where id = ?"));
            entry.addBindValue(periodicalId);
            ok = entry.exec();
            if (!ok)
                logFailure(QStringLiteral("reading wish list %1").arg(periodicalId), entry);
            planHits = ok && entry.next() && entry.value(0).toInt() == 1;
        }

        for (qsizetype i = 0; ok && list && i < list->size(); ++i) {
            const auto *s = &itemOf((*list)[i]);
            ItemResult result {i, 0, false};
            if (s->sendung_id != 0) {
                find.bind(1, qint64(s->sendung_id));
                find.bind(2, text(s->datum));
                find.bind(3, text(s->orig));
                if (find.next()) {
                    result.id = int(find.intValue(0));
                    find.reset();
                } else if (!find.errorText().isEmpty()) {
                    logFailure(QStringLiteral("looking up guide item %1").arg(s->sendung_id),
                        find.errorText());
                    ok = false;
                    break;
                }
            }
            const bool matched = result.id > 0;
            SqlStatement &store = matched ? update : insert;
            bindItem(store, *s);
            if (!store.run()) {
                logFailure(
                    QStringLiteral("storing guide item %1").arg(s->sendung_id), store.errorText());
                ok = false;
                break;
            }
            if (!matched)
                result.id = int(store.lastInsertId());

            if (rule) {
                findLink.bindValue(0, periodicalId);
                findLink.bindValue(1, result.id);
                ok = findLink.exec();
                const bool linked = ok && findLink.next();
                findLink.finish();
                if (ok && !linked) {
                    addLink.bindValue(0, periodicalId);
                    addLink.bindValue(1, result.id);
                    ok = addLink.exec();
                    if (ok && planHits) {
                        plan.bindValue(0, result.id);
                        ok = plan.exec();
                        result.planned = ok && plan.numRowsAffected() > 0;
                    }
                    // Only a row planned here takes the rule's options: a recorded, running or
                    // individually planned one keeps the options it was recorded or planned with.
                    if (ok && result.planned && !wishList)
                        ok = copyTemplate(itemOf((*list)[i]), result.id);
                    // A series ends with the airing of its last part; only a series that counts
                    // its parts has one.
                    if (ok && !matched && periodical == cSendung::Series &&
                        s->vorschau_anzahlteile > 0 &&
                        s->vorschau_aktuellerteil == s->vorschau_anzahlteile) {
                        QSqlQuery end(db);
                        end.prepare(
                            QStringLiteral("delete from pdb_periodical_recording where id = ?"));
                        end.addBindValue(periodicalId);
                        ok = end.exec();
                    }
                }
                if (!ok) {
                    Log::instance()->writeToFile(
                        QStringLiteral("store: linking guide row %1 to rule %2 failed")
                            .arg(result.id)
                            .arg(periodicalId));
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
        auto &item = itemOf((*list)[result.index]);
        item.id = result.id;
        if (!result.planned)
            continue;
        plannedIds << result.id;
        item.status = cSendung::Planned;
    }
    const bool anyPlanned = !plannedIds.isEmpty();
    if (anyPlanned) {
        // On the GUI thread, where the cached records live: they take the planned status and
        // the rule's options; then the recording clock, told of them, arms them at once (an
        // airing due before the next arming pass would be shown as planned and never recorded).
        QMetaObject::invokeMethod(
            this,
            [this, plannedIds] {
                for (int id : plannedIds) {
                    cSendung *planned = GetSendung(id);
                    if (!planned)
                        continue;
                    if (planned->status == cSendung::GuideEntry)
                        planned->status = cSendung::Planned;
                    if (planned->status == cSendung::Planned)
                        planned->RefreshSettings();
                }
                PlannedItems::instance()->announce(plannedIds);
            },
            Qt::AutoConnection);
        QMetaObject::invokeMethod(
            this, [this] { RecordingChanged(0); }, Qt::QueuedConnection);
        announceListsChanged();
    }
    QMetaObject::invokeMethod(this, &Database::prepareUpdateModels, Qt::QueuedConnection);
    return true;
}

template<class List> bool Database::writeWebsearch(List *list)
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
            bindItem(insert, itemOf((*list)[i]));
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

bool Database::RemoveOldSendungen()
{
    // Both sides are local wall-clock text as SQLite's datetime() writes it: the stored start
    // ("yyyy-MM-ddTHH:mm:ss") advanced by its seconds, against now from the injectable clock.
    // A row that ends exactly now is left for the next run.
    const QString now = ServiceClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
            q.addBindValue(now);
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
