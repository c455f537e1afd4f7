/*
 * Runs the Database functions that write lists of cDefine records or a version row, then reads the
 * tables back as text and compares them. Writers of the same shape share one test body, which gets
 * the function to call as a `Writer` from its data row. init() makes a new store before each test
 * function and each data row and cleanup() drops it, so a test starts from the rows it inserts
 * itself. The strings that rows() returns hold one table row each, its columns joined by "|".
 */
#include "TempStore.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "skin_interface/SkinInterface.h"
#include "store/Database.h"
#include "store/cDefine.h"

#include <functional>
#include <memory>

using velmora::test::TempStore;
using velmora::test::TestDataDir;

namespace
{

// The caller owns the record; in these tests a DefineList takes it over. `rel` holds the ids of
// linked entries as text, separated by commas.
cDefine *entry(quint32 id, const QString &name, const QString &nameEng = QString(),
    quint32 sequence = 0, const QString &rel = QString())
{
    auto *d = new cDefine;
    d->id = id;
    d->name = name;
    d->name_eng = nameEng;
    d->sequence = sequence;
    d->rel = rel;
    return d;
}

// A list that frees its records at the end of the test.
struct DefineList : QList<cDefine *> {
    DefineList(std::initializer_list<cDefine *> l)
        : QList<cDefine *>(l)
    {
    }
    // Deletes the records themselves, so a record may be in one list only and only once. A copy of
    // the list would hold the same pointers and free them again, which is why writers get its
    // address.
    ~DefineList() { qDeleteAll(*this); }
};

using Writer = std::function<bool(Database &, QList<cDefine *> *)>;

} // namespace

// Lets a Writer travel in a QVariant, which addColumn() and QFETCH need. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Writer)

class ListWritersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<TempStore> m_store;

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    void init()
    {
        m_store = std::make_unique<TempStore>();
        // When this check fails, Qt Test skips the test function instead of running it on a closed
        // store.
        QVERIFY(m_store->db()->isOpen());
    }

    void cleanup() { m_store.reset(); }

    void hierarchyWriters_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("relation");
        // A pointer to a member function in a std::function takes the object as its first
        // argument, hence the call writer(*db, &list) in the test bodies.
        QTest::newRow("station genres") << Writer(&Database::UpdateGenreList) << "define_genre"
                                        << "relation_genre_genre";
        QTest::newRow("broadcast genres")
            << Writer(&Database::UpdateSendungGenreList) << "define_sendung_genre"
            << "relation_sendung_genre_genre";
        QTest::newRow("podcast genres")
            << Writer(&Database::UpdatePodGenreList) << "define_podcast_genre"
            << "relation_podcast_genre_genre";
        QTest::newRow("countries") << Writer(&Database::UpdateLaenderList) << "define_land"
                                   << "relation_land_land";
    }
    void hierarchyWriters()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, table);
        QFETCH(QString, relation);

        // Id 2 is in the table and in the list, so its row and its link to 77 must give way. Id 50
        // is only in the table and must come through with its link to 51.
        m_store->exec(QStringLiteral("insert into %1 values (2,'old','old en',9)").arg(table));
        m_store->exec(QStringLiteral("insert into %1 values (50,'kept','kept',1)").arg(table));
        m_store->exec(QStringLiteral("insert into %1 (main_id,id) values (2,77)").arg(relation));
        m_store->exec(QStringLiteral("insert into %1 (main_id,id) values (50,51)").arg(relation));

        // Empty parts of `rel` are skipped: ",4,,5," gives the links 4 and 5, and ",," gives none.
        // The ids come from text but must be stored as integers, which typeof() checks below.
        DefineList list {entry(1, "Pop", "Pop EN", 3, ",4,,5,"),
            entry(2, "Rock", "Rock EN", 1, "6"), entry(3, "Jazz", QString(), 2, ",,")};
        QVERIFY(writer(*m_store->db(), &list));

        // Sorting by id keeps the comparison free of the order of writing. The missing English
        // name of "Jazz" reads back as an empty column.
        QCOMPARE(
            m_store->rows(
                QStringLiteral("select id,name,name_en,sequence from %1 order by id").arg(table)),
            QStringList({"1|Pop|Pop EN|3", "2|Rock|Rock EN|1", "3|Jazz||2", "50|kept|kept|1"}));
        // Every listed entry's links are exactly its `rel`; an entry the list lacks keeps its own.
        QCOMPARE(m_store->rows(QStringLiteral("select main_id,id,typeof(id) from %1 "
                                              "order by main_id,id")
                                   .arg(relation)),
            QStringList({"1|4|integer", "1|5|integer", "2|6|integer", "50|51|integer"}));
    }

    void flatWriters_data()
    {
        // Each row brings its own query because the tables differ: of these three queries, only
        // the one for languages reads `sequence`.
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("languages")
            << Writer(&Database::UpdateSprachenList)
            << "select id,name,name_en,sequence from define_sprache order by id"
            << QStringList({"1|Deutsch|German|4", "2|Neu|New|5"});
        QTest::newRow("station types")
            << Writer(&Database::UpdateTypenList)
            << "select id,name,name_en from define_stationtyp order by id"
            << QStringList({"1|Deutsch|German", "2|Neu|New"});
        QTest::newRow("stream formats") << Writer(&Database::UpdateFormateList)
                                        << "select id,name from define_streamformat order by id"
                                        << QStringList({"1|Deutsch", "2|Neu"});
    }
    void flatWriters()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, select);
        QFETCH(QStringList, expected);
        {
            // Puts id 2 in place as "Alt", so the second list has one new record and one to
            // overwrite. Had the old row stayed, the result would not be "2|Neu".
            DefineList first {entry(2, "Alt", "Old", 1)};
            QVERIFY(writer(*m_store->db(), &first));
        }
        // The `rel` of a flat list has nowhere to go and is no failure.
        DefineList list {entry(1, "Deutsch", "German", 4, "9"), entry(2, "Neu", "New", 5)};
        QVERIFY(writer(*m_store->db(), &list));
        QCOMPARE(m_store->rows(select), expected);
    }

    void emptyListWritesNothing()
    {
        // No records is a success, not an error, as long as the table exists;
        // missingTableFailsTheWriter() has the other case.
        DefineList list {};
        QVERIFY(m_store->db()->UpdateGenreList(&list));
        QVERIFY(m_store->db()->UpdateFormateList(&list));
        QVERIFY(m_store->rows(QStringLiteral("select * from define_genre")).isEmpty());
    }

    void hostileTextIsStoredAsGivenAndGarbledIdsSkipped()
    {
        // Quotes and a whole statement inside a name are plain data and must read back letter for
        // letter.
        const QString name = QStringLiteral("Rock'n'Roll\"; drop table define_genre; --");
        // Split at the commas, `rel` gives "2", "3') or (1" and "x". Only the first is a number,
        // so a single link, 1 to 2, is left.
        DefineList list {
            entry(1, name, QStringLiteral("\u00c4\u00f6\u00fc \u20ac"), 1, "2,3') or (1,x")};
        QVERIFY(m_store->db()->UpdateGenreList(&list));
        QCOMPARE(m_store->rows(QStringLiteral("select name,name_en from define_genre")),
            QStringList(name + QStringLiteral("|\u00c4\u00f6\u00fc \u20ac")));
        QCOMPARE(m_store->rows(QStringLiteral("select main_id,id from relation_genre_genre")),
            QStringList(QStringLiteral("1|2")));
    }

    void failingStatementRollsBackTheWholeList()
    {
        m_store->exec(QStringLiteral("insert into define_genre values (1,'before','before',1)"));
        m_store->exec(QStringLiteral("insert into relation_genre_genre (main_id,id) values (1,2)"));
        // The trigger makes SQLite refuse one particular link, 999, and lets others pass. It
        // belongs to the last record, so a writer going through the list in order has already
        // changed entries when it fails.
        m_store->exec(
            QStringLiteral("create trigger refuse before insert on relation_genre_genre "
                           "when new.id = 999 begin select raise(abort, 'refused'); end"));
        // Both tables are kept whole, so a changed name, an extra entry or a replaced link would
        // show in the comparison.
        const QStringList genresBefore =
            m_store->rows(QStringLiteral("select * from define_genre"));
        const QStringList linksBefore =
            m_store->rows(QStringLiteral("select * from relation_genre_genre"));

        DefineList list {entry(1, "after", "after", 2, "3"), entry(5, "new", "new", 1, "6"),
            entry(7, "last", "last", 1, "999")};
        QVERIFY(!m_store->db()->UpdateGenreList(&list));
        QCOMPARE(m_store->rows(QStringLiteral("select * from define_genre")), genresBefore);
        QCOMPARE(m_store->rows(QStringLiteral("select * from relation_genre_genre")), linksBefore);

        // The next call, without the refused link, goes through.
        list.last()->rel = QStringLiteral("8");
        // Shows too that the failed call left the connection usable. The count is 3 for the ids 1,
        // 5 and 7, since id 1 is overwritten and not added.
        QVERIFY(m_store->db()->UpdateGenreList(&list));
        QCOMPARE(
            m_store->rows(QStringLiteral("select count(*) from define_genre")), QStringList("3"));
    }

    void missingTableFailsTheWriter()
    {
        m_store->exec(QStringLiteral("drop table define_streamformat"));
        DefineList list {entry(1, "MP3")};
        QVERIFY(!m_store->db()->UpdateFormateList(&list));
        DefineList empty {};
        // Even with nothing to write the missing table is reported, so callers can't take an empty
        // list as a sure success.
        QVERIFY(!m_store->db()->UpdateFormateList(&empty));
    }

    void versionRowIsReplaced()
    {
        // The second member is the module id, which ends up in the column `modul` and tells the
        // rows apart.
        skin_version other {
            QStringLiteral("3.03.7"), QStringLiteral("0"), QStringLiteral("player")};
        QVERIFY(m_store->db()->setVersionInfo(&other, 0, QString(), QString(), QString()));
        skin_version offer {QStringLiteral("3.1"), QStringLiteral("1111111"), QStringLiteral("x")};
        QVERIFY(m_store->db()->setVersionInfo(&offer, 2, QStringLiteral("http://d/'x"),
            QStringLiteral("http://i"), QStringLiteral("12")));
        // The same module again replaces its row as a whole: status 2 becomes 0, and the info
        // address and size turn empty instead of keeping their earlier values.
        offer.version = QStringLiteral("3.2");
        QVERIFY(m_store->db()->setVersionInfo(
            &offer, 0, QStringLiteral("http://d2"), QString(), QString()));
        QCOMPARE(m_store->rows(QStringLiteral("select modul,version,status,download_url,info_url,"
                                              "info_size from version_info order by modul")),
            QStringList({"0|3.03.7|0|||", "1111111|3.2|0|http://d2||"}));
    }

    void versionRowOfHostileModuleIdStaysApart()
    {
        skin_version a {QStringLiteral("1"), QStringLiteral("7"), QString()};
        // Pasted into the text of a condition, this id would make it true for every row, and
        // replacing one module could take the row of module 7 with it. Both rows must be there
        // afterwards.
        skin_version b {QStringLiteral("2"), QStringLiteral("x' or '1'='1"), QString()};
        QVERIFY(m_store->db()->setVersionInfo(&a, 0, QString(), QString(), QString()));
        QVERIFY(m_store->db()->setVersionInfo(&b, 0, QString(), QString(), QString()));
        QCOMPARE(m_store->rows(QStringLiteral("select modul from version_info order by modul")),
            QStringList({"7", "x' or '1'='1"}));
    }
};

VELMORA_TEST_MAIN(ListWritersTest)
#include "tst_listwriters.moc"
