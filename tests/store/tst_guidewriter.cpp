/*
 * Checks how guide answers become database rows: which existing row an item matches, which rule it
 * is linked to, whether it is planned, and what a failure leaves behind. A test describes items as
 * short text, writes them through GuidePlanner or Database::UpdateSendung(), and compares whole
 * tables as lines of text. The writer table runs twice, for cSendung records and for light
 * GuideItems, and both have to give the same rows. Web search results and the purge of ended
 * broadcasts are tested on the same store. That store lives for the whole run, so init() must
 * empty the tables and restart the row ids before each test.
 */
#include "ListChangeSpy.h"
#include "SqlRows.h"
#include "StoreInstance.h"
#include "TestMain.h"

#include "recording/GuidePlanner.h"
#include "recording/cSendung.h"
#include "service/ServiceClock.h"
#include "store/Database.h"
#include "store/GuideItem.h"
#include "store/GuidePlanning.h"

#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <ctime>

#include <memory>

using namespace velmora::test;

namespace
{

// One guide item as the parser builds it: "sendung_id|datum|orig|name|anzahlteile|aktuellerteil"
// (trailing parts may be left out).
template<class Item> void fill(Item *s, const QString &spec)
{
    // QStringList::value() gives an empty string past the end and toInt() turns that into 0, so
    // "100|d|o|A" yields a part count and a current part of 0.
    const QStringList p = spec.split(QLatin1Char('|'));
    s->sendung_id = p.value(0).toInt();
    s->datum = p.value(1);
    s->orig = p.value(2);
    s->sendung_name = p.value(3);
    s->vorschau_anzahlteile = p.value(4).toInt();
    s->vorschau_aktuellerteil = p.value(5).toInt();
    // From here on the values are the same for all items; storedColumns() and the web search test
    // expect them in the rows.
    s->channel_id = 9;
    s->dauer = 1800;
    s->wiederholung_tage = {0, 2, 4};
    s->bild = QStringLiteral("b.jpg");
}

// The caller owns the returned record; Items deletes its own in the destructor.
cSendung *item(const QString &spec)
{
    auto *s = new cSendung;
    fill(s, spec);
    return s;
}

// The same answer as records and as the light items of a guide request.
struct Items {
    // Owned: the destructor deletes these records. Tests therefore keep Items as a local and hand
    // its lists on by pointer.
    QList<cSendung *> list;
    QList<GuideItem> light;
    explicit Items(const QStringList &specs)
    {
        for (const QString &spec : specs) {
            list << item(spec);
            light.append(GuideItem());
            // The pointer from last() is used before the next append(), which may move the items.
            fill(&light.last(), spec);
        }
    }
    ~Items() { qDeleteAll(list); }
    // One "id:status" per item as the writer left it. Status 1 marks an item planned by this very
    // write: a renewal gives "1:0" although row 1 already has status 1.
    QStringList idsAndStatus() const
    {
        QStringList out;
        for (const cSendung *s : list)
            out << QStringLiteral("%1:%2").arg(s->id).arg(s->status);
        return out;
    }
    QStringList lightIdsAndStatus() const
    {
        QStringList out;
        for (const GuideItem &s : light)
            out << QStringLiteral("%1:%2").arg(s.id).arg(s.status);
        return out;
    }
};

// Rows come back as text joined by "|". "5|100|<datum>|o|new|2|f.mp3|1|1" is row 5 with status 2,
// a file and both flags set; an empty file name leaves "||".
const char *const kRows = "select id,sendung_id,datum,orig,sendung_name,status,dateiname,"
                          "schon_gehoert,geschuetzt from pdb_sendungen order by id";
// "g|7|5" links rule 7 to row 5 and "w|9|1" links wish list 9 to row 1. The letter keeps the two
// tables apart after the union.
const char *const kLinks =
    "select 'g',periodical_recording_id,sendungen_id from pdb_group_recording union all "
    "select 'w',pdb_periodical_recording_id,sendungen_id from relation_sendung_wishlist "
    "order by 1,2,3";
// Negative ids are the templates of rules, so "-7|3" belongs to rule 7 and "5|3" to row 5.
// Templates sort first.
const char *const kOptions =
    "select sendungen_id,ende_verlaengern from pdb_recording_settings order by sendungen_id";

// A planning that decides by the items' names and tells what it was asked: "plan" in a name plans
// the airing, "end" ends the rule, and planned() fails for the row `refuseRow`.
struct ScriptedPlanning : GuidePlanning {
    // The rule handed to the writer. With {7, false} the links end up in pdb_group_recording under
    // 7.
    Rule planned_rule;
    // The rows written in these tests have positive ids, so -1 refuses none.
    int refuseRow = -1;
    int begun = 0;
    QStringList asked; // "<name>:<inserted>" per airing linked anew
    // Filled before the refusal is decided, so a refused row is listed too.
    QList<int> plannedRows;
    // One inner list per committed() call. It stays empty when the answer is rolled back.
    QList<QList<int>> committedIds;

