#include "TestFiles.h"
#include "TestMain.h"

#include "service/cRating.h"
#include "service/cTopsenderEntry.h"
#include "shell/AppConfig.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

using velmora::test::TempDatabase;
using velmora::test::TestDataDir;

namespace
{

QStringList rows(QSqlDatabase db, const QString &sql)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return {QStringLiteral("error")};
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

struct Chart : QList<cTopsenderEntry *> {
    ~Chart() { qDeleteAll(*this); }
    Chart &add(quint32 id, quint64 value)
    {
        auto *e = new cTopsenderEntry;
        e->id = id;
        e->value = value;
        append(e);
        return *this;
    }
};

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
    std::unique_ptr<TempDatabase> m_file;
    std::unique_ptr<Database> m_db;

    QSqlDatabase sql() { return m_db->connection(); }
    void exec(const QString &statement)
    {
        QSqlQuery q(sql());
        QVERIFY2(q.exec(statement), qPrintable(statement));
    }

    // Main genres 10 (sub-genres 11, 12) and 20; channel 1 in 10 and 11, channel 2 in 12,
    // channel 3 in 20, channel 4 in no genre.
    void genres()
    {
        exec("insert into define_genre values (20,'B','B',1)");
        exec("insert into define_genre values (10,'A','A',2)");
        exec("insert into define_genre values (11,'A1','A1',1)");
        exec("insert into define_genre values (12,'A2','A2',2)");
        exec("insert into relation_genre_genre (main_id,id) values (10,11)");
        exec("insert into relation_genre_genre (main_id,id) values (10,12)");
        exec("insert into relation_channel_genre values (1,10)");
        exec("insert into relation_channel_genre values (1,11)");
        exec("insert into relation_channel_genre values (2,12)");
        exec("insert into relation_channel_genre values (3,20)");
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    void init()
    {
        m_file = std::make_unique<TempDatabase>();
        m_db = std::make_unique<Database>(m_file->path());
        QVERIFY(m_db->isOpen());
    }

    void cleanup()
    {
        m_db.reset();
        m_file.reset();
    }

    void chartReplacesAndKeepsThePreviousOne()
    {
        genres();
        Chart first;
        first.add(1, 50).add(2, 70).add(3, 60);
        QVERIFY(m_db->UpdateTopsender(&first));
        QCOMPARE(rows(sql(), "select id,time from rdb_topsender order by id"),
            QStringList({"1|50", "2|70", "3|60"}));
        QVERIFY(rows(sql(), "select * from rdb_topsender_last_entry").isEmpty());

        Chart second;
        second.add(4, 90).add(1, 80);
        QVERIFY(m_db->UpdateTopsender(&second));
        QCOMPARE(rows(sql(), "select id,time from rdb_topsender order by id"),
            QStringList({"1|80", "4|90"}));
        QCOMPARE(rows(sql(), "select id,time from rdb_topsender_last_entry order by id"),
            QStringList({"1|50", "2|70", "3|60"}));

        // Places by genre: overall (0), then the main genres; a channel linked to a main genre
        // and one of its sub-genres holds one place there; a channel without genre only under 0.
        QCOMPARE(rows(sql(),
                     "select main_genre_id,platzierung,channel_id from "
                     "rdb_topsender_platzierung order by main_genre_id,platzierung"),
            QStringList({"0|1|4", "0|2|1", "10|1|1"}));
        QCOMPARE(rows(sql(),
                     "select main_genre_id,platzierung,channel_id from "
                     "rdb_topsender_last_entry_platzierung order by main_genre_id,platzierung"),
            QStringList({"0|1|2", "0|2|3", "0|3|1", "10|1|2", "10|2|1", "20|1|3"}));
    }

    void placesStopAtAHundred()
    {
        Chart chart;
        for (quint32 id = 1; id <= 150; ++id)
            chart.add(id, id);
        QVERIFY(m_db->UpdateTopsender(&chart));
        QCOMPARE(rows(sql(),
                     "select count(*),min(channel_id),max(channel_id) from "
                     "rdb_topsender_platzierung where main_genre_id=0"),
            QStringList("100|51|150"));
        QCOMPARE(rows(sql(),
                     "select platzierung from rdb_topsender_platzierung "
                     "where channel_id=150"),
            QStringList("1"));
        QCOMPARE(rows(sql(), "select count(*) from rdb_topsender"), QStringList("150"));
    }

    void channelNamedTwiceKeepsItsFirstFigure()
    {
        Chart chart;
        chart.add(7, 10).add(8, 20).add(7, 99);
        QVERIFY(m_db->UpdateTopsender(&chart));
        QCOMPARE(rows(sql(), "select id,time from rdb_topsender order by id"),
            QStringList({"7|10", "8|20"}));
    }

    void failedChartLeavesEveryTableAsItWas()
    {
        genres();
        Chart first;
        first.add(1, 50).add(2, 70);
        QVERIFY(m_db->UpdateTopsender(&first));
        const QStringList tables {"rdb_topsender", "rdb_topsender_last_entry",
            "rdb_topsender_platzierung", "rdb_topsender_last_entry_platzierung"};
        QStringList before;
        for (const QString &t : tables)
            before << rows(sql(), "select * from " + t + " order by 1,2");
        exec("create trigger refuse before insert on rdb_topsender_last_entry_platzierung "
             "when new.main_genre_id = 10 begin select raise(abort, 'refused'); end");

        Chart second;
        second.add(3, 10);
        QVERIFY(!m_db->UpdateTopsender(&second));
        QStringList after;
        for (const QString &t : tables)
            after << rows(sql(), "select * from " + t + " order by 1,2");
        QCOMPARE(after, before);
    }

    void ratingsReplaceTheTotals()
    {
        exec("insert into rdb_channels (id,name,changetime,ratingsum,ratingcount) "
             "values (1,'a','x',3,4)");
        exec("insert into rdb_channels (id,name,changetime,ratingsum,ratingcount) "
             "values (2,'b','x',5,6)");
        exec("insert into pdb_podcasts (id,ratingsum,ratingcount) values (1,0,0)");
        QList<cRating *> list = ratings({{1, 20, 5}, {99, 1, 1}});
        QVERIFY(m_db->UpdateSenderRating(&list));
        QVERIFY(list.isEmpty());
        QCOMPARE(rows(sql(), "select id,ratingsum,ratingcount from rdb_channels order by id"),
            QStringList({"1|20|5", "2|5|6"}));
        // The channel ratings are not the podcasts'.
        QCOMPARE(rows(sql(), "select ratingsum,ratingcount from pdb_podcasts"), QStringList("0|0"));

        QList<cRating *> podcasts = ratings({{1, 8, 2}});
        QVERIFY(m_db->UpdatePodcastRating(&podcasts));
        QCOMPARE(rows(sql(), "select ratingsum,ratingcount from pdb_podcasts"), QStringList("8|2"));
    }

    void manyRatingsInOneCall()
    {
        QList<cRating *> list;
        for (quint32 id = 1; id <= 25; ++id) {
            exec(
                QStringLiteral("insert into rdb_channels (id,changetime) values (%1,'x')").arg(id));
            list << ratings({{id, id * 2, id}});
        }
        QVERIFY(m_db->UpdateSenderRating(&list));
        QCOMPARE(rows(sql(), "select sum(ratingsum),sum(ratingcount) from rdb_channels"),
            QStringList("650|325"));
    }

    void emptyRatingListIsFine()
    {
        QList<cRating *> list;
        QVERIFY(m_db->UpdateSenderRating(&list));
        QVERIFY(list.isEmpty());
    }

    void failedRatingsRollBackAndStillFreeTheRecords()
    {
        exec("insert into rdb_channels (id,changetime,ratingsum,ratingcount) values (1,'x',1,1)");
        exec("insert into rdb_channels (id,changetime,ratingsum,ratingcount) values (2,'x',1,1)");
        exec("create trigger refuse before update on rdb_channels when new.id = 2 "
             "begin select raise(abort, 'refused'); end");
        QList<cRating *> list = ratings({{1, 9, 9}, {2, 9, 9}});
        QVERIFY(!m_db->UpdateSenderRating(&list));
        QVERIFY(list.isEmpty());
        QCOMPARE(rows(sql(), "select ratingsum,ratingcount from rdb_channels order by id"),
            QStringList({"1|1", "1|1"}));
    }
};

VELMORA_TEST_MAIN(ChartWritersTest)
#include "tst_chartwriters.moc"
