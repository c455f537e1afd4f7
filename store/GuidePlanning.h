#pragma once

#include <QList>

class Database;
struct GuideItem;

// What the guide writer asks of the planning of a repeat rule (or wish list) while it stores the
// rule's guide answer: the writer links every airing to the rule, and the planning decides what
// becomes of an airing linked anew (planned or not, its options, the rule's end). The writer
// applies the decisions on its own transaction, so that the rows, their links and their plan are
// committed together or not at all. recording/GuidePlanner is the planning of the house.
//
// Thread: called on the writer's thread, inside its transaction (committed() after it).
class GuidePlanning
{
public:
    virtual ~GuidePlanning() = default;

    // The rule the airings are linked to: its id, and whether it is a wish list (linked through
    // relation_sendung_wishlist) or a repeat rule (pdb_group_recording).
    struct Rule {
        int id = 0;
        bool wishList = false;
    };
    virtual Rule rule() const = 0;

    // Once before the first item, inside the transaction; false fails the write.
    virtual bool begin(Database &db) = 0;

    // What becomes of an airing the writer has just linked to the rule: `inserted` when its row
    // is new. `plan` puts a guide entry into status planned (a row in any other state is left
    // as it is); `endRule` deletes the rule once the airing is linked.
    struct Airing {
        bool plan = false;
        bool endRule = false;
    };
    virtual Airing linked(const GuideItem &item, bool inserted) = 0;

    // The row `rowId` has just become planned: it takes its options, inside the transaction.
    // False fails the write.
    virtual bool planned(int rowId) = 0;

    // After the commit (the items hold their ids and status): the rows planned by this write.
    virtual void committed(Database &db, const QList<int> &plannedIds) = 0;
};
