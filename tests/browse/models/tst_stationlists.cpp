/*
 * Checks which rows and which stations the favourites, skin, newest and chart lists show. One
 * store is filled once before the tests and then shared by them, so a change to its rows shifts
 * the expected ids of several tests. Each test builds its own model for one filter group, drives
 * it by clicks and search texts, and compares the row names and the listed ids.
 */
#include "ListFixtures.h"
#include "TestMain.h"

#include "browse/models/ChannelTopFilterModel.h"

using namespace velmora::test;

// Favourites with own stations, the newest stations and the chart, on a real store.
class StationListsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        Database *db = m_store->db();
        // The catalogue has to be there first: the changetime updates below would match no row in
        // an empty table and still succeed.
        fillSearchCatalogue(db);
        // Favourites 102 and 103; an own station of genre Rock in the category Morgens, which
        // also holds the favourite 103.
        QVERIFY(m_store->exec("insert into rdb_favoriten values (102), (103)"));
        // Own station 1 appears as 1000001 in the category relation below and in the expected
        // lists, which keeps it apart from catalogue ids.
        QVERIFY(m_store->exec("insert into rdb_user_stations (id, name, genre_id) values (1, "
                              "'Mein Sender', 2)"));
        // The second category gets no station but the own one, and the favourites test expects it
        // to be absent from the rows.
        QVERIFY(m_store->exec("insert into define_user_genre (id, name) values (1, 'Morgens'), "
                              "(2, 'Nur eigene')"));
        QVERIFY(m_store->exec("insert into relation_channel_user_genre values (103, 1), (1000001, "
                              "1), (1000001, 2)"));
        // Newest: 104, then 102; the chart: 101 highest, then 103, 102.
        QVERIFY(
            m_store->exec("update rdb_channels set changetime = '20250101000000' where id = 104"));
        QVERIFY(
            m_store->exec("update rdb_channels set changetime = '20241201000000' where id = 102"));
        // The chart also names 999, which the chart test expects to be left out of the list.
        QVERIFY(m_store->exec("insert into rdb_topsender values (101, 300), (103, 200), (102, "
                              "100), (999, 50)"));
    }

    void favouritesWithOwnStations()
    {
        ModelUnderTest m(FilterManager::FavoriteChannelGroup);
        QCOMPARE(m.names(),
            QStringList(
                {"TEXT_FILTER_STATIONALL", "TEXT_FILTER_ADDOWN", "Morgens", "Pop", "Rock"}));
        // No click has asked for a list yet, so the select is requested by hand before the ids are
        // read. The clicks and search texts that follow need no such call.
        m.model->currentListModelSelect();
        QCOMPARE(m.ids(), QList<int>({1000001, 102, 103}));
        m.click("1");
        QCOMPARE(m.ids(), QList<int>({1000001}));
        m.click("2");
        QCOMPARE(m.ids(), QList<int>({1000001, 103}));
        // A search keeps the category's own stations; its favourites only when its name has the
        // words.
        m.model->setSearchString(QStringLiteral("xyz"));
        QCOMPARE(m.ids(), QList<int>({1000001}));
        m.model->setSearchString(QStringLiteral("morg"));
        QCOMPARE(m.ids(), QList<int>({1000001, 103}));
        m.model->setSearchString(QString());
        m.click("3"); // Pop: its own and its sub-genres' favourites
        QCOMPARE(m.ids(), QList<int>({103}));
        // An invalid index takes the choice back from row 3 to row 0.
        m.model->clicked(QModelIndex());
        QCOMPARE(m.model->currentRow(), 0);
    }

    void skinStationListInTheSkinsOrder()
    {
        SkinHooks hooks;
        ModelUnderTest bare(FilterManager::SkinDependFavoriteChannelGroup);
        bare.model->currentListModelSelect();
        QVERIFY(!bare.listFailed());
        QCOMPARE(bare.ids(), QList<int>());
        // seq is 0 for even ids and 1 for odd ones, so 104 and 102 must come before 101, 105 and
        // 103.
        hooks.skinSelects.insert(FilterManager::SkinDependFavoriteChannelGroup,
            "select rdb_channels.id as id, rdb_stations.name as stat_name, rdb_channels.name as "
            "ch_name, (rdb_channels.id % 2) as seq from rdb_channels join rdb_stations on "
            "rdb_stations.id = rdb_channels.station_id ");
        ModelUnderTest m(FilterManager::SkinDependFavoriteChannelGroup);
        QCOMPARE(m.names(), QStringList({"TEXT_FILTER_STATIONALL", "Pop"}));
        m.model->currentListModelSelect();
        QCOMPARE(m.ids(), QList<int>({104, 102, 101, 105, 103}));
    }

    void newestStationsAlwaysNewestFirst()
    {
        ModelUnderTest m(FilterManager::NewChannelGroup);
        m.model->currentListModelSelect();
        // Just the first two places are compared, because the setup gives a changetime to 104 and
        // 102 alone.
        QCOMPARE(m.ids().mid(0, 2), QList<int>({104, 102}));
        QCOMPARE(m.names(), QStringList({"TEXT_FILTER_STATIONALL", "Pop"}));
        m.click("1");
        QCOMPARE(m.ids(), QList<int>({103}));
        // A rebuild without Pop leaves the row past the end: the list shows all again.
        m.model->setSearchString(QStringLiteral("rock"));
        // The search leaves one row, but the current row is still 1, so it must not be used as an
        // index unchecked. The search text stays in force in the rebuilt list.
        QCOMPARE(m.names(), QStringList({"TEXT_FILTER_STATIONALL"}));
        QCOMPARE(m.model->currentRow(), 1);
        m.model->createQueryListModel();
        QCOMPARE(m.ids(), QList<int>({104, 102}));
    }

    void chartByGenreAnnouncesTheGenre()
    {
        ModelUnderTest m(FilterManager::TopChannelGroup);
        // The spy must exist before the first select is requested, because last() below needs at
        // least one recorded signal.
        QSignalSpy genres(m.model.get(), SIGNAL(genreChanged(int)));
        QCOMPARE(m.names(), QStringList({"TEXT_FILTER_TOPALL", "Pop", "Rock", "Jazz"}));
        m.model->currentListModelSelect();
        // Highest points first: 300, 200, 100. The row for all genres announces 0.
        QCOMPARE(m.ids(), QList<int>({101, 103, 102}));
        QCOMPARE(genres.last().at(0).toInt(), 0);
        m.click("1");
        QCOMPARE(m.ids(), QList<int>({101, 103}));
        QCOMPARE(genres.last().at(0).toInt(), 1);
        // The text narrows the chosen genre from two stations to 103, and the genre announced last
        // stays 1.
        m.model->setSearchString(QStringLiteral("funk"));
        QCOMPARE(m.ids(), QList<int>({103}));
        QCOMPARE(genres.last().at(0).toInt(), 1);
    }
};

VELMORA_TEST_MAIN(StationListsTest)
#include "tst_stationlists.moc"
