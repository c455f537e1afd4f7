/*
 * Checks the podcast groups from the filter tree down to the resulting list. A small catalogue is
 * written once in initTestCase(), and the tests then only read it, each through its own
 * ModelUnderTest for one group. A test clicks tree cells or sets search words, then compares the
 * names in the tree with names() and the listed podcasts with ids(). The catalogue is built so
 * that wrong lookups show: a genre and a user category share an id, and the two charts order the
 * same podcasts differently.
 */
#include "ListFixtures.h"
#include "TestMain.h"

using namespace velmora::test;

// The podcast lists on a real store: the search tree's steps, the skin's stations, the chart's
// limit and the own podcasts' categories.
class PodcastListsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        Database *db = m_store->db();
        fillSearchCatalogue(db);
        // Jazz (41) is a sub-genre of Musik (40). Wissen (42) has no sub-genres and does not
        // appear among the main genres the tests expect.
        OwnedList<cDefine> genres;
        genres << defineEntry(40, QStringLiteral("Musik"), 1, QStringLiteral("41"))
               << defineEntry(41, QStringLiteral("Jazz"), 2)
               << defineEntry(42, QStringLiteral("Wissen"), 3);
        QVERIFY(db->UpdatePodGenreList(&genres));
        struct Row {
            int id;
            const char *title;
            const char *genre;
            int language;
            int channel;
        };
        // No podcast carries genre 40 itself, so whatever is found under Musik comes through its
        // sub-genre 41. Only podcast 3 has language 10, the one listed as Englisch. Podcast
        // 1000001 has neither genre nor channel and is the one expected under TEXT_FILTER_PODOWN.
        const Row rows[] = {{1, "Jazzstunde", "41", 9, 101}, {2, "Wissen kompakt", "42", 9, 102},
            {3, "English Jazz", "41", 10, 102}, {1000001, "Eigener", "", 9, 0}};
        QList<PodcastRow> podcasts;
        for (const Row &r : rows) {
            PodcastRow p;
            p.id = r.id;
            p.titel = QString::fromLatin1(r.title);
            p.genreIds = catalogueIdList(QString::fromLatin1(r.genre));
            p.sprache_id = r.language;
            p.channel_id = r.channel;
            podcasts << p;
        }
        QVERIFY(db->UpdatePodcastList(podcasts, QString()));
        // Makes 1 and 1000001 the podcasts of the own list. Podcast 3 is also a Jazz podcast but
        // stays out of it.
        QVERIFY(
            m_store->exec("update pdb_podcasts set podcast_status = 1 where id in (1, 1000001)"));
        // The category takes id 40, the same as the genre Musik, so an id alone does not identify
        // a tree item.
        QVERIFY(m_store->exec("insert into define_user_genre (id, name) values (40, 'Favoriten')"));
        QVERIFY(m_store->exec("insert into relation_podcast_user_genre values (1, 40)"));
        // 150 places exceed the limit of 100. Only ids 1 to 3 have a podcast behind them, so the
        // list must count places without one as well.
        for (int place = 1; place <= 150; ++place) {
            QVERIFY(m_store->exec(
                "insert into pdb_toppodcast_platzierung values (?, 0, ?)", {place, place}));
        }
        // In the Musik chart podcast 3 stands before podcast 1, the reverse of the overall chart,
        // so the order tells which chart was read.
        QVERIFY(m_store->exec("insert into pdb_toppodcast_platzierung values (3, 40, 1)"));
        QVERIFY(m_store->exec("insert into pdb_toppodcast_platzierung values (1, 40, 2)"));
    }

    // The columns are the cells clicked in turn, the names of the top rows afterwards, the names
    // listed below the current row and the podcasts found.
    void searchSteps_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("root");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<int>>("podcasts");
        // Sorted by title: Eigener, English Jazz, Jazzstunde, Wissen kompakt.
        QTest::newRow("nothing chosen: the whole catalogue by title")
            << QStringList() << QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_LANGUAGE"})
            << QStringList() << QList<int>({1000001, 3, 1, 2});
        // Opening a heading only lists its values; the podcasts are not narrowed until a value is
        // chosen.
        QTest::newRow("genre heading lists main genres")
            << QStringList({"0"}) << QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_LANGUAGE"})
            << QStringList({"Musik"}) << QList<int>({1000001, 3, 1, 2});
        QTest::newRow("main genre")
            << QStringList({"0", "0/0"}) << QStringList({"Musik", "TEXT_FILTER_LANGUAGE"})
            << QStringList({"Jazz"}) << QList<int>({3, 1});
        // The same cell is clicked twice on purpose: after the first click the list below holds
        // the sub-genres, so the second one hits Jazz and no longer Musik.
        QTest::newRow("sub-genre")
            << QStringList({"0", "0/0", "0/0"}) << QStringList({"Jazz", "TEXT_FILTER_LANGUAGE"})
            << QStringList() << QList<int>({3, 1});
        QTest::newRow("back to the main genre, sub-genres reloaded")
            << QStringList({"0", "0/0", "0/0", "0:1"})
            << QStringList({"Musik", "TEXT_FILTER_LANGUAGE"}) << QStringList({"Jazz"})
            << QList<int>({3, 1});
        // The filters add up: Musik leaves podcasts 3 and 1, and Englisch keeps only 3 of them.
        QTest::newRow("languages under a main genre")
            << QStringList({"0", "0/0", "1", "1/1"}) << QStringList({"Musik", "Englisch"})
            << QStringList() << QList<int>({3});
    }
    void searchSteps()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, root);
        QFETCH(QStringList, values);
        QFETCH(QList<int>, podcasts);
        ModelUnderTest m(FilterManager::SearchPodcastsGroup);
        // Asks for the list without a click; the data row with no clicks would otherwise have no
        // list to compare.
        m.model->currentListModelSelect();
        for (const QString &cell : clicks) {
            m.click(cell);
            // A failed check inside a helper leaves only the helper, so the loop has to stop the
            // test itself.
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(m.names(), root);
        // The row is negative while nothing is chosen, and there is then no row whose values could
        // be read.
        const int row = m.model->currentRow();
        QCOMPARE(row < 0 ? QStringList() : m.names(row), values);
        // A failed select also leaves an empty list, so failure is checked separately from the
        // ids.
        QVERIFY(!m.listFailed());
        QCOMPARE(m.ids(), podcasts);
    }

    void searchWordsAndTheirOwnTree()
    {
        ModelUnderTest m(FilterManager::SearchPodcastsGroup);
        // Makes the genre heading the current row, so that its values can be watched while the
        // words change.
        m.click("0");
        // Finds podcast 2 despite the capital in its title. Its genre is not under Musik, so the
        // heading has nothing left to list.
        m.model->setSearchString(QStringLiteral("wissen"));
        QCOMPARE(m.ids(), QList<int>({2}));
        // The genre heading stayed current and its list follows the words.
        QCOMPARE(m.names(0), QStringList());
        m.model->setSearchString(QStringLiteral("jazz"));
        QCOMPARE(m.ids(), QList<int>({3, 1}));
        QCOMPARE(m.names(0), QStringList({"Musik"}));
    }

    void skinStationsFromTheChannelList()
    {
        SkinHooks hooks;
        // The parameter holds blanks, an empty entry and one that is no number. Only 101 and 102
        // may become stations.
        hooks.parameters.insert("channel_list", "101, 102,;drop");
        hooks.skinSelects.insert(FilterManager::SkinDependSearchPodcastsGroup,
            "select id from pdb_podcasts where channel_id in (101, 102) ");
        ModelUnderTest m(FilterManager::SkinDependSearchPodcastsGroup);
        QCOMPARE(m.names(),
            QStringList(
                {"TEXT_FILTER_BROADCAST_STATIONS", "TEXT_FILTER_GENRE", "TEXT_FILTER_LANGUAGE"}));
        m.click("0");
        QCOMPARE(m.names(0), QStringList({"Eins Radio", "Rock Radio - Rockland"}));
        // The second station is channel 102, whose podcasts by title are English Jazz (3) and
        // Wissen kompakt (2).
        m.click("0/1");
        QCOMPARE(m.ids(), QList<int>({3, 2}));

        // With no parameter and no select from the skin, the heading stays but has no stations,
        // and the list must be empty without a failed statement.
        hooks.parameters.clear();
        hooks.skinSelects.clear();
        ModelUnderTest bare(FilterManager::SkinDependSearchPodcastsGroup);
        bare.click("0");
        QCOMPARE(bare.names(0), QStringList());
        QVERIFY(!bare.listFailed());
        QCOMPARE(bare.ids(), QList<int>());
    }

    void topListAtMostAHundred()
    {
        ModelUnderTest m(FilterManager::TopPodcastsGroup);
        QCOMPARE(m.names(), QStringList({"TEXT_FILTER_TOPALL_POD", "Musik"}));
        m.model->currentListModelSelect();
        QCOMPARE(m.list->rowCount(), 100);
        QCOMPARE(m.ids().first(), 1);
        m.click("1");
        QCOMPARE(m.ids(), QList<int>({3, 1}));
        // The words narrow the chart chosen last, so of Musik's two places only English Jazz
        // remains.
        m.model->setSearchString(QStringLiteral("english"));
        QCOMPARE(m.ids(), QList<int>({3}));
    }

    // Favoriten and Musik both have id 40 and both contain podcast 1, so the ids cannot show which
    // is current. The row can: a search by id alone would stop at Favoriten in row 2 instead of
    // row 3.
    void myPodcastsFindTheirItemByKindAndId()
    {
        ModelUnderTest m(FilterManager::MyPodcastsGroup);
        QCOMPARE(m.names(),
            QStringList({"TEXT_FILTER_ALL", "TEXT_FILTER_PODOWN", "Favoriten", "Musik"}));
        m.click("1");
        QCOMPARE(m.ids(), QList<int>({1000001}));
        m.click("3"); // Musik, id 40 like the category Favoriten
        QCOMPARE(m.ids(), QList<int>({1}));
        // Stands for a change of the data: the tree is brought up to date and must find the
        // current item again.
        m.model->modelChanged();
        QCOMPARE(m.model->currentRow(), 3);
        m.model->setSearchString(QStringLiteral("eigener"));
        // The search words outlast the change of category: the item for all podcasts would
        // otherwise list podcast 1 too.
        m.click("0");
        QCOMPARE(m.ids(), QList<int>({1000001}));
    }
};

VELMORA_TEST_MAIN(PodcastListsTest)
#include "tst_podcastlists.moc"