    Rule rule() const override { return planned_rule; }
    bool begin(Database &) override
    {
        ++begun;
        return true;
    }
    // The first value of the answer plans the airing, the second ends the rule; "plan end" asks
    // for both. `inserted` is noted as 1 for a new row and 0 for a matched one.
    Airing linked(const GuideItem &item, bool inserted) override
    {
        asked << QStringLiteral("%1:%2").arg(item.sendung_name).arg(inserted);
        return {item.sendung_name.contains(QLatin1String("plan")),
            item.sendung_name.contains(QLatin1String("end"))};
    }
    // Returning false makes the writer give up the whole answer, not just this row.
    bool planned(int rowId) override
    {
        plannedRows << rowId;
        return rowId != refuseRow;
    }
    void committed(Database &, const QList<int> &ids) override { committedIds << ids; }
};

const QString D1 = QStringLiteral("2030-05-01T20:00:00");
const QString D2 = QStringLiteral("2030-05-02T20:00:00");

} // namespace

// The tests share one store. Tables are emptied between them, but triggers and cached records are
// not, so a test that makes one has to remove it itself.
class GuideWriterTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> store;

    QStringList rows(const char *sql)
    {
        return sqlRows(store->db()->connection(), QLatin1String(sql));
    }
    void exec(const QString &sql) { execOrFail(store->db()->connection(), sql); }

