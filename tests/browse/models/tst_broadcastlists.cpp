/*
 * Checks the ids, episodes and category names that the filter models of the broadcast groups yield
 * when their selects run against real SQL tables. The store is filled once in initTestCase and
 * shared by the tests, so a test that changes rows puts them back before it ends. A test builds a
 * ModelUnderTest for one group, drives it with clicks or a search text, and compares the outcome
 * with the ids kept in the members. The select carries two statements joined by a semicolon: one
 * for the rows of the list, one for the episodes of a row.
 */
#include "ListFixtures.h"
#include "TestMain.h"

#include "browse/models/BroadcastAbstractFilterModel.h"
#include "browse/models/BroadcastMyFilterModel.h"
#include "browse/models/BroadcastWebsearchFilterModel.h"
#include "browse/models/StatementSplitter.h"

#include <QLocale>

#include <ctime>

using namespace velmora::test;

// The broadcast lists on a real store, in a time zone 14 hours ahead of UTC: local and UTC dates
// differ from 10:00 UTC on, so a day filter that mixed the two would list the wrong day.
class BroadcastListsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    // Own broadcasts: a series of three (A, B, C), a recording (D), a wish-list hit (F) and a
    // planned one on a station without a format-3 stream (E).
    int m_a = 0, m_b = 0, m_c = 0, m_d = 0, m_e = 0, m_f = 0;
    // The two tips differ in their station: m_tipNoStream runs on 105, the station without a
    // format-3 stream, so it may give a genre and a day but no row. m_running begins ten minutes
    // before the test starts.
    int m_tip = 0, m_tipNoStream = 0, m_running = 0;
    // Ids of the web-search rows in date order, read back from the table: index 0 is today's,
    // index 1 tomorrow's.
    QList<int> m_web;

