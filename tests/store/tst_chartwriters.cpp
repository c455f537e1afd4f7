/*
 * Feeds top charts and rating lists to the Database writers and compares the resulting tables,
 * read back as text rows with columns joined by a bar. The configuration is loaded once for the
 * whole run, while init() and cleanup() give every test its own TempStore, so no rows or triggers
 * carry over. Charts go through UpdateTopsender, ratings through UpdateSenderRating or
 * UpdatePodcastRating. The failure tests install an SQL trigger that refuses one particular row,
 * then check that the whole call was undone.
 */
#include "TempStore.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "store/Database.h"
#include "store/cRating.h"
#include "store/cTopsenderEntry.h"

#include <memory>

using velmora::test::TempStore;
using velmora::test::TestDataDir;

namespace
{

// Deletes the entries it still holds when it goes out of scope. A copy would delete the same
// pointers again, so the tests keep a chart as a local and pass its address.
struct Chart : QList<cTopsenderEntry *> {
    ~Chart() { qDeleteAll(*this); }
    Chart &add(quint32 id, quint64 value)
    {
        auto *e = new cTopsenderEntry;
        e->id = id;
        // This figure comes back in the time column: add(1, 50) is later read as "1|50".
        e->value = value;
        append(e);
        return *this;
    }
};

// Each triple is id, sum and count, so {1, 20, 5} sets id 1, sum 20 and ct 5. The records are
// allocated here without an owner; the tests expect the rating writers to free them and empty the
// list.
QList<cRating *> ratings(std::initializer_list<std::array<quint32, 3>> values)
{
    QList<cRating *> out;
    for (const auto &v : values) {
        auto *r = new cRating;
        r->id = v[0];
        r->sum = v[1];
        r->ct = v[2];
        out << r;
    }
    return out;
}

} // namespace

class ChartWritersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<TempStore> m_store;

    // Main genres 10 (sub-genres 11, 12) and 20; channel 1 in 10 and 11, channel 2 in 12,
    // channel 3 in 20, channel 4 in no genre.
    void genres()
    {
        // The inserts without a column list depend on the order and number of the table's columns.
        // Genre 20 goes in ahead of 10, so insertion order differs from id order.
        m_store->exec("insert into define_genre values (20,'B','B',1)");
        m_store->exec("insert into define_genre values (10,'A','A',2)");
        m_store->exec("insert into define_genre values (11,'A1','A1',1)");
        m_store->exec("insert into define_genre values (12,'A2','A2',2)");
        m_store->exec("insert into relation_genre_genre (main_id,id) values (10,11)");
        m_store->exec("insert into relation_genre_genre (main_id,id) values (10,12)");
        m_store->exec("insert into relation_channel_genre values (1,10)");
        // This second link puts channel 1 in main genre 10 twice, directly and through sub-genre
        // 11, which is the case where a channel could wrongly get two places.
        m_store->exec("insert into relation_channel_genre values (1,11)");
        m_store->exec("insert into relation_channel_genre values (2,12)");
        m_store->exec("insert into relation_channel_genre values (3,20)");
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        // An empty string is the only accepted result. If this comparison fails, Qt Test runs none
        // of the test functions.
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    void init()
    {
        // cleanup() has already dropped the previous store; without that, the assignment would
        // build the new one while the old one was still alive.
        m_store = std::make_unique<TempStore>();
        QVERIFY(m_store->db()->isOpen());
    }

    void cleanup() { m_store.reset(); }

    void chartReplacesAndKeepsThePreviousOne()
    {
        genres();
        Chart first;
        first.add(1, 50).add(2, 70).add(3, 60);
        QVERIFY(m_store->db()->UpdateTopsender(&first));
        QCOMPARE(m_store->rows("select id,time from rdb_topsender order by id"),
            QStringList({"1|50", "2|70", "3|60"}));
        // The first chart has no predecessor, so nothing may be stored as the previous one yet.
        QVERIFY(m_store->rows("select * from rdb_topsender_last_entry").isEmpty());

        Chart second;
        // Channels 2 and 3 are absent from this chart and must vanish from the current table,
        // while channel 1 changes from 50 to 80.
        second.add(4, 90).add(1, 80);
        QVERIFY(m_store->db()->UpdateTopsender(&second));
        QCOMPARE(m_store->rows("select id,time from rdb_topsender order by id"),
            QStringList({"1|80", "4|90"}));
        QCOMPARE(m_store->rows("select id,time from rdb_topsender_last_entry order by id"),
            QStringList({"1|50", "2|70", "3|60"}));

        // Places by genre: overall (0), then the main genres; a channel linked to a main genre
        // and one of its sub-genres holds one place there; a channel without genre only under 0.
        QCOMPARE(m_store->rows("select main_genre_id,platzierung,channel_id from "
                               "rdb_topsender_platzierung order by main_genre_id,platzierung"),
            QStringList({"0|1|4", "0|2|1", "10|1|1"}));
        // The previous chart keeps its own places. The figures 70, 60 and 50 rank channels 2, 3
        // and 1 overall; channel 2 leads genre 10 through sub-genre 12, ahead of channel 1, and
        // channel 3 stands alone in 20.
        QCOMPARE(m_store->rows(
                     "select main_genre_id,platzierung,channel_id from "
                     "rdb_topsender_last_entry_platzierung order by main_genre_id,platzierung"),
            QStringList({"0|1|2", "0|2|3", "0|3|1", "10|1|2", "10|2|1", "20|1|3"}));
    }

    // The value equals the id, so the hundred best of 150 channels are 150 down to 51, with 150 in
    // first place.
    void placesStopAtAHundred()
    {
        Chart chart;
        for (quint32 id = 1; id <= 150; ++id)
            chart.add(id, id);
        QVERIFY(m_store->db()->UpdateTopsender(&chart));
        QCOMPARE(m_store->rows("select count(*),min(channel_id),max(channel_id) from "
                               "rdb_topsender_platzierung where main_genre_id=0"),
            QStringList("100|51|150"));
        QCOMPARE(m_store->rows("select platzierung from rdb_topsender_platzierung "
                               "where channel_id=150"),
            QStringList("1"));
        // The limit applies to the places only; the chart table still holds all 150 entries.
        QCOMPARE(m_store->rows("select count(*) from rdb_topsender"), QStringList("150"));
    }

    void channelNamedTwiceKeepsItsFirstFigure()
    {
        Chart chart;
        // The later 99 for channel 7 neither replaces the 10 nor is added to it, and the repeated
        // id does not make the call fail.
        chart.add(7, 10).add(8, 20).add(7, 99);
        QVERIFY(m_store->db()->UpdateTopsender(&chart));
        QCOMPARE(m_store->rows("select id,time from rdb_topsender order by id"),
            QStringList({"7|10", "8|20"}));
    }

    void failedChartLeavesEveryTableAsItWas()
    {
        genres();
        Chart first;
        first.add(1, 50).add(2, 70);
        QVERIFY(m_store->db()->UpdateTopsender(&first));
        const QStringList tables {"rdb_topsender", "rdb_topsender_last_entry",
            "rdb_topsender_platzierung", "rdb_topsender_last_entry_platzierung"};
        QStringList before;
        // Ordering by the first two columns makes the snapshots comparable whatever order the rows
        // are stored in.
        for (const QString &t : tables)
            before << m_store->rows("select * from " + t + " order by 1,2");
        // The first chart gave channels 1 and 2 places in genre 10, so keeping them as previous
        // places hits this trigger, while the overall places under 0 pass. In SQLite, abort undoes
        // only the refused statement, so the earlier changes disappear only if the writer rolls
        // back its transaction.
        m_store->exec("create trigger refuse before insert on rdb_topsender_last_entry_platzierung "
                      "when new.main_genre_id = 10 begin select raise(abort, 'refused'); end");

        Chart second;
        second.add(3, 10);
        QVERIFY(!m_store->db()->UpdateTopsender(&second));
        QStringList after;
        for (const QString &t : tables)
            after << m_store->rows("select * from " + t + " order by 1,2");
        QCOMPARE(after, before);
    }

    void ratingsReplaceTheTotals()
    {
        m_store->exec("insert into rdb_channels (id,name,changetime,ratingsum,ratingcount) "
                      "values (1,'a','x',3,4)");
        m_store->exec("insert into rdb_channels (id,name,changetime,ratingsum,ratingcount) "
                      "values (2,'b','x',5,6)");
        m_store->exec("insert into pdb_podcasts (id,ratingsum,ratingcount) values (1,0,0)");
        // Id 99 has no channel row: the call still succeeds and creates none. Channel 2 is not in
        // the list and keeps 5 and 6.
        QList<cRating *> list = ratings({{1, 20, 5}, {99, 1, 1}});
        QVERIFY(m_store->db()->UpdateSenderRating(&list));
        QVERIFY(list.isEmpty());
        QCOMPARE(m_store->rows("select id,ratingsum,ratingcount from rdb_channels order by id"),
            QStringList({"1|20|5", "2|5|6"}));
        // The channel ratings are not the podcasts'.
        QCOMPARE(
            m_store->rows("select ratingsum,ratingcount from pdb_podcasts"), QStringList("0|0"));

        // Podcast 1 shares its id with channel 1, so a writer that updated the wrong table would
        // show up in one of the two checks.
        QList<cRating *> podcasts = ratings({{1, 8, 2}});
        QVERIFY(m_store->db()->UpdatePodcastRating(&podcasts));
        QCOMPARE(
            m_store->rows("select ratingsum,ratingcount from pdb_podcasts"), QStringList("8|2"));
    }

    // The ids 1 to 25 add up to 325, which is the expected count total; each sum is twice its id,
    // giving 650.
    void manyRatingsInOneCall()
    {
        QList<cRating *> list;
        for (quint32 id = 1; id <= 25; ++id) {
            m_store->exec(
                QStringLiteral("insert into rdb_channels (id,changetime) values (%1,'x')").arg(id));
            list << ratings({{id, id * 2, id}});
        }
        QVERIFY(m_store->db()->UpdateSenderRating(&list));
        QCOMPARE(m_store->rows("select sum(ratingsum),sum(ratingcount) from rdb_channels"),
            QStringList("650|325"));
    }

    // Nothing to write counts as success, so a caller need not check for an empty list first.
    void emptyRatingListIsFine()
    {
        QList<cRating *> list;
        QVERIFY(m_store->db()->UpdateSenderRating(&list));
        QVERIFY(list.isEmpty());
    }

    void failedRatingsRollBackAndStillFreeTheRecords()
    {
        m_store->exec(
            "insert into rdb_channels (id,changetime,ratingsum,ratingcount) values (1,'x',1,1)");
        m_store->exec(
            "insert into rdb_channels (id,changetime,ratingsum,ratingcount) values (2,'x',1,1)");
        // Channel 1 may be updated before channel 2 is refused; both must still read 1|1
        // afterwards.
        m_store->exec("create trigger refuse before update on rdb_channels when new.id = 2 "
                      "begin select raise(abort, 'refused'); end");
        QList<cRating *> list = ratings({{1, 9, 9}, {2, 9, 9}});
        QVERIFY(!m_store->db()->UpdateSenderRating(&list));
        // The list is emptied on failure too, so the caller must not use or delete the records
        // after either outcome.
        QVERIFY(list.isEmpty());
        QCOMPARE(m_store->rows("select ratingsum,ratingcount from rdb_channels order by id"),
            QStringList({"1|1", "1|1"}));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below
// it.
VELMORA_TEST_MAIN(ChartWritersTest)
#include "tst_chartwriters.moc"