private Q_SLOTS:
    void initTestCase()
    {
        store = std::make_unique<StoreInstance>();
        // The purge cases below are written for Berlin time, which main() sets for the process
        // however the test was started.
        const QDateTime summer =
            QDateTime::fromString(QStringLiteral("2024-07-01T12:00:00Z"), Qt::ISODate)
                .toLocalTime();
        const QDateTime winter =
            QDateTime::fromString(QStringLiteral("2024-01-01T12:00:00Z"), Qt::ISODate)
                .toLocalTime();
        // Both dates are needed: a fixed zone of UTC+2 would pass the summer half and one of UTC+1
        // the winter half, yet the clock change cases would then go wrong.
        QVERIFY2(summer.offsetFromUtc() == 7200 && winter.offsetFromUtc() == 3600,
            "local time is not Berlin time (is the zone database installed?)");
    }

    void init()
    {
        // Emptying sqlite_sequence restarts the automatic ids at 1. Without it the ids expected
        // below would depend on the tests run before.
        for (const char *table : {"pdb_sendungen", "pdb_websearch_sendungen",
                 "pdb_recording_settings", "pdb_periodical_recording", "pdb_group_recording",
                 "relation_sendung_wishlist", "sqlite_sequence"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        // Rules: 7 every airing, 8 a series, 9 a wish list planning nothing, 10 one planning
        // every hit, 11 a manual rule. 7, 8 and 11 have template options (post-roll 3).
        exec("insert into pdb_periodical_recording (id,eintrag_typ,anzahl_teil) values "
             "(7,1,0),(8,2,3),(9,3,0),(10,3,1),(11,4,0)");
        // A template is stored under the negated rule id, so rule 7 finds its options at -7. Rules
        // 9 and 10 get none.
        exec("insert into pdb_recording_settings (sendungen_id,ende_verlaengern) values "
             "(-7,3),(-8,3),(-11,3)");
        // Replaces the fixed time that a purge test may have set.
        ServiceClock::setNow(QDateTime());
    }

    void cleanupTestCase() { ServiceClock::setNow(QDateTime()); }

    // Each row gives the statements to run first, the answer to write, and the full contents
    // expected of four tables afterwards. Writing kind 0 links nothing; kinds 1, 2 and 4 link in
    // pdb_group_recording and kind 3 in relation_sendung_wishlist.
    void writer_data()
    {
        QTest::addColumn<QStringList>("before"); // statements run first
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("runs"); // the same answer written this often
        QTest::addColumn<QStringList>("itemIds"); // id:status of the items after the last run
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("options");
        // Ids of the rules still there at the end; a finished series is missing here.
        QTest::addColumn<QStringList>("rules");

        const QStringList allRules {"7", "8", "9", "10", "11"};
        // In the order kOptions gives, ascending by id. Options of broadcasts have positive ids
        // and are appended after these.
        const QStringList templates {"-11|3", "-8|3", "-7|3"};
        // A stored row 5 with key (100, datum, "o"). The arguments are datum, status and file
        // name. Both flags are 1, so a writer that reset them on a match would be noticed.
        const QString recorded = QStringLiteral(
            "insert into pdb_sendungen (id,sendung_id,datum,orig,sendung_name,status,dateiname,"
            "schon_gehoert,geschuetzt) values (5,100,'%1','o','old',%2,'%3',1,1)");

        QTest::newRow("kind 0: new rows are guide entries")
            << QStringList() << 0 << 0 << QStringList({"100|" + D1 + "|o|A", "101|" + D1 + "|o|B"})
            << 1 << QStringList({"1:0", "2:0"})
            << QStringList({"1|100|" + D1 + "|o|A|0||0|0", "2|101|" + D1 + "|o|B|0||0|0"})
            << QStringList() << templates << allRules;
        // The name changes from "old" to "new", while status 2, the file, the flags and the row's
        // own option 1 stay. The item gets the id of the matched row, but its status stays 0.
        QTest::newRow("kind 0: a match keeps state, file and options")
            << QStringList({recorded.arg(D1, "2", "f.mp3"),
                   "insert into pdb_recording_settings (sendungen_id,ende_verlaengern) values "
                   "(5,1)"})
            << 0 << 0 << QStringList("100|" + D1 + "|o|new") << 1 << QStringList("5:0")
            << QStringList("5|100|" + D1 + "|o|new|2|f.mp3|1|1") << QStringList()
            << (QStringList(templates) << "5|1") << allRules;
        // A match needs sendung_id, datum and orig all equal; one second in datum is enough to
        // differ. The new rows start at 6 because the explicit id 5 moved the counter.
        QTest::newRow("kind 0: another orig or datum is another row")
            << QStringList({recorded.arg(D1, "0", "")}) << 0 << 0
            << QStringList({"100|" + D1 + "|p|X", "100|2030-05-01T20:00:01|o|Y"}) << 1
            << QStringList({"6:0", "7:0"})
            << QStringList({"5|100|" + D1 + "|o|old|0||1|1", "6|100|" + D1 + "|p|X|0||0|0",
                   "7|100|2030-05-01T20:00:01|o|Y|0||0|0"})
            << QStringList() << templates << allRules;
        // The second run inserts row 2 instead of finding row 1. The item list shows "2:0" since
        // it is taken from the last run.
        QTest::newRow("kind 0: sendung_id 0 never matches")
            << QStringList() << 0 << 0 << QStringList("0|" + D1 + "|o|M") << 2 << QStringList("2:0")
            << QStringList({"1|0|" + D1 + "|o|M|0||0|0", "2|0|" + D1 + "|o|M|0||0|0"})
            << QStringList() << templates << allRules;
        // The second item finds the row that the first one inserted moments before in the same
        // write. Both items get id 1 and the later name B stays.
        QTest::newRow("kind 0: twice the same key in one answer")
            << QStringList() << 0 << 0 << QStringList({"100|" + D1 + "|o|A", "100|" + D1 + "|o|B"})
            << 1 << QStringList({"1:0", "1:0"}) << QStringList("1|100|" + D1 + "|o|B|0||0|0")
            << QStringList() << templates << allRules;
        // The new row gets status 1, and the options of template -7 are copied to it as "1|3".
        QTest::newRow("kind 1: a new row is linked, planned and takes the template")
            << QStringList() << 1 << 7 << QStringList("100|" + D1 + "|o|A") << 1
            << QStringList("1:1") << QStringList("1|100|" + D1 + "|o|A|1||0|0")
            << QStringList("g|7|1") << (QStringList(templates) << "1|3") << allRules;
        // In the second run both rows are linked already, so nothing is planned again: the items
        // report status 0 while the rows keep status 1 from the first run.
        QTest::newRow("kind 1: a renewal twice plans once")
            << QStringList() << 1 << 7 << QStringList({"100|" + D1 + "|o|A", "100|" + D2 + "|o|A"})
            << 2 << QStringList({"1:0", "2:0"})
            << QStringList({"1|100|" + D1 + "|o|A|1||0|0", "2|100|" + D2 + "|o|A|1||0|0"})
            << QStringList({"g|7|1", "g|7|2"})
            << (QStringList(templates) << "1|3"
                                       << "2|3")
            << allRules;
        // The row is linked to the rule but not planned, since it has status 2. Its option stays 1
        // and is not replaced by the template's 3.
        QTest::newRow("kind 1: a recorded row keeps state, file and options")
            << QStringList({recorded.arg(D1, "2", "f.mp3"),
                   "insert into pdb_recording_settings (sendungen_id,ende_verlaengern) values "
                   "(5,1)"})
            << 1 << 7 << QStringList("100|" + D1 + "|o|new") << 1 << QStringList("5:0")
            << QStringList("5|100|" + D1 + "|o|new|2|f.mp3|1|1") << QStringList("g|7|5")
            << (QStringList(templates) << "5|1") << allRules;
        // Status 3 is kept as well. The row had no options before and gets none, because options
        // come with planning.
        QTest::newRow("kind 1: a running recording stays running")
            << QStringList({recorded.arg(D1, "3", "r.mp3")}) << 1 << 7
            << QStringList("100|" + D1 + "|o|new") << 1 << QStringList("5:0")
            << QStringList("5|100|" + D1 + "|o|new|3|r.mp3|1|1") << QStringList("g|7|5")
            << templates << allRules;
        // Status 0 is the state that may become 1. The row takes the template's options, and its
        // two flags stay set.
        QTest::newRow("kind 1: a matched guide entry is planned")
            << QStringList({recorded.arg(D1, "0", "")}) << 1 << 7
            << QStringList("100|" + D1 + "|o|new") << 1 << QStringList("5:1")
            << QStringList("5|100|" + D1 + "|o|new|1||1|1") << QStringList("g|7|5")
            << (QStringList(templates) << "5|3") << allRules;
        // The link was made beforehand, so the rule does not act on the row again: status stays 0
        // and no options are copied. This keeps a renewal from planning an airing again that is no
        // longer planned.
        QTest::newRow("kind 1: an already linked row changes only its content")
            << QStringList(
                   {recorded.arg(D1, "0", ""), "insert into pdb_group_recording values (7,5)"})
            << 1 << 7 << QStringList("100|" + D1 + "|o|new") << 1 << QStringList("5:0")
            << QStringList("5|100|" + D1 + "|o|new|0||1|1") << QStringList("g|7|5") << templates
            << allRules;
        // Part 3 of 3 in a newly inserted row removes rule 8. The link "g|8|1" and the template -8
        // remain.
        QTest::newRow("kind 2: the last part of a new row ends the series")
            << QStringList() << 2 << 8 << QStringList("100|" + D1 + "|o|S|3|3") << 1
            << QStringList("1:1") << QStringList("1|100|" + D1 + "|o|S|1||0|0")
            << QStringList("g|8|1") << (QStringList(templates) << "1|3")
            << QStringList({"7", "9", "10", "11"});
        // Current part and part count are equal here too, but 0 of 0 means no part numbers and
        // must not end the rule.
        QTest::newRow("kind 2: a series without parts goes on")
            << QStringList() << 2 << 8 << QStringList("100|" + D1 + "|o|S|0|0") << 1
            << QStringList("1:1") << QStringList("1|100|" + D1 + "|o|S|1||0|0")
            << QStringList("g|8|1") << (QStringList(templates) << "1|3") << allRules;
        // The same 3 of 3 as above, but on a matched row: it is planned, and rule 8 stays in the
        // table.
        QTest::newRow("kind 2: a matched last part leaves the series")
            << QStringList({recorded.arg(D1, "0", "")}) << 2 << 8
            << QStringList("100|" + D1 + "|o|S|3|3") << 1 << QStringList("5:1")
            << QStringList("5|100|" + D1 + "|o|S|1||1|1") << QStringList("g|8|5")
            << (QStringList(templates) << "5|3") << allRules;
        // anzahl_teil decides for a wish list: with 0 the hits are linked and keep status 0. The
        // second run adds no second link.
        QTest::newRow("kind 3: a wish list with anzahl_teil 0 only collects")
            << QStringList() << 3 << 9 << QStringList({"100|" + D1 + "|o|W", "101|" + D1 + "|o|V"})
            << 2 << QStringList({"1:0", "2:0"})
            << QStringList({"1|100|" + D1 + "|o|W|0||0|0", "2|101|" + D1 + "|o|V|0||0|0"})
            << QStringList({"w|9|1", "w|9|2"}) << templates << allRules;
        // Rule 10 has anzahl_teil 1, so the hit gets status 1. No options row is written for it.
        QTest::newRow("kind 3: a wish list with anzahl_teil 1 plans, without template")
            << QStringList() << 3 << 10 << QStringList("100|" + D1 + "|o|W") << 1
            << QStringList("1:1") << QStringList("1|100|" + D1 + "|o|W|1||0|0")
            << QStringList("w|10|1") << templates << allRules;
        // No rule 99 exists. The write still succeeds and leaves the link behind, with status 0.
        QTest::newRow("kind 3: a missing wish list links without planning")
            << QStringList() << 3 << 99 << QStringList("100|" + D1 + "|o|W") << 1
            << QStringList("1:0") << QStringList("1|100|" + D1 + "|o|W|0||0|0")
            << QStringList("w|99|1") << templates << allRules;
        QTest::newRow("kind 4: planned with the rule's template")
            << QStringList() << 4 << 11 << QStringList("100|" + D1 + "|o|M") << 1
            << QStringList("1:1") << QStringList("1|100|" + D1 + "|o|M|1||0|0")
            << QStringList("g|11|1") << (QStringList(templates) << "1|3") << allRules;
        // The trigger refuses the link of row 2, when the first item has already been written and
        // linked. Both rows and the first link have to go, and both items end with id 0.
        QTest::newRow("a failing statement rolls everything back")
            << QStringList({"create trigger refuseLinks before insert on pdb_group_recording "
                            "when new.sendungen_id = 2 begin select raise(abort, 'refused'); end"})
            << 1 << 7 << QStringList({"100|" + D1 + "|o|A", "101|" + D1 + "|o|B"}) << 1
            << QStringList({"0:0", "0:0"}) << QStringList() << QStringList() << templates
            << allRules;
    }
    void writer() { runWriter(false); }

    // A guide request's light items take the same way as records.
    void writerLight_data() { writer_data(); }
    void writerLight() { runWriter(true); }

private:
    // Writes the answer `runs` times and compares the items after the last run, then the tables.
    // `light` selects the item type and with it the entry point, writeAnswer() or writeRecords().
    void runWriter(bool light)
    {
        QFETCH(QStringList, before);
        QFETCH(int, kind);
        QFETCH(int, rule);
        QFETCH(QStringList, items);
        QFETCH(int, runs);
        QFETCH(QStringList, itemIds);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, links);
        QFETCH(QStringList, options);
        QFETCH(QStringList, rules);

        for (const QString &sql : before)
            exec(sql);
        // A case is expected to fail when one of its preparing statements contains "raise(", so a
        // new failing case needs no column of its own.
        const bool shouldFail = before.join(QLatin1Char(' ')).contains(QLatin1String("raise("));
        for (int run = 0; run < runs; ++run) {
            // Built anew for each run, so the ids of the previous run are not carried over and the
            // writer has to find the rows by their key.
            Items answer(items);
            QCOMPARE(light ? GuidePlanner::writeAnswer(store->db(), &answer.light, kind, rule)
                           : GuidePlanner::writeRecords(store->db(), &answer.list, kind, rule),
                !shouldFail);
            if (run == runs - 1)
                QCOMPARE(light ? answer.lightIdsAndStatus() : answer.idsAndStatus(), itemIds);
        }
        // init() drops no triggers, so this one would still refuse links in later tests. It goes
        // before the table comparisons, which may leave the function early.
        exec("drop trigger if exists refuseLinks");
        // this-> is needed because QFETCH declared a local variable `rows` that hides the method.
        QCOMPARE(this->rows(kRows), rows);
        QCOMPARE(this->rows(kLinks), links);
        QCOMPARE(this->rows(kOptions), options);
        QCOMPARE(this->rows("select id from pdb_periodical_recording order by id"), rules);
    }

private Q_SLOTS:

    // The writer links and applies what the planning decides, and asks it only of airings it
    // linked anew; a refusal of the planning rolls the whole answer back.
    void writerAppliesThePlanningsDecisions()
    {
        // Row 5 is recorded (status 2) and not linked; row 6 is a plain entry that the next
        // statement links to rule 7.
        exec("insert into pdb_sendungen (id,sendung_id,datum,orig,sendung_name,status,"
             "schon_gehoert,geschuetzt) values (5,100,'" +
            D1 + "','o','old',2,0,0),(6,103,'" + D1 + "','o','linked',0,0,0)");
        exec("insert into pdb_group_recording values (7,6)");
        ScriptedPlanning planning;
        planning.planned_rule = {7, false};
        QList<GuideItem> answer;
        // The four items meet four situations: matched and recorded, new and not wanted, new and
        // planned with the rule ending, and matched but already linked.
        for (const QString &spec : {"100|" + D1 + "|o|recorded plan", "101|" + D1 + "|o|keep",
                 "102|" + D1 + "|o|plan end", "103|" + D1 + "|o|linked plan"}) {
            answer.append(GuideItem());
            fill(&answer.last(), spec);
        }
        QVERIFY(store->db()->UpdateSendung(&answer, &planning));
        QCOMPARE(planning.begun, 1);
        // "linked plan" is missing because row 6 was linked before. "recorded plan" is asked about
        // with 0 for a matched row.
        QCOMPARE(planning.asked, QStringList({"recorded plan:0", "keep:1", "plan end:1"}));
        // The recorded row is not planned, so it takes no options.
        QCOMPARE(planning.plannedRows, QList<int>({8}));
        // A single call after the commit, with the planned row 8 and not with the others that were
        // linked.
        QCOMPARE(planning.committedIds, QList<QList<int>> {QList<int> {8}});
        QCOMPARE(this->rows("select id,status from pdb_sendungen order by id"),
            QStringList({"5|2", "6|0", "7|0", "8|1"}));
        QCOMPARE(this->rows(kLinks), QStringList({"g|7|5", "g|7|6", "g|7|7", "g|7|8"}));
        // Rule 7 is gone because "plan end" asked for its end.
        QCOMPARE(this->rows("select id from pdb_periodical_recording order by id"),
            QStringList({"8", "9", "10", "11"}));
        QStringList idsAndStatus;
        for (const GuideItem &item : answer)
            idsAndStatus << QStringLiteral("%1:%2").arg(item.id).arg(item.status);
        // In the order of the answer, not of the ids. The last item gets id 6 from its match.
        QCOMPARE(idsAndStatus, QStringList({"5:0", "7:0", "8:1", "6:0"}));

        ScriptedPlanning refusing;
        refusing.planned_rule = {8, false};
        // Rows 5 to 8 exist by now, so the next inserted row is 9.
        refusing.refuseRow = 9;
        QList<GuideItem> second;
        second.append(GuideItem());
        fill(&second.last(), "104|" + D1 + "|o|plan");
        // Row 9 and its link are written before planned() refuses. Afterwards the four earlier
        // rows are left, rule 8 has no link, the item's id is back at 0 and committed() has not
        // been called.
        QVERIFY(!store->db()->UpdateSendung(&second, &refusing));
        QVERIFY(refusing.committedIds.isEmpty());
        QCOMPARE(second.first().id, 0);
        QCOMPARE(this->rows("select count(*) from pdb_sendungen"), QStringList("4"));
        QCOMPARE(this->rows("select count(*) from pdb_group_recording where "
                            "periodical_recording_id = 8"),
            QStringList("0"));
    }

    void storedColumns()
    {
        Items answer({"100|" + D1 + "|o|A"});
        cSendung *s = answer.list.first();
        // An empty list of days is stored as an empty column, seen as "||" in the expected line.
        s->wiederholung_tage.clear();
        s->homepage = QStringLiteral("http://h/");
        s->inhalt_interpret = QStringLiteral("I");
        QVERIFY(GuidePlanner::writeRecords(store->db(), &answer.list, 0, 0));
        QCOMPARE(this->rows("select channel_id,dauer,bild,wiederholung_tage,homepage,"
                            "inhalt_interpret from pdb_sendungen"),
            QStringList("9|1800|b.jpg||http://h/|I"));
        // The same item again matches its own row by key, so the count stays 1 and the changed
        // content is written: 60 and "0,2,4".
        s->wiederholung_tage = {0, 2, 4};
        s->dauer = 60;
        QVERIFY(GuidePlanner::writeRecords(store->db(), &answer.list, 0, 0));
        QCOMPARE(this->rows("select count(*),dauer,wiederholung_tage from pdb_sendungen"),
            QStringList("1|60|0,2,4"));
    }

    void matchLookupUsesTheGuideIndex()
    {
        // An answer of a week of every station is looked up item by item: never a table scan.
        QSqlQuery q(store->db()->connection());
        // The query is written out in the test, so it has to be kept in step by hand if the
        // writer's lookup changes.
        QVERIFY(q.exec(QStringLiteral("explain query plan select id from pdb_sendungen where "
                                      "sendung_id = 1 and datum = 'd' and orig = 'o' "
                                      "order by id limit 1")));
        QStringList plan;
        // Column 3 of SQLite's query plan is the text that names the index used.
        while (q.next())
            plan << q.value(3).toString();
        QVERIFY2(plan.join(QLatin1Char(' ')).contains(QLatin1String("index_sendungen_guide")),
            qPrintable(plan.join(QLatin1Char(' '))));
    }

    // An empty list and a null pointer both count as success. No row is written, even with a valid
    // rule given.
    void emptyAnswerWritesNothing()
    {
        QList<cSendung *> none;
        QVERIFY(GuidePlanner::writeRecords(store->db(), &none, 1, 7));
        QList<GuideItem> noItems;
        QVERIFY(GuidePlanner::writeAnswer(store->db(), &noItems, 1, 7));
        QVERIFY(GuidePlanner::writeRecords(store->db(), nullptr, 0, 0));
        QVERIFY(store->db()->UpdateSendung(nullptr));
        QCOMPARE(this->rows("select count(*) from pdb_sendungen"), QStringList("0"));
    }

    void planningUpdatesTheCachedRecordAndTellsAfterCommit()
    {
        exec("insert into pdb_sendungen (id,sendung_id,datum,orig,status,schon_gehoert,"
             "geschuetzt) values (40,100,'" +
            D1 + "','o',0,0,0)");
        // The test holds on to this pointer and does not fetch the record again, so it sees
        // whether the cached object itself is updated.
        cSendung *cached = store->db()->GetSendung(40);
        QVERIFY(cached);
        QCOMPARE(cached->status, 0);
        QSignalSpy changed(store->db(), &Database::updateRecording);
        Items answer({"100|" + D1 + "|o|A"});
        // The item matches row 40 by key and rule 7 plans it, which brings status 1 and the
        // template's post-roll of 3.
        QVERIFY(GuidePlanner::writeRecords(store->db(), &answer.list, 1, 7));
        // Told through the event loop, once the rows are committed.
        QCOMPARE(changed.count(), 0);
        QTRY_VERIFY(changed.count() >= 1);
        QTRY_COMPARE(cached->status, 1);
        QCOMPARE(cached->m_settings.ende_verlaengern, 3);
        // init() empties the tables but not the cache, so record 40 would otherwise outlive its
        // row.
        store->db()->RemoveRecordingFromHash(40);
    }

    // Each successful write replaces the whole result and emits websearchChanged once before it
    // returns, also for an empty answer, which clears the table.
    void websearchReplacesTheResult()
    {
        QSignalSpy changed(store->db(), &Database::websearchChanged);
        {
            Items first({"1|" + D1 + "|o|A", "2|" + D1 + "|o|B"});
            QVERIFY(GuidePlanner::writeWebsearchRecords(store->db(), &first.list));
        }
        // Two items with the same key, which the guide would merge into one row. Here they become
        // rows 3 and 4, as rows 1 and 2 of the first answer are deleted but their ids are not used
        // again.
        Items second({"3|" + D1 + "|o|C", "3|" + D1 + "|o|C"});
        QVERIFY(GuidePlanner::writeWebsearchRecords(store->db(), &second.list));
        QCOMPARE(changed.count(), 2);
        // Duplicates are rows of their own; the items keep id 0; the guide is not touched.
        QCOMPARE(this->rows("select id,sendung_id,datum,orig,sendung_name,status,dateiname,"
                            "schon_gehoert,geschuetzt,bild,wiederholung_tage "
                            "from pdb_websearch_sendungen order by id"),
            QStringList({"3|3|" + D1 + "|o|C|0||0|0|b.jpg|0,2,4",
                "4|3|" + D1 + "|o|C|0||0|0|b.jpg|0,2,4"}));
        QCOMPARE(second.idsAndStatus(), QStringList({"0:0", "0:0"}));
        QCOMPARE(this->rows("select count(*) from pdb_sendungen"), QStringList("0"));

        QList<cSendung *> none;
        QVERIFY(GuidePlanner::writeWebsearchRecords(store->db(), &none));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(this->rows("select count(*) from pdb_websearch_sendungen"), QStringList("0"));
    }

    void failedWebsearchKeepsThePreviousResult()
    {
        Items first({"1|" + D1 + "|o|A"});
        QVERIFY(GuidePlanner::writeWebsearchRecords(store->db(), &first.list));
        // Refuses the second item of the next answer, so the failure comes after the first item
        // was accepted.
        exec("create trigger refuseSearch before insert on pdb_websearch_sendungen when "
             "new.sendung_id = 6 begin select raise(abort, 'refused'); end");
        QSignalSpy changed(store->db(), &Database::websearchChanged);
        Items second({"5|" + D1 + "|o|B", "6|" + D1 + "|o|C"});
        // The result is kept in a variable so that the trigger is dropped before a failing check
        // can leave the function.
        const bool written = GuidePlanner::writeWebsearchRecords(store->db(), &second.list);
        exec("drop trigger refuseSearch");
        QVERIFY(!written);
        QCOMPARE(changed.count(), 0);
        // The old row is back and item 5 is not there: removing the old result and inserting the
        // new one succeed or fail together.
        QCOMPARE(this->rows("select sendung_id from pdb_websearch_sendungen"), QStringList("1"));
    }

    void removeOldOnTheMaintenanceThreadRefreshesOnTheGuiThread()
    {
        ServiceClock::setNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
        // At 12:00, row 60 ended at 10:01 and goes although it was planned. Row 61 begins at
        // 12:00, ends at 12:01 and stays.
        exec("insert into pdb_sendungen (id,sendung_id,datum,dauer,status) values "
             "(60,1,'2024-05-10T10:00:00',60,1),(61,2,'2024-05-10T12:00:00',60,0)");
        velmora::test::ListChangeSpy refreshes(store->db());
        // Starts as false, so a purge that did not run fails the check below.
        std::atomic<bool> removed {false};
        std::unique_ptr<QThread> maintenance(QThread::create(
            [this, &removed] { removed = store->db()->RemoveOldSendungen(ServiceClock::now()); }));
        maintenance->start();
        QVERIFY(maintenance->wait(10000));
        QVERIFY(removed);
        QCOMPARE(this->rows("select id from pdb_sendungen"), QStringList("61"));
        // The purge ran on the other thread; its refresh is delivered once this loop runs events
        // on the GUI thread.
        QTRY_VERIFY(refreshes.count() > 0);
        QVERIFY(refreshes.allOnOwnThread());
    }

    // A broadcast ends at datum plus dauer seconds, and datum is local wall clock time without a
    // zone. It is removed when that end lies before now and its status is 0 or 1.
    void removeOld_data()
    {
        QTest::addColumn<QString>("now"); // an instant in UTC; the store's clock reads it locally
        QTest::addColumn<QString>("datum");
        QTest::addColumn<int>("dauer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("removed");

        // 2024-05-10 12:00 in Berlin (CEST, UTC+2).
        const QString noon = QStringLiteral("2024-05-10T10:00:00Z");
        // 11:00:00 plus 3599 s is 11:59:59, one second before noon. With 3600 s in the next case
        // the end equals now, and the row stays.
        QTest::newRow("ended a second ago") << noon << "2024-05-10T11:00:00" << 3599 << 0 << true;
        QTest::newRow("ends exactly now") << noon << "2024-05-10T11:00:00" << 3600 << 0 << false;
        QTest::newRow("still running") << noon << "2024-05-10T11:30:00" << 3600 << 1 << false;
        QTest::newRow("planned and ended") << noon << "2024-05-09T20:00:00" << 60 << 1 << true;
        // Status 2 and 3 protect a row however long ago it ended.
        QTest::newRow("recorded stays") << noon << "2024-05-01T20:00:00" << 60 << 2 << false;
        QTest::newRow("recording stays") << noon << "2024-05-01T20:00:00" << 60 << 3 << false;
        QTest::newRow("ended across midnight")
            << noon << "2024-05-09T23:30:00" << 3600 << 0 << true;
        // 10:30 plus 3000 s is 11:20, before 12:00 local time. Compared with 10:00 in UTC the row
        // would seem not to have begun.
        QTest::newRow("ended 40 minutes ago (now is local time, not UTC)")
            << noon << "2024-05-10T10:30:00" << 3000 << 0 << true;
        // 2024-03-31, clocks go from 02:00 to 03:00; now 03:30 CEST = 01:30 UTC.
        const QString spring = QStringLiteral("2024-03-31T01:30:00Z");
        QTest::newRow("spring: ended before the change")
            << spring << "2024-03-31T01:00:00" << 1800 << 0 << true;
        // 01:45 plus 900 s gives 02:00, a wall clock time skipped that night. It still has to
        // count as before 03:30.
        QTest::newRow("spring: ended at 02:00 wall clock")
            << spring << "2024-03-31T01:45:00" << 900 << 0 << true;
        // 03:00 plus 1800 s is 03:30, equal to now, so the row stays.
        QTest::newRow("spring: ends exactly now")
            << spring << "2024-03-31T03:00:00" << 1800 << 0 << false;
        QTest::newRow("spring: running after the change")
            << spring << "2024-03-31T03:15:00" << 1800 << 1 << false;
        // 2024-10-27, clocks go from 03:00 back to 02:00; now 02:30 CET = 01:30 UTC.
        const QString autumn = QStringLiteral("2024-10-27T01:30:00Z");
        // 01:00 plus 1799 s is 01:29:59 against 02:30 on the wall clock.
        QTest::newRow("autumn: ended an hour ago")
            << autumn << "2024-10-27T01:00:00" << 1799 << 0 << true;
        // 02:00 occurs twice that night. Read on the wall clock, the end of 02:30 equals now and
        // the row stays.
        QTest::newRow("autumn: ends exactly now")
            << autumn << "2024-10-27T02:00:00" << 1800 << 0 << false;
        QTest::newRow("autumn: runs on") << autumn << "2024-10-27T02:15:00" << 1800 << 1 << false;
    }
    void removeOld()
    {
        QFETCH(QString, now);
        QFETCH(QString, datum);
        QFETCH(int, dauer);
        QFETCH(int, status);
        QFETCH(bool, removed);

        // The instant is given in UTC and converted, so that 02:30 after the autumn change is told
        // apart from the 02:30 an hour earlier.
        ServiceClock::setNow(QDateTime::fromString(now, Qt::ISODate).toLocalTime());
        exec(QStringLiteral("insert into pdb_sendungen (id,sendung_id,datum,dauer,status) values "
                            "(50,1,'%1',%2,%3)")
                 .arg(datum)
                 .arg(dauer)
                 .arg(status));
        // Options, a rule link and a wish list link for row 50: all three have to go with the row,
        // or stay with it.
        exec("insert into pdb_recording_settings (sendungen_id,ende_verlaengern) values (50,1)");
        exec("insert into pdb_group_recording values (7,50)");
        exec("insert into relation_sendung_wishlist values (9,50)");
        // A neighbour that never ends in these cases.
        exec("insert into pdb_sendungen (id,sendung_id,datum,dauer,status) values "
             "(51,2,'2099-01-01T00:00:00',60,0)");
        exec("insert into pdb_group_recording values (7,51)");
        QVERIFY(store->db()->RemoveOldSendungen(ServiceClock::now()));
        // The same list serves all the comparisons below: empty if row 50 was purged, otherwise
        // "50".
        const QStringList left = removed ? QStringList() : QStringList("50");
        QCOMPARE(this->rows("select id from pdb_sendungen where id = 50"), left);
        // The condition leaves out the templates, which have negative ids and are counted
        // separately.
        QCOMPARE(
            this->rows("select sendungen_id from pdb_recording_settings where sendungen_id > 0"),
            left);
        QCOMPARE(this->rows("select sendungen_id from relation_sendung_wishlist"), left);
        // Row 51 keeps its link in both outcomes, so a purge that emptied the whole link table
        // would fail.
        QCOMPARE(this->rows("select sendungen_id from pdb_group_recording order by 1"),
            left + QStringList("51"));
        // Templates and rules are no broadcasts.
        QCOMPARE(this->rows("select count(*) from pdb_recording_settings where sendungen_id < 0"),
            QStringList("3"));
        QCOMPARE(this->rows("select count(*) from pdb_periodical_recording"), QStringList("5"));
    }
};

// Local time is Berlin time for the whole process, set before anything reads the zone.
VELMORA_TEST_MAIN_BEFORE_APP(GuideWriterTest, (qputenv("TZ", "Europe/Berlin"), tzset()))
#include "tst_guidewriter.moc"