private Q_SLOTS:
    void initTestCase()
    {
        // Day names come from the default locale, so it is fixed to German here and the expected
        // names do not depend on the machine's settings.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_store = std::make_unique<StoreInstance>();
        Database *db = m_store->db();
        fillSearchCatalogue(db);
        fillBroadcastGenres(db);
        // Times just after midnight make the zone matter: 00:30 local time at UTC+14 is 10:30 UTC
        // of the day before, so a filter on UTC dates would put this broadcast under yesterday.
        m_a = addBroadcast(db, "Konzert", 101, 21, localStart(0, "00:30"), cSendung::Planned);
        m_b = addBroadcast(db, "Konzert", 101, 21, localStart(1, "00:30"), cSendung::Planned);
        m_c = addBroadcast(db, "Konzert", 101, 21, localStart(2, "00:30"), cSendung::Planned);
        m_d = addBroadcast(db, "Fussball", 102, 22, localStart(0, "01:30"), cSendung::RecordingNow);
        // Planned like the series, yet missing from every expected list of own broadcasts, because
        // its station fails the stream condition of the select.
        m_e = addBroadcast(db, "Nachrichten", 105, 22, localStart(0, "02:00"), cSendung::Planned);
        // Status 0 alone does not make this an own broadcast; it gets into that list through its
        // wish-list relation inserted below.
        m_f = addBroadcast(db, "Jazz am Abend", 103, 21, localStart(1, "20:00"), 0);
        m_tip = addBroadcast(db, "Tipp", 101, 21, localStart(1, "10:00"), 0, 3600, 1);
        m_tipNoStream =
            addBroadcast(db, "Tipp ohne Strom", 105, 22, localStart(3, "10:00"), 0, 3600, 1);
        const QString now = QDateTime::currentDateTime().addSecs(-600).toString(Qt::ISODate);
        m_running = addBroadcast(db, "Laufend", 104, 22, now, 0, 3600);
        // The members start at 0, so a failed insert that left one at 0 stops here and not later
        // as a puzzling difference between lists.
        QVERIFY(m_a && m_b && m_c && m_d && m_e && m_f && m_tip && m_tipNoStream && m_running);
        // Rule 7 folds three broadcasts into one row. Rule 8 has a single member, which lets a
        // test tell a series of one, listing itself as its episode, from a broadcast without a
        // rule, which lists none.
        linkToRule(*m_store, 7, {m_a, m_b, m_c});
        linkToRule(*m_store, 8, {m_running});
        QVERIFY(m_store->exec("insert into pdb_periodical_recording (id, eintrag_typ, stichwort, "
                              "genre_id) values (30, 3, 'Jazz', 20)"));
        QVERIFY(m_store->exec("insert into relation_sendung_wishlist values (30, ?)", {m_f}));

        QList<GuideItem> web;
        for (int i = 0; i < 2; ++i) {
            GuideItem s;
            s.sendung_id = 9000 + i;
            s.channel_id = 101 + i;
            // Today's hit gets genre 22 and tomorrow's 21, so choosing Musik and then Jazz und
            // Blues must leave the second one.
            s.genre = i == 0 ? 22 : 21;
            s.datum = localStart(i);
            s.sendung_name = QStringLiteral("Suche %1").arg(i);
            web << s;
        }
        QVERIFY(db->UpdateSendungWebsearch(&web));
        for (const QVariant &id :
            m_store->column("select id from pdb_websearch_sendungen order by datum"))
            m_web << id.toInt();
        QCOMPARE(m_web.size(), 2);
    }

    // Pins the whole select, blanks included, and then what it returns. The grouping key is the
    // negated rule id, or the broadcast's own id when there is no rule: A, B and C share the key
    // -7, while D keeps its positive id and so cannot fall into a rule's group.
    void ownBroadcastsExactTextWithNothingChosen()
    {
        ModelUnderTest m(FilterManager::MyBroadcastGroup);
        // Counts the station's streams of format 3 and demands at least one; this is what removes
        // E.
        const QString stream = QStringLiteral(
            " AND (select count(*) from rdb_channels,rdb_streams where rdb_streams.channel_id = "
            "rdb_channels.id AND format_id=3 AND rdb_channels.id=pdb_sendungen.channel_id) > 0 ");
        const QString expected =
            "select id from ( select id,datum,IFNULL(-my_group.periodical_recording_id,id) as "
            "die_gruppe from pdb_sendungen left join pdb_group_recording as my_group on "
            "sendungen_id = id where  ( status in ( 1, 3 ) or id in ( select sendungen_id from "
            "relation_sendung_wishlist,pdb_sendungen where pdb_sendungen.id = sendungen_id and "
            "pdb_sendungen.status=0) ) " +
            stream +
            " order by datum desc) group by die_gruppe order by min(datum) asc;select id from "
            "pdb_sendungen where id in ( select sendungen_id from pdb_group_recording where "
            "periodical_recording_id in ( select periodical_recording_id from "
            "pdb_group_recording where sendungen_id = ? ) ) and ( status in ( 1, 3 ) or id in ( "
            "select sendungen_id from relation_sendung_wishlist,pdb_sendungen where "
            "pdb_sendungen.id = sendungen_id and pdb_sendungen.status=0) )  order by datum asc";
        QCOMPARE(m.model->currentListModelSelect(), expected);
        QVERIFY(!m.listFailed());
        // The series is one row named by its first broadcast, with its three as episodes.
        QCOMPARE(m.ids(), QList<int>({m_a, m_d, m_f}));
        // The second statement looks up the rule of the row's id and lists the members of that
        // rule by date. D belongs to no rule, so its lookup finds nothing and the episode list is
        // empty instead of holding D itself.
        QCOMPARE(m.episodes(0), QList<int>({m_a, m_b, m_c}));
        QCOMPARE(m.episodes(1), QList<int>());
    }

    // Walks down two genre levels and back up. In the click paths "0" is a top row, "0/0" its
    // first child and "0:1" the second column of that row, where the link that gives a choice back
    // sits.
    void genreChooseAndGiveBack()
    {
        ModelUnderTest m(FilterManager::MyBroadcastGroup);
        m.click("0");
        QCOMPARE(m.names(0), QStringList({"Musik", "Sport"}));
        m.click("0/0");
        QCOMPARE(m.names(), QStringList({"Musik", "TEXT_FILTER_DAY"}));
        QCOMPARE(m.model->index(0, 1).data().toString(), QStringLiteral("TEXT_FILTER_ALL"));
        QCOMPARE(m.names(0), QStringList({"Jazz und Blues"}));
        QCOMPARE(m.ids(), QList<int>({m_a, m_f}));
        // The narrower genre leaves the ids as they were, since both Musik broadcasts have genre
        // 21; the names show that the level changed.
        m.click("0/0");
        QCOMPARE(m.names(), QStringList({"Jazz und Blues", "TEXT_FILTER_DAY"}));
        QCOMPARE(m.ids(), QList<int>({m_a, m_f}));
        // One click on the link gives back one level, from Jazz und Blues to Musik; the next one
        // clears the genre.
        m.click("0:1");
        QCOMPARE(m.names(), QStringList({"Musik", "TEXT_FILTER_DAY"}));
        QCOMPARE(m.names(0), QStringList({"Jazz und Blues"}));
        m.click("0:1");
        QCOMPARE(m.names(), QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_DAY"}));
        QCOMPARE(m.names(0), QStringList({"Musik", "Sport"}));
        QCOMPARE(m.ids(), QList<int>({m_a, m_d, m_f}));
    }

    void daysAreLocalAndNamedInTheInterfaceLanguage()
    {
        ModelUnderTest m(FilterManager::MyBroadcastGroup);
        m.click("1");
        // Two days ahead is the day of C, the last day with an own broadcast; the tip three days
        // ahead has status 0 and must not add a fourth entry.
        const QString third = QLocale().toString(QDate::currentDate().addDays(2), "ddd, dd.MM.");
        QVERIFY(third.startsWith(
            QLocale(QLocale::German)
                .dayName(QDate::currentDate().addDays(2).dayOfWeek(), QLocale::ShortFormat)));
        QCOMPARE(
            m.names(1), QStringList({"TEXT_FILTER_DAY_TODAY", "TEXT_FILTER_DAY_TOMORROW", third}));
        m.click("1/0");
        QCOMPARE(m.ids(), QList<int>({m_a, m_d}));
        // The day restricts the episodes too: of the three in the series only today's A remains.
        QCOMPARE(m.episodes(0), QList<int>({m_a}));
        // Today is given back before tomorrow is chosen. B then stands for the series, as A falls
        // outside the chosen day.
        m.click("1:1");
        m.click("1/1");
        QCOMPARE(m.ids(), QList<int>({m_b, m_f}));
    }

    void skinStationsAreNamedWithoutTheLastLive()
    {
        SkinHooks hooks;
        // The list holds an empty entry, a word that is no number and an id after a blank; 101 and
        // 102 must still be read from it.
        hooks.parameters.insert("channel_list", "101,,x, 102");
        hooks.skinSelects.insert(FilterManager::SkinDependMyBroadcastGroup,
            BroadcastMyFilterModel().getListSelectString());
        // With the channel called Live and the station's own name ending the same way, the result
        // must keep the station's part: "Rock - Live", not "Rock".
        QVERIFY(m_store->exec("update rdb_stations set name = 'Rock - Live' where id = 1020"));
        QVERIFY(m_store->exec("update rdb_channels set name = 'Live' where id = 102"));
        ModelUnderTest m(FilterManager::SkinDependMyBroadcastGroup);
        QCOMPARE(m.names(),
            QStringList(
                {"TEXT_FILTER_BROADCAST_STATIONS", "TEXT_FILTER_GENRE", "TEXT_FILTER_DAY"}));
        m.click("0");
        // Sorted before comparing, so the test makes no demand on the order of the stations.
        QStringList stations = m.names(0);
        stations.sort();
        QCOMPARE(stations, QStringList({"Eins Radio", "Rock - Live"}));
        // The names go back because later tests share the store; the search for "rockland" needs
        // this channel name.
        QVERIFY(m_store->exec("update rdb_stations set name = 'Rock Radio' where id = 1020"));
        QVERIFY(m_store->exec("update rdb_channels set name = 'Rockland' where id = 102"));

        // One station only: no station category; no skin select: an empty list, no error.
        hooks.parameters.insert("channel_list", "101");
        hooks.skinSelects.clear();
        ModelUnderTest bare(FilterManager::SkinDependMyBroadcastGroup);
        QCOMPARE(bare.names(), QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_DAY"}));
        bare.click("0");
        QVERIFY(!bare.listFailed());
        QCOMPARE(bare.ids(), QList<int>());
    }

    // Genres and days are gathered from both tips, so Sport and a second day appear although they
    // belong to the streamless tip alone; the list itself shows just m_tip.
    void tipsKeepStreamlessTipsOutOfTheListOnly()
    {
        ModelUnderTest m(FilterManager::ProgramTipBroadcastGroup);
        m.click("0");
        QCOMPARE(m.names(0), QStringList({"Musik", "Sport"}));
        QCOMPARE(m.ids(), QList<int>({m_tip}));
        m.click("1");
        QCOMPARE(m.names(1).size(), 2);
        QCOMPARE(m.names(1).at(0), QStringLiteral("TEXT_FILTER_DAY_TOMORROW"));
    }

    void websearchRowsHaveNoEpisodesAndAResetGivesAllBack()
    {
        ModelUnderTest m(FilterManager::WebsearchBroadcastGroup);
        // An unchecked cast: it holds as long as this group's model is a
        // BroadcastWebsearchFilterModel.
        auto *web = static_cast<BroadcastWebsearchFilterModel *>(m.model.get());
        QCOMPARE(web->getCurrentGenre(), -1);
        m.model->currentListModelSelect();
        QCOMPARE(m.ids(), m_web);
        // Web-search ids meet guide ids of the series: still no episodes.
        QVERIFY(m_store
                    ->scalar("select count(*) from pdb_group_recording where sendungen_id = ?",
                        {m_web.at(0)})
                    .toInt() > 0);
        QCOMPARE(m.episodes(0), QList<int>());
        QCOMPARE(m.episodes(1), QList<int>());
        m.click("0");
        m.click("0/0");
        QCOMPARE(web->getCurrentGenre(), 20);
        m.click("0/0");
        QCOMPARE(web->getCurrentGenre(), 21);
        QCOMPARE(m.ids(), QList<int>({m_web.at(1)}));
        // A day is chosen on top of the genre, so the reset below has to clear both.
        m.click("1");
        m.click("1/0");
        web->resetFilter();
        QCOMPARE(m.names(), QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_DAY"}));
        QCOMPARE(web->getCurrentGenre(), -1);
        QCOMPARE(m.ids(), m_web);
    }

    void nowRunningAndWishLists()
    {
        ModelUnderTest running(FilterManager::NowRunningBroadcastGroup);
        // The fixture's broadcasts at fixed clock times may be on air too, depending on when the
        // test runs; the one started ten minutes ago always is.
        QCOMPARE(running.names().value(0), QStringLiteral("TEXT_FILTER_BROADCAST_ALL"));
        QVERIFY(running.names().contains(QStringLiteral("Sport")));
        running.model->currentListModelSelect();
        QVERIFY(running.ids().contains(m_running));
        // The search text removes whatever else is on air at this hour, which makes exact
        // comparisons possible from here on.
        running.model->setSearchString(QStringLiteral("Laufend"));
        QCOMPARE(running.names(), QStringList({"TEXT_FILTER_BROADCAST_ALL", "Sport"}));
        running.model->currentListModelSelect();
        QCOMPARE(running.ids(), QList<int>({m_running}));
        QCOMPARE(running.episodes(0), QList<int>({m_running}));

        ModelUnderTest wishes(FilterManager::WishListBroadcastGroup);
        // The entry joins the keyword of rule 30 with the name of its genre 20 and counts its one
        // hit, F.
        QCOMPARE(wishes.names(),
            QStringList({"TEXT_FILTER_SENDUNGEN_WISHLIST_ALL", "Jazz + Musik (1)"}));
        wishes.click("1");
        QCOMPARE(wishes.ids(), QList<int>({m_f}));
        wishes.model->setSearchString(QStringLiteral("nichts"));
        QCOMPARE(wishes.names(), QStringList({"TEXT_FILTER_SENDUNGEN_WISHLIST_ALL"}));
    }

    void searchWordsNarrowAndStayWords_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        // Each word is matched by itself: "konzert" in the broadcast's name, "eins" in the
        // station's. The series counts as one row.
        QTest::newRow("own: two words, extra blanks") << 8 << "  konzert   eins " << 1;
        QTest::newRow("own: a station's name") << 8 << "rockland" << 1;
        // A quote that reached the statement unescaped would make the query fail, which the test
        // tells apart from finding nothing.
        QTest::newRow("own: a quote") << 8 << "kon'zert" << 0;
        QTest::newRow("tips: genre name") << 12 << "jazz" << 1;
        QTest::newRow("web: a ; in a word") << 23 << "such;e" << 0;
    }
    void searchWordsNarrowAndStayWords()
    {
        QFETCH(int, group);
        QFETCH(QString, text);
        QFETCH(int, rows);
        ModelUnderTest m {FilterManager::Group(group)};
        m.model->setSearchString(text);
        const QString select = m.model->currentListModelSelect();
        // Still two statements: a semicolon typed by the user must not be taken for the separator
        // between them.
        QCOMPARE(StatementSplitter::split(select, ";").size(), 2);
        QVERIFY2(!m.listFailed(), qPrintable(m.list->lastError().text()));
        QCOMPARE(m.list->rowCount(), rows);
    }
};

// POSIX zone names count the other way round, so Etc/GMT-14 is 14 hours ahead of UTC. The variable
// is set and tzset called before the application object exists, so that no date is computed in the
// machine's own zone first.
VELMORA_TEST_MAIN_BEFORE_APP(BroadcastListsTest, (qputenv("TZ", "Etc/GMT-14"), tzset()))
#include "tst_broadcastlists.moc"
