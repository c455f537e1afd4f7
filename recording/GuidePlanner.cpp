#include "recording/GuidePlanner.h"

#include "recording/cSendung.h"
#include "store/Database.h"
#include "store/GuideItem.h"
#include "store/PlannedItems.h"

#include <QMetaObject>

GuidePlanner::GuidePlanner(int periodical, int ruleId)
    : m_periodical(periodical)
    , m_ruleId(ruleId)
{
}

GuidePlanning::Rule GuidePlanner::rule() const
{
    return {m_ruleId, m_periodical == cSendung::WishList};
}

bool GuidePlanner::begin(Database &db)
{
    // Read on the writer's transaction, so that the entry and the hits it plans agree.
    m_planHits = true;
    if (m_periodical == cSendung::WishList)
        return db.WishListPlansHits(m_ruleId, &m_planHits);
    return true;
}

GuidePlanning::Airing GuidePlanner::linked(const GuideItem &item, bool inserted)
{
    Airing airing;
    airing.plan = m_planHits;
    // A series ends with the airing of its last part; only a series that counts its parts has
    // one. A part stored before (a renewal of the answer) ended nothing then and ends nothing now.
    airing.endRule = inserted && m_periodical == cSendung::Series &&
        item.vorschau_anzahlteile > 0 && item.vorschau_aktuellerteil == item.vorschau_anzahlteile;
    return airing;
}

bool GuidePlanner::planned(int rowId)
{
    // Only a row planned here takes the rule's options: a recorded, running or individually
    // planned one keeps the options it was recorded or planned with. A wish list has none.
    if (m_periodical == cSendung::WishList)
        return true;
    // The template copy reads the link just written, on the writer's connection.
    return cSendung::CopySettingsFromTemplate(rowId);
}

void GuidePlanner::committed(Database &db, const QList<int> &plannedIds)
{
    if (plannedIds.isEmpty())
        return;
    Database *store = &db;
    // On the GUI thread, where the cached records live: they take the planned status and the
    // rule's options; then the recording clock, told of them, arms them at once (an airing due
    // before the next arming pass would be shown as planned and never recorded).
    QMetaObject::invokeMethod(
        store,
        [store, plannedIds] {
            for (int id : plannedIds) {
                cSendung *planned = store->GetSendung(id);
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
        store, [store] { store->RecordingChanged(0); }, Qt::QueuedConnection);
    store->announceListsChanged();
}

bool GuidePlanner::writeAnswer(Database *db, QList<GuideItem> *items, int periodical, int ruleId)
{
    if (periodical == 0)
        return db->UpdateSendung(items);
    GuidePlanner planner(periodical, ruleId);
    return db->UpdateSendung(items, &planner);
}

QList<GuideItem> GuidePlanner::guideRows(const QList<cSendung *> &records)
{
    QList<GuideItem> rows;
    rows.reserve(records.size());
    for (const cSendung *s : records) {
        if (!s)
            continue;
        GuideItem row;
        static_cast<GuideColumns &>(row) = *s;
        row.id = s->id;
        rows.append(row);
    }
    return rows;
}

bool GuidePlanner::writeRecords(
    Database *db, QList<cSendung *> *records, int periodical, int ruleId)
{
    if (!records)
        return writeAnswer(db, nullptr, periodical, ruleId);
    QList<GuideItem> rows = guideRows(*records);
    if (!writeAnswer(db, &rows, periodical, ruleId))
        return false;
    qsizetype i = 0;
    for (cSendung *s : std::as_const(*records)) {
        if (!s)
            continue;
        s->id = rows.at(i).id;
        s->status = rows.at(i).status;
        ++i;
    }
    return true;
}

bool GuidePlanner::writeWebsearchRecords(Database *db, const QList<cSendung *> *records)
{
    if (!records)
        return db->UpdateSendungWebsearch(nullptr);
    QList<GuideItem> rows = guideRows(*records);
    return db->UpdateSendungWebsearch(&rows);
}
