/*
 * Runs the store's small reads and writes against a fresh database for each test and compares both
 * the returned values and the raw table rows. Qt Test calls init before and cleanup after each
 * test function and each data row, so fixed ids can be reused and a dropped table or a trigger
 * never reaches the next test. Test rows mostly go in as plain SQL through m_store, then a
 * Database method is called through db(), and m_store->rows() reads the tables back as text with
 * the columns joined by "|". Several tests provoke a failure on purpose, to pin down what a failed
 * call leaves in the tables and in its output arguments.
 */
#include "TempStore.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "store/Database.h"

#include <memory>

using velmora::test::TempStore;
using velmora::test::TestDataDir;

// QTest::addColumn and QFETCH carry values through Qt's meta type system, so these two nested
// types are declared to it before the data functions use them.
Q_DECLARE_METATYPE(Database::GenreList)
Q_DECLARE_METATYPE(Database::CategoryItem)

// The small reads and writes the window and its dialogs ask the store for.
class WindowRowsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataDir> m_data;
    // Declared after m_data, so it is destroyed first and the store never outlives the data
    // directory object.
    std::unique_ptr<TempStore> m_store;

    // The pointer belongs to the current store and must not be kept past cleanup().
    Database *db() const { return m_store->db(); }

private Q_SLOTS:
    // Runs once, before the first init(). The data directory object is made before the
    // configuration is loaded and stays until the test object goes. An empty text from load()
    // counts as success.
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    // Replaces the store for each test function and each data row, so every test starts without
    // the rows, triggers or dropped tables of the one before.
    void init()
    {
        m_store = std::make_unique<TempStore>();
        QVERIFY(db()->isOpen());
    }

    // Qt Test calls this after a failed test too, so the store is released in either case.
    void cleanup() { m_store.reset(); }

    // Each kind of genre list has its own pair of tables. The data rows pair the enum-like value
    // with the table names, and the same checks then run for all three.
    void genresWithoutSubGenres_data()
    {
        QTest::addColumn<Database::GenreList>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("relation");
        QTest::newRow("stations") << Database::GenreList::Stations << "define_genre"
                                  << "relation_genre_genre";
        QTest::newRow("broadcasts") << Database::GenreList::Broadcasts << "define_sendung_genre"
                                    << "relation_sendung_genre_genre";
        QTest::newRow("podcasts") << Database::GenreList::Podcasts << "define_podcast_genre"
                                  << "relation_podcast_genre_genre";
    }
    void genresWithoutSubGenres()
    {
        QFETCH(Database::GenreList, list);
        QFETCH(QString, table);
        QFETCH(QString, relation);
        // "Rock" has the sub-genre "Punk": only the genres without sub-genres are offered.
        m_store->exec(QStringLiteral("insert into %1 values (1,'Rock','',1),(2,'Punk','',2),"
                                     "(3,'Jazz','',3),(4,'Blues ''n'' Soul','',4)")
                          .arg(table));
        // Row (2, 1) puts Punk under Rock. Rock now appears as a main_id and drops out of the
        // list, while Punk has nothing below it and stays.
        m_store->exec(QStringLiteral("insert into %1 (id, main_id) values (2, 1)").arg(relation));

        QStringList names;
        QString error;
        QVERIFY(db()->GenreNamesWithoutSubGenres(list, &names, &error));
        // Sorted by name: ids and sequence numbers would both give Punk, Jazz, Blues, the exact
        // reverse, so the order cannot come from either by chance.
        QCOMPARE(names, QStringList({"Blues 'n' Soul", "Jazz", "Punk"}));
        // The apostrophes are doubled only in the SQL text above. The lookup gets the plain name
        // and must cope with the quotes in it.
        QCOMPARE(db()->GenreIdByName(list, QStringLiteral("Blues 'n' Soul")), 4);
        // An unknown name gives id 0, so 0 can't serve as the id of a real genre.
        QCOMPARE(db()->GenreIdByName(list, QStringLiteral("Pop")), 0);
        QCOMPARE(db()->GenreNameById(list, 3), QStringLiteral("Jazz"));
        // An unknown id gives a null string, which a caller can tell from a genre whose name is
        // merely empty.
        QVERIFY(db()->GenreNameById(list, 9).isNull());

        // Without the relation table the query itself fails. The list is cleared first, so its
        // being empty afterwards shows that the failed call added nothing.
        m_store->exec(QStringLiteral("drop table %1").arg(relation));
        names.clear();
        QVERIFY(!db()->GenreNamesWithoutSubGenres(list, &names, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(names.isEmpty());
    }

    void broadcastGenresBySequence()
    {
        // The last column is the sequence. Sport has 1 and News 3, so Sport comes first although
        // both its id and its name would put it second.
        m_store->exec(QStringLiteral("insert into define_sendung_genre values (1,'News','',3),"
                                     "(2,'Sport','',1),(3,'Football','',5),(4,'Tennis','',4)"));
        // Football (3) and Tennis (4) go under Sport (2). That takes them out of the main genres
        // and leaves two.
        m_store->exec(
            QStringLiteral("insert into relation_sendung_genre_genre (id, main_id) values (3, 2),"
                           "(4, 2)"));
        QList<Database::NamedRow> rows;
        QString error;
        QVERIFY(db()->BroadcastMainGenres(&rows, &error));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).name, QStringLiteral("Sport"));
        // NamedRow holds the id as text, so it is compared with "2" and not with a number.
        QCOMPARE(rows.at(0).id, QStringLiteral("2"));
        QCOMPARE(rows.at(1).name, QStringLiteral("News"));
        rows.clear();
        QVERIFY(db()->BroadcastSubGenres(2, &rows, &error));
        QCOMPARE(rows.size(), 2);
        // Tennis has sequence 4 and Football 5, again the opposite of both id and name order.
        QCOMPARE(rows.at(0).name, QStringLiteral("Tennis"));
        QCOMPARE(rows.at(1).name, QStringLiteral("Football"));
        QCOMPARE(rows.at(1).id, QStringLiteral("3"));
    }

    // The kind decides which link table and which id column are used; the categories themselves
    // share define_user_genre across all three kinds.
    void userCategories_data()
    {
        QTest::addColumn<Database::CategoryItem>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("station") << Database::CategoryItem::Station << "relation_channel_user_genre"
                                 << "channel_id";
        QTest::newRow("broadcast")
            << Database::CategoryItem::Broadcast << "relation_sendung_user_genre"
            << "sendung_id";
        QTest::newRow("podcast") << Database::CategoryItem::Podcast << "relation_podcast_user_genre"
                                 << "podcast_id";
    }
    void userCategories()
    {
        QFETCH(Database::CategoryItem, kind);
        QFETCH(QString, table);
        QFETCH(QString, column);
        // Reads the link table directly, so the checks below don't depend on the methods under
        // test. Each row comes back as item id, "|", category id.
        const QString links =
            QStringLiteral("select %1, genre_id from %2 order by %1").arg(column, table);

        // -1 means the item has no category. It differs from 0, which SetUserCategory takes as "no
        // existing category given".
        QCOMPARE(db()->UserCategoryOf(kind, 7), -1);
        int linked = 0;
        // Id 0 with a name creates the category, links item 7 to it and hands back the new id. The
        // "%1" in the name has to survive literally; it would be altered if the name were ever
        // used as a pattern for QString::arg.
        QVERIFY(db()->SetUserCategory(kind, 7, 0, QStringLiteral("Mine %1"), &linked));
        QVERIFY(linked > 0);
        QCOMPARE(m_store->rows(QStringLiteral("select id, name from define_user_genre")),
            QStringList({QString::number(linked) + "|Mine %1"}));
        QCOMPARE(db()->UserCategoryOf(kind, 7), linked);
        QVERIFY(db()->HasUserCategoryLink(kind, 7, linked));

        // The same name again is the same category; the item keeps one link.
        int again = 0;
        QVERIFY(db()->SetUserCategory(kind, 8, 0, QStringLiteral("Mine %1"), &again));
        QCOMPARE(again, linked);
        // Here the category is given by id, with no name and no output pointer. Item 7 already has
        // this link, and the rows below show that setting it again adds no second one.
        QVERIFY(db()->SetUserCategory(kind, 7, linked, QString(), nullptr));
        QCOMPARE(m_store->rows(links),
            QStringList({"7|" + QString::number(linked), "8|" + QString::number(linked)}));

        QList<Database::NamedRow> rows;
        QString error;
        QVERIFY(db()->UserCategories(&rows, &error));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).name, QStringLiteral("Mine %1"));

        // Out of its category: the link goes, the category stays.
        QVERIFY(db()->SetUserCategory(kind, 7, 0, QString(), nullptr));
        QCOMPARE(db()->UserCategoryOf(kind, 7), -1);
        QVERIFY(!db()->HasUserCategoryLink(kind, 7, linked));
        QCOMPARE(m_store->rows(links), QStringList({"8|" + QString::number(linked)}));

        // A failed write keeps the old link and leaves no new category behind.
        m_store->exec(QStringLiteral("create trigger refuse before insert on %1 begin "
                                     "select raise(abort, 'refused'); end")
                          .arg(table));
        // The trigger refuses only inserts into the link table, so creating the category "Other"
        // could succeed by itself. The link of item 8 and the count of 1 show that the steps are
        // undone together.
        QVERIFY(!db()->SetUserCategory(kind, 8, 0, QStringLiteral("Other"), nullptr));
        QCOMPARE(m_store->rows(links), QStringList({"8|" + QString::number(linked)}));
        QCOMPARE(m_store->rows(QStringLiteral("select count(*) from define_user_genre")),
            QStringList({"1"}));
    }

    void podcastGenre()
    {
        m_store->exec(QStringLiteral("insert into define_podcast_genre values (5,'Talk','',1)"));
        // Podcast 3 starts in two genres. Setting one by name must replace both links, which
        // leaves the single row 3|5.
        m_store->exec(QStringLiteral("insert into relation_podcast_genre values (3, 1), (3, 2)"));
        QVERIFY(db()->SetPodcastGenre(3, QStringLiteral("Talk")));
        QCOMPARE(m_store->rows(QStringLiteral("select * from relation_podcast_genre")),
            QStringList({"3|5"}));
        // A name no genre has takes the podcast out of every genre.
        QVERIFY(db()->SetPodcastGenre(3, QStringLiteral("Nothing")));
        QCOMPARE(m_store->rows(QStringLiteral("select count(*) from relation_podcast_genre")),
            QStringList({"0"}));
    }

    void wishLists()
    {
        int id = 0;
        QCOMPARE(
            db()->AddWishList(QStringLiteral("jazz"), 4, &id), Database::WishListWrite::Stored);
        QVERIFY(id > 0);
        int other = 0;
        QCOMPARE(db()->AddWishList(QStringLiteral("jazz"), 4, &other),
            Database::WishListWrite::Duplicate);
        // A duplicate leaves the id argument alone, so a caller must look at the result before
        // using the id.
        QCOMPARE(other, 0);
        // A null keyword is stored as empty text, so it is found again.
        QCOMPARE(db()->AddWishList(QString(), 0, &other), Database::WishListWrite::Stored);
        // QString() is null and "" is empty but not null. Both must count as the same keyword, or
        // the second call would store another row.
        QCOMPARE(
            db()->AddWishList(QStringLiteral(""), 0, nullptr), Database::WishListWrite::Duplicate);
        QCOMPARE(m_store->rows(QStringLiteral(
                     "select eintrag_typ, stichwort, genre_id from pdb_periodical_recording "
                     "order by id")),
            QStringList({"3|jazz|4", "3||0"}));
        // AddWishList writes 3 into eintrag_typ, as the rows above show, so kind 3 is found and
        // kind 1 is not.
        QVERIFY(db()->HasRepeatRuleOfKind(3));
        QVERIFY(!db()->HasRepeatRuleOfKind(1));

        m_store->exec(QStringLiteral("insert into relation_sendung_wishlist values (%1, 11), "
                                     "(%2, 12)")
                          .arg(id)
                          .arg(other));
        // Removing the wish list also removes its link to broadcast 11. The other list and its
        // link to 12 must stay.
        QVERIFY(db()->RemoveWishList(id));
        QCOMPARE(m_store->rows(QStringLiteral("select id from pdb_periodical_recording")),
            QStringList({QString::number(other)}));
        QCOMPARE(m_store->rows(QStringLiteral("select * from relation_sendung_wishlist")),
            QStringList({QString::number(other) + "|12"}));
    }

    void rulesAndStates()
    {
        // By status: 1 and 3 have status 1, 4 has status 2, 2 and 5 have status 3. Rule 9 holds 1,
        // 2 and 3; rule 8 holds only 4.
        m_store->exec(QStringLiteral("insert into pdb_sendungen (id, status) values (1, 1), "
                                     "(2, 3), (3, 1), (4, 2), (5, 3)"));
        m_store->exec(QStringLiteral("insert into pdb_group_recording values (9, 1), (9, 2), "
                                     "(9, 3), (8, 4)"));
        QCOMPARE(db()->RepeatRuleOf(3), 9);
        // Broadcast 5 belongs to no rule, which is reported as 0.
        QCOMPARE(db()->RepeatRuleOf(5), 0);
        // The test assumes no order from this call and sorts before comparing. Of rule 9's
        // members, 2 drops out because its status is 3.
        QList<int> planned = db()->RuleMembersWithStatus(9, 1);
        std::sort(planned.begin(), planned.end());
        QCOMPARE(planned, QList<int>({1, 3}));
        QVERIFY(db()->RuleMembersWithStatus(8, 1).isEmpty());

        QCOMPARE(db()->CountSendungenWithStatus({3}), 2);
        QCOMPARE(db()->CountSendungenWithStatus({3, 2}), 3);
        QVERIFY(db()->HasSendungWithStatus(1));
        QVERIFY(!db()->HasSendungWithStatus(0));
        // Both arguments are statuses, from and to, not an id and a status: 2 and 5 move from 3 to
        // 2 and join 4, which gives the counts 0 and 3 below.
        QVERIFY(db()->ChangeSendungStatus(3, 2));
        QCOMPARE(db()->CountSendungenWithStatus({3}), 0);
        QCOMPARE(db()->CountSendungenWithStatus({2}), 3);
    }

    void logos()
    {
        // Filled beforehand to show that a miss returns false and leaves the buffer as it was.
        QByteArray data("left");
        QVERIFY(!db()->StoredLogo(QStringLiteral("http://a/1.png"), &data));
        QCOMPARE(data, QByteArray("left"));
        // The length is passed because the data has a zero byte in the middle; without it the
        // array would end after four bytes. The picture must come back with all six.
        db()->StoreLogo(QStringLiteral("http://a/1.png"), QByteArray("\x89PNG\0x", 6));
        QVERIFY(db()->StoredLogo(QStringLiteral("http://a/1.png"), &data));
        QCOMPARE(data, QByteArray("\x89PNG\0x", 6));
        // A row without a picture is found, and tells so.
        db()->StoreLogo(QStringLiteral("http://a/2.png"), QByteArray());
        QVERIFY(db()->StoredLogo(QStringLiteral("http://a/2.png"), &data));
        QVERIFY(data.isEmpty());
        db()->DeleteStoredLogos(QStringLiteral("http://a/1.png"));
        QVERIFY(!db()->StoredLogo(QStringLiteral("http://a/1.png"), &data));
    }

    void lookups()
    {
        m_store->exec(QStringLiteral("insert into define_streamformat values (4, 'MP3')"));
        QCOMPARE(db()->StreamFormatIdByName(QStringLiteral("MP3")), 4);
        // As with genres, an unknown name gives 0.
        QCOMPARE(db()->StreamFormatIdByName(QStringLiteral("OGG")), 0);

        m_store->exec(
            QStringLiteral("insert into pdb_podcasts (id, url) values (6, 'http://p/f')"));
        int podcast = 0;
        QVERIFY(db()->FindPodcastByUrl(QStringLiteral("http://p/f"), &podcast));
        QCOMPARE(podcast, 6);
        QVERIFY(!db()->FindPodcastByUrl(QStringLiteral("http://p/g"), &podcast));

        m_store->exec(QStringLiteral(
            "insert into rdb_streams (id, channel_id, url) values (5, 2, 'http://s')"));
        int channel = 0;
        QString url;
        QVERIFY(db()->GetStreamRow(5, &channel, &url));
        QCOMPARE(channel, 2);
        QCOMPARE(url, QStringLiteral("http://s"));
        QVERIFY(!db()->GetStreamRow(6, &channel, &url));

        // Both values are preset to something else, so the check shows that a missing row resets
        // them to 0 and empty text. StoredLogo, in contrast, leaves its argument alone on a miss.
        int status = -1;
        QString download = QStringLiteral("old");
        db()->GetOfferedVersion(&status, &download);
        QCOMPARE(status, 0);
        QVERIFY(download.isEmpty());
        m_store->exec(QStringLiteral("insert into version_info values ('1111111', '3.1', 2, "
                                     "'http://d', '', '')"));
        db()->GetOfferedVersion(&status, &download);
        QCOMPARE(status, 2);
        QCOMPARE(download, QStringLiteral("http://d"));
    }

    void importFavouritesAndStations()
    {
        // Stations 1 and 2 exist and 2 is already a favourite, so from {1, 2, 3} just station 1
        // can be added.
        m_store->exec(QStringLiteral("insert into rdb_channels (id, changetime) values (1, ''), "
                                     "(2, '')"));
        m_store->exec(QStringLiteral("insert into rdb_favoriten values (2)"));
        m_store->exec(QStringLiteral("insert into rdb_user_stations (name, stream_url) values "
                                     "('Kept', 'http://k')"));
        // The first entry repeats the name and stream address of the stored station but brings a
        // homepage, a genre and a format. The second is new in both name and address.
        const QList<Database::ImportedStation> stations {
            {QStringLiteral("Kept"), QStringLiteral("http://h"), QStringLiteral("http://k"), 1, 2},
            {QStringLiteral("New"), QStringLiteral("http://h"), QStringLiteral("http://n"), 3, 4}};
        int favourites = -1;
        int added = -1;
        // 3 is no station, 2 is a favourite already.
        QVERIFY(db()->ImportFavouritesAndStations({1, 2, 3}, stations, &favourites, &added));
        QCOMPARE(favourites, 1);
        QCOMPARE(added, 1);
        QCOMPARE(m_store->rows(QStringLiteral("select id from rdb_favoriten order by id")),
            QStringList({"1", "2"}));
        // The station already stored keeps its empty fields: a repeated entry is skipped, not
        // merged into the old row.
        QCOMPARE(m_store->rows(
                     QStringLiteral("select name, homepage, genre_id, format_id, stream_url from "
                                    "rdb_user_stations order by id")),
            QStringList({"Kept||||http://k", "New|http://h|3|4|http://n"}));

        // A failure leaves everything as it was.
        m_store->exec(QStringLiteral("delete from rdb_favoriten where id = 1"));
        // Station 1 is no favourite again, so adding it could succeed before the trigger refuses
        // the station insert. The favourites below must still hold only 2.
        m_store->exec(QStringLiteral("create trigger refuse before insert on rdb_user_stations "
                                     "begin select raise(abort, 'refused'); end"));
        const QList<Database::ImportedStation> more {
            {QStringLiteral("Third"), QString(), QStringLiteral("http://t"), 0, 0}};
        QVERIFY(!db()->ImportFavouritesAndStations({1}, more, &favourites, &added));
        // Both counts were 1 from the first import. A failed import sets them to 0, so nothing
        // rolled back is reported as added.
        QCOMPARE(favourites, 0);
        QCOMPARE(added, 0);
        QCOMPARE(m_store->rows(QStringLiteral("select id from rdb_favoriten")), QStringList({"2"}));
    }
};

// The test class with Q_OBJECT stands in a .cpp file, so the moc output has to be included here,
// after the class definition.
VELMORA_TEST_MAIN(WindowRowsTest)
#include "tst_windowrows.moc"
