/*
 * Checks the row menu of radio stations: which entries it shows, and what its favourite, home
 * page, timer and details actions do. Each case inserts a catalogue station or one of the user's
 * own, opens a ChannelHoverWidget for its id, and then compares the labels, the calls recorded by
 * the host, the opened addresses or the favourites table. The menu is identified by one id for
 * both kinds of station, with own stations shifted into a range of their own.
 */
#include "RowMenuTestKit.h"
#include "TestMain.h"

#include "dialogs/ChannelHoverWidget.h"
#include "dialogs/NewCategory.h"
#include "dialogs/RecommendStation.h"

using namespace velmora::test;

// Catalogue and own stations draw from the same counter, so no two stations share a row number
// within one object.
class StationMenuTest : public RowMenuTestCase
{
    Q_OBJECT

    int nextId = 10;

    // A catalogue station whose broadcaster has `homepage`; returns its id.
    int station(const QString &homepage, bool favourite)
    {
        // The same id serves as station, channel and favourite key, so the returned number fits
        // whichever table a test asks.
        const int id = nextId++;
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into rdb_stations (id, name, homepage) values (%1, 'Sender', '%2')")
                                         .arg(id)
                                         .arg(homepage));
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into rdb_channels (id, station_id, name, changetime) values "
                           "(%1, %1, 'Live', '20240101000000')")
                .arg(id));
        if (favourite)
            ServiceTestEnvironment::exec(
                QStringLiteral("insert into rdb_favoriten (id) values (%1)").arg(id));
        return id;
    }
    int ownStation(const QString &homepage)
    {
        const int row = nextId++;
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into rdb_user_stations (id, name, stream_url, homepage) values "
                           "(%1, 'Mein Radio', 'http://x', '%2')")
                .arg(row)
                .arg(homepage));
        // The table keeps the plain row number, while the menu is addressed by the shifted one:
        // row 10 becomes 1000010.
        return row + 1000000;
    }
    // Asks the table itself, so a toggle counts only if it was stored and not merely shown on the
    // label.
    static bool favourite(int id)
    {
        return !ServiceTestEnvironment::rows(
            QStringLiteral("select id from rdb_favoriten where id = %1").arg(id))
                    .isEmpty();
    }

    // `main` picks the geometry of the main window instead of that of a list row. Nothing else
    // tells the menu where it stands, and details() expects different host calls for the two.
    QPointer<ChannelHoverWidget> menu(int id, bool main = false)
    {
        auto *m = new ChannelHoverWidget(5, kit->popupParent);
        m->init(QPoint(0, 0), main ? 190 : 36, main ? 237 : 238, id);
        m->show();
        return m;
    }

