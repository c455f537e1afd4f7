#pragma once

#include "store/GuidePlanning.h"

#include <QList>

class Database;
class cSendung;
struct GuideItem;

// The planning of a repeat rule's or wish list's guide answer: which airings become planned,
// which options they take and when a series ends. The guide writer links the airings and asks
// here, inside its transaction, for each airing it linked anew:
// - an airing of a rule that records every airing (1), a series (2) or a manual repeat (4) is
//   planned and takes the rule's template options (the template of the rule its first group link
//   names); a recorded, running or individually planned row keeps its state and options;
// - a wish list (3) plans its hits, without options, only when its entry says so (anzahl_teil 1);
// - a series that counts its parts ends with a newly stored airing of its last part.
// After the commit the cached records of the planned rows take their status and options, and the
// recording clock is told of them (PlannedItems), so that it arms them at once.
//
// Thread: the writer's (any); the cached records are touched on the GUI thread.
class GuidePlanner : public GuidePlanning
{
public:
    // `periodical` is the rule's kind (cSendung::Periodical, not 0) and `ruleId` its id.
    GuidePlanner(int periodical, int ruleId);

    Rule rule() const override;
    bool begin(Database &db) override;
    Airing linked(const GuideItem &item, bool inserted) override;
    bool planned(int rowId) override;
    void committed(Database &db, const QList<int> &plannedIds) override;

    // Stores a guide answer through `db`: for a rule (`periodical` 1..4 with its id) planned
    // here, else (`periodical` 0) as guide entries only. What Database::UpdateSendung answers.
    static bool writeAnswer(Database *db, QList<GuideItem> *items, int periodical, int ruleId);
    // The same for records: they are stored as guide rows and take their ids (and the status of
    // planned ones) after the commit.
    static bool writeRecords(Database *db, QList<cSendung *> *records, int periodical, int ruleId);
    // Replaces the stored web-search result by the records (Database::UpdateSendungWebsearch).
    static bool writeWebsearchRecords(Database *db, const QList<cSendung *> *records);

    // The guide rows of records (null entries left out).
    static QList<GuideItem> guideRows(const QList<cSendung *> &records);

private:
    int m_periodical;
    int m_ruleId;
    bool m_planHits = true;
};