private Q_SLOTS:
    // A catalogue station gets the category entry only as a favourite. An own station has that
    // entry too, but no favourite entry, and an unknown id gives no entries at all.
    void entriesFollowTheStation_data()
    {
        QTest::addColumn<int>("kind"); // 0 catalogue, 1 catalogue favourite, 2 own, 3 missing
        QTest::addColumn<QString>("homepage");
        QTest::addColumn<QStringList>("entries");
        const QString det = fullEntry("TEXT_OPTIONS_DET", "TEXT_OPTIONS_TOOL_DET", 29, 5, 147);
        const QString timer =
            fullEntry("TEXT_OPTIONS_TIMER", "TEXT_OPTIONS_TOOL_TIMER", 118, 5, 151);
        const QString home =
            fullEntry("TEXT_OPTIONS_HOME", "TEXT_OPTIONS_TOOL_HOME_STATION", 118, 24, 155);
        const QString noHome =
            fullEntry("TEXT_OPTIONS_HOME", "TEXT_OPTIONS_TOOL_HOME_STATION", 118, 24, 332, false);
        const QString recommend = fullEntry(
            "TEXT_OPTIONS_EMPFEHLEN", "TEXT_OPTIONS_TOOL_EMPFEHLEN_STATION", 118, 43, 154);
        const QString category =
            fullEntry("TEXT_OPTIONS_KATEGORIE", "TEXT_OPTIONS_TOOL_KATEGORIE", 29, 43, 153);
        const QString add =
            fullEntry("TEXT_OPTIONS_FAVADD", "  TEXT_OPTIONS_TOOL_FAVADD  ", 29, 24, 148);
        // This tooltip has no blanks around it when the menu is built for a favourite; after a
        // toggle it has two on either side, as the tests below expect.
        const QString del =
            fullEntry("TEXT_OPTIONS_FAVDEL", "TEXT_OPTIONS_TOOL_FAVDEL", 29, 24, 149);
        const QString https = QStringLiteral("https://sender.example");
        QTest::newRow("not a favourite")
            << 0 << https << QStringList {det, add, timer, home, recommend};
        QTest::newRow("favourite, no home page")
            << 1 << QString() << QStringList {det, del, category, timer, noHome, recommend};
        QTest::newRow("own station")
            << 2 << https << QStringList {det, category, timer, home, recommend};
        QTest::newRow("missing") << 3 << https << QStringList();
    }
    void entriesFollowTheStation()
    {
        QFETCH(int, kind);
        QFETCH(QString, homepage);
        QFETCH(QStringList, entries);
        // 4242 is never inserted, as nextId starts at 10. For the two catalogue kinds the
        // comparison with 1 becomes the favourite flag.
        const int id = kind == 2 ? ownStation(homepage)
            : kind == 3          ? 4242
                                 : station(homepage, kind == 1);
        auto m = menu(id);
        QCOMPARE(describeAll(m), entries);
    }

    // The host must be given the shifted id, not the table's row number. Only the timer goes
    // through the host; the other two slots open widgets, which are looked up afterwards, so the
    // list of calls holds a single line.
    void ownStationGoesOutByItsOutsideId()
    {
        const int id = ownStation(QString());
        auto m = menu(id);
        m->slotTimer();
        m->slotAddCategory();
        m->slotRecommendStation();
        QCOMPARE(host->calls, QStringList {QStringLiteral("timer dialog %1").arg(id)});
        const QList<NewCategory *> categories = existing<NewCategory>();
        QCOMPARE(categories.size(), 1);
        QCOMPARE(existing<RecommendStation>().size(), 1);
        QCOMPARE(m->outsideId(), id);
    }

    // Adding and removing go through the same place in the menu: at 29,24 the entry changes text,
    // tooltip and symbol from 148 to 149 while the menu stays open.
    void toggleFavourite()
    {
        const int id = station(QString(), false);
        auto m = menu(id);
        QVERIFY(click(m, QStringLiteral("  TEXT_OPTIONS_TOOL_FAVADD  ")));
        QVERIFY(favourite(id));
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_FAVADD_OK_TITEL")));
        QCOMPARE(describe(entry(m, QStringLiteral("TEXT_OPTIONS_FAVDEL"))),
            fullEntry("TEXT_OPTIONS_FAVDEL", "  TEXT_OPTIONS_TOOL_FAVDEL  ", 29, 24, 149));
        // The category entry follows only in a newly opened menu.
        QVERIFY(!entry(m, QStringLiteral("TEXT_OPTIONS_TOOL_KATEGORIE")));
        // Clears the notice of the first click away, so that the next one found belongs to the
        // removal.
        DialogTestKit::closeAllPopups();
        QVERIFY(click(m, QStringLiteral("  TEXT_OPTIONS_TOOL_FAVDEL  ")));
        QVERIFY(!favourite(id));
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_FAVDEL_OK_TITEL")));
    }

    void openingFollowsAChangeElsewhere()
    {
        const int id = station(QString(), false);
        auto m = menu(id);
        // The favourite is stored after the menu was built, so its label is out of date until
        // startMe() reads the state again.
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into rdb_favoriten (id) values (%1)").arg(id));
        m->startMe();
        QCOMPARE(describe(entry(m, QStringLiteral("TEXT_OPTIONS_FAVDEL"))),
            fullEntry("TEXT_OPTIONS_FAVDEL", "  TEXT_OPTIONS_TOOL_FAVDEL  ", 29, 24, 149));
    }

    void webSiteOpensOnlyWhenSafe_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QStringLiteral("https://sender.example") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("smb") << QStringLiteral("smb://x") << false;
    }
    void webSiteOpensOnlyWhenSafe()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        // Calls the slot without a click, so the address has to be judged there. The https row
        // proves that opening works at all.
        menu(station(address, false))->slotOpenWebSite();
        QCOMPARE(urls->opened.size(), opened ? 1 : 0);
    }

    // A list row passes on its own row number, the 5 from menu(). The main window switches the
    // view and asks for row 17 later, with an extra press if the screen is hidden, and does
    // nothing if the station page is already showing.
    void details_data()
    {
        QTest::addColumn<bool>("main");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("detailKind");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("list row") << false << false << -1
                                  << QStringList {QStringLiteral("detail 5 0")};
        QTest::newRow("main, screen hidden")
            << true << false << -1
            << QStringList {QStringLiteral("nav 0 4"), QStringLiteral("delayed detail 17 0"),
                   QStringLiteral("press 182")};
        QTest::newRow("main, station page on show")
            << true << true << int(RowMenuHost::ChannelDetail) << QStringList();
        QTest::newRow("main, broadcast page on show")
            << true << true << int(RowMenuHost::BroadcastDetail)
            << QStringList {QStringLiteral("nav 0 4"), QStringLiteral("delayed detail 17 0")};
    }
    void details()
    {
        QFETCH(bool, main);
        QFETCH(bool, visible);
        QFETCH(int, detailKind);
        QFETCH(QStringList, calls);
        const int id = station(QString(), false);
        // Row 17 differs from the menu's own 5, so the recorded call tells which of the two
        // numbers was used.
        host->rows.insert(qMakePair(int(RowMenuHost::StationView), id), 17);
        host->visible = visible;
        host->detailKind = detailKind;
        QVERIFY(click(menu(id, main), QStringLiteral("TEXT_OPTIONS_TOOL_DET")));
        // Gives delayed calls time to arrive, and an unwanted one time to show up where no call is
        // expected.
        QTest::qWait(60);
        QCOMPARE(host->calls, calls);
    }
};

VELMORA_TEST_MAIN(StationMenuTest)
#include "tst_rowmenus_station.moc"
