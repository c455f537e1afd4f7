/*
 * Exercises the built skin plug-in's entry points for version, sheet image, animation frames,
 * navigation entries and button presses. The library is loaded once, and every hook is then
 * reached through the table the loader filled. The desktop's URL handlers are redirected to a
 * recorder before the tests run, so a button press ends as a list entry instead of a browser
 * window; the list is emptied before each test. Navigation SQL is first compared as text and then
 * run, completed with the endings a caller adds, on a small temporary store.
 */
#include "SkinPluginKit.h"
#include "TempStore.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "skin_interface/SkinLibrary.h"

#include <QDesktopServices>
#include <QImage>
#include <QUrl>

#include <memory>

using velmora::test::loadBuiltSkin;
using velmora::test::TempStore;
using velmora::test::TestDataDir;
using velmora::test::TestIniValues;

namespace
{

// The channel filter sits in the join condition, which leaves the WHERE clause free for the
// caller. The nested case gives seq its sort rank: 206 gets 1, 7169 gets 7, 6721 gets 6 and the
// remaining ids get 5. A channel named 'Live' is returned with an empty ch_name.
const QString kStationSelect = QStringLiteral(
    "select rdb_channels.id as id, rdb_stations.name as stat_name, case when rdb_channels.name = "
    "'Live' then ('') else rdb_channels.name end  as ch_name,case when rdb_channels.id = 206 then "
    "1 else case when rdb_channels.id = 7169 then 7 else case when rdb_channels.id = 6721 then 6 "
    "else 5 end end end as seq from rdb_channels join rdb_stations on rdb_stations.id = "
    "rdb_channels.station_id AND rdb_channels.id in (6724,9153,7169,6721,206,19408,6723,6722) ");
// The parenthesis opened before the inner select is deliberately still open at the end. A caller
// appends further conditions, a sort order and the closing parenthesis, so this text does not run
// by itself.
const QString kBroadcastSelect = QStringLiteral(
    "select id from (select id,datum,id as die_gruppe from pdb_sendungen where status in ( 0, 1, 3 "
    ") AND channel_id in (6724,9153,7169,6721,206,19408,6723,6722)");
// Already ends inside a WHERE clause, so a caller extends it with " and ...".
const QString kPodcastSelect = QStringLiteral(
    "select id from pdb_podcasts where channel_id in (6724,9153,7169,6721,206,19408,6723,6722)");

} // namespace

// Receives what the plug-in hands to the desktop's browser.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Kept in the order of opening, which shippedSitesOpen compares.
    QList<QUrl> urls;
public Q_SLOTS:
    // Qt invokes the URL handler by its name, "open", so this has to stay a slot taking a single
    // QUrl; renaming it means changing the string in initTestCase too.
    void open(const QUrl &url) { urls << url; }
};

class SkinEntriesTest : public QObject
{
    Q_OBJECT

    SkinLibrary m_skin;
    // Registered as a process-wide URL handler without passing ownership, so cleanupTestCase has
    // to unregister it before this object goes away.
    OpenedUrls m_opened;

    const SKIN_HOOKS &hooks() const { return m_skin.hooks(); }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes QtTest skip the test functions, so none of them calls through an
        // incomplete hook table.
        QVERIFY(loadBuiltSkin(m_skin));
        // No test may reach the real desktop: every scheme the plug-in could open lands here.
        for (const char *scheme : {"http", "https", "file", "ftp", "javascript", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_opened, "open");
    }

    void cleanupTestCase()
    {
        // Must name the same schemes as initTestCase; one left out would go on pointing at
        // m_opened.
        for (const char *scheme : {"http", "https", "file", "ftp", "javascript", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    // QtTest runs this before each test function and each data row, which is why skinButtons can
    // compare totals without subtracting earlier openings.
    void init() { m_opened.urls.clear(); }

    void versionIsTheSameOnEveryCall()
    {
        const skin_version first = hooks().getVersionInfo();
        const skin_version second = hooks().getVersionInfo();
        QCOMPARE(first.version, second.version);
        QCOMPARE(first.modulId, second.modulId);
        QCOMPARE(first.name, second.name);
        // Empty parts are kept by split, so "1..2" also has three parts; the number check in the
        // loop is what rejects it.
        const QStringList parts = first.version.split(QLatin1Char('.'));
        QCOMPARE(parts.size(), 3);
        for (const QString &part : parts) {
            bool ok = false;
            part.toInt(&ok, 10);
            QVERIFY(ok);
        }
        // The first number of the version has to agree with the interface the program was built
        // against.
        QCOMPARE(parts.first().toInt(), SkinInterfaceMajor);
    }

    void sheetIsANewImageEachTime()
    {
        // The caller owns the returned image. Two live pointers that differ show that deleting one
        // sheet leaves the other usable.
        std::unique_ptr<QImage> first(hooks().getResourceImage());
        std::unique_ptr<QImage> second(hooks().getResourceImage());
        QVERIFY(first && second && first.get() != second.get());
        QCOMPARE(first->size(), QSize(1100, 2500));
        QVERIFY(first->hasAlphaChannel());
        QCOMPARE(first->depth(), 32);
    }

    // Only ids 195 and 243 are expected to have several frames here; zero, negative, ordinary and
    // far too large ids all answer 1, so a caller can divide by the result.
    void animationFrames_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("frames");
        QTest::newRow("waiting animation") << 195 << 8;
        QTest::newRow("five-frame animation") << 243 << 5;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -1 << 1;
        QTest::newRow("a button") << 1 << 1;
        QTest::newRow("beyond the table") << 100000 << 1;
    }
    void animationFrames()
    {
        QFETCH(int, id);
        QFETCH(int, frames);
        QCOMPARE(hooks().getAnimFrameCount(id), frames);
    }

    void programmeRequestFlag() { QCOMPARE(hooks().hasSkinDependProgrammRequest(), 1); }

    // The menu number passed in and the group number returned are different numberings: 0 leads to
    // 4, 18 to 9 and 6 to 20.
    void navigationEntries_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("sql");
        QTest::newRow("stations") << 0 << 4 << kStationSelect;
        QTest::newRow("broadcasts") << 18 << 9 << kBroadcastSelect;
        QTest::newRow("podcasts") << 6 << 20 << kPodcastSelect;
    }
    void navigationEntries()
    {
        QFETCH(int, menu);
        QFETCH(int, group);
        QFETCH(QString, sql);
        // As with the sheet, each call hands over a new object that the caller deletes.
        std::unique_ptr<skinDependNavi> first(hooks().getSkinDependNavi(menu));
        std::unique_ptr<skinDependNavi> second(hooks().getSkinDependNavi(menu));
        QVERIFY(first && second);
        QVERIFY(first.get() != second.get());
        // Both entries are compared in full, so a second call that returned a new but partly
        // filled object would fail as well.
        for (const skinDependNavi *navi : {first.get(), second.get()}) {
            QCOMPARE(navi->title, QStringLiteral("radio orvik"));
            QCOMPARE(navi->position, 0);
            QCOMPARE(navi->group, group);
            QCOMPARE(navi->sql, sql);
        }
    }

    void navigationEntryEdges()
    {
        std::unique_ptr<skinDependNavi> stations(hooks().getSkinDependNavi(0));
        // One blank at the end keeps the list's own WHERE clause apart; two before ch_name.
        QVERIFY(stations->sql.endsWith(QStringLiteral(") ")));
        // Together with the line above this pins exactly one trailing blank: a caller may append
        // "where ..." directly.
        QVERIFY(!stations->sql.endsWith(QStringLiteral("  ")));
        QVERIFY(stations->sql.contains(QStringLiteral("end  as ch_name")));
        std::unique_ptr<skinDependNavi> broadcasts(hooks().getSkinDependNavi(18));
        QVERIFY(broadcasts->sql.contains(QStringLiteral("status in ( 0, 1, 3 )")));
        // Menus without an entry of their own give null, including 19, the direct neighbour of 18,
        // and the negative -1.
        for (int menu : {1, 2, 13, -1, 19, 1000})
            QVERIFY2(!hooks().getSkinDependNavi(menu), qPrintable(QString::number(menu)));
    }

    // The lists of groups 4, 9 and 20 complete the selects; completed, they run on the store.
    void selectsRunOnAFreshStore()
    {
        TestDataDir data;
        // The configuration reports a problem as text, so an empty string is the expected result.
        QCOMPARE(AppConfig::instance().load(), QString());
        TempStore store;
        store.exec("insert into rdb_stations (id, name) values (1, 'Orvik'), (2, 'Other')");
        // Four channels are on the skin's list. Channel 555 belongs to the other station and is
        // not on it, so it must not turn up in a result, although it is also called 'Live'.
        store.exec("insert into rdb_channels (id, station_id, name, changetime) values "
                   "(206, 1, 'Live', '2026'), (6724, 1, 'Klassik', '2026'), "
                   "(7169, 1, 'Rock', '2026'), (6721, 1, 'Pop', '2026'), (555, 2, 'Live', '2026')");
        // Only broadcasts 1 and 3 should survive: 2 has status 2, 4 is on channel 555, and 5
        // passes the skin's own conditions but falls to the date limit added below.
        store.exec("insert into pdb_sendungen (id, channel_id, status, datum) values "
                   "(1, 206, 0, '2026-12-17T10:00:00'), (2, 206, 2, '2026-12-17T11:00:00'), "
                   "(3, 6724, 3, '2026-12-17T09:00:00'), (4, 555, 1, '2026-12-17T08:00:00'), "
                   "(5, 6721, 1, '2025-01-01T08:00:00')");
        store.exec(
            "insert into pdb_podcasts (id, channel_id) values (10, 206), (11, 555), (12, 6722)");

        std::unique_ptr<skinDependNavi> stations(hooks().getSkinDependNavi(0));
        const QString order = QStringLiteral(" order by seq,upper(stat_name), upper(ch_name)");
        // The rank decides first: 206 with 1, 6724 with 5, 6721 with 6, 7169 with 7. By name
        // alone, Klassik, Pop and Rock would only happen to follow the same order. The empty field
        // in "206|Orvik||1" is the blanked 'Live'.
        QCOMPARE(store.rows(stations->sql + QStringLiteral(" where 1 ") + order),
            (QStringList {QStringLiteral("206|Orvik||1"), QStringLiteral("6724|Orvik|Klassik|5"),
                QStringLiteral("6721|Orvik|Pop|6"), QStringLiteral("7169|Orvik|Rock|7")}));
        // A genre condition follows without a blank of its own, search conditions with " and ".
        QCOMPARE(store.rows(stations->sql +
                     QStringLiteral("where rdb_channels.id in (select 206 union select 555) and "
                                    "upper(stat_name) like '%ORV%'") +
                     order),
            QStringList {QStringLiteral("206|Orvik||1")});
        // The select must also work as a subquery, so it may not end in a semicolon. The count is
        // the four listed channels.
        QCOMPARE(store.rows(QStringLiteral("select count(*) from (") + stations->sql +
                     QStringLiteral(" where 1 )")),
            QStringList {QStringLiteral("4")});

        std::unique_ptr<skinDependNavi> broadcasts(hooks().getSkinDependNavi(18));
        // The appended text adds the date limit to the inner WHERE, closes the open parenthesis
        // and groups outside it. die_gruppe is the id itself, so no broadcasts are merged, and the
        // ascending order puts 3 (09:00) before 1 (10:00).
        QCOMPARE(
            store.rows(broadcasts->sql + QStringLiteral(" and datum >= '2026-01-01'") +
                QStringLiteral(" order by datum desc) group by die_gruppe order by datum asc")),
            (QStringList {QStringLiteral("3"), QStringLiteral("1")}));

        std::unique_ptr<skinDependNavi> podcasts(hooks().getSkinDependNavi(6));
        // Podcast 11 hangs on channel 555 and drops out.
        QCOMPARE(store.rows(podcasts->sql + QStringLiteral(" and id > 0 order by id")),
            (QStringList {QStringLiteral("10"), QStringLiteral("12")}));
    }

    // Button 334 opens the partner address and 336 the service address, provided it is http or
    // https and names a host. The refused rows press a button that does open something for a good
    // address, so the empty result comes from the address alone.
    void skinButtons_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("opened");
        const QString partner = QStringLiteral("https://partner.example/start");
        const QString service = QStringLiteral("http://service.example:8080/");
        QTest::newRow("partner site") << partner << service << 334 << QStringList {partner};
        QTest::newRow("service site") << partner << service << 336 << QStringList {service};
        QTest::newRow("button 335") << partner << service << 335 << QStringList();
        QTest::newRow("a player button") << partner << service << 1 << QStringList();
        QTest::newRow("file address")
            << QStringLiteral("file:///etc/passwd") << service << 334 << QStringList();
        QTest::newRow("script address")
            << partner << QStringLiteral("javascript:alert(1)") << 336 << QStringList();
        QTest::newRow("ftp address")
            << QStringLiteral("ftp://partner.example/") << service << 334 << QStringList();
        QTest::newRow("no address") << QString() << service << 334 << QStringList();
        QTest::newRow("no host") << QStringLiteral("https://") << service << 334 << QStringList();
    }
    void skinButtons()
    {
        QFETCH(QString, partner);
        QFETCH(QString, service);
        QFETCH(int, button);
        QFETCH(QStringList, opened);
        // The plug-in was loaded long before these settings exist, so a row can only pass if
        // onSkinButton reads the addresses at the time of the click.
        TestIniValues values;
        values.extra.insert(QStringLiteral("skin/partner_site"), partner);
        values.extra.insert(QStringLiteral("skin/service_site"), service);
        TestDataDir data(values);
        hooks().onSkinButton(button);
        QStringList urls;
        for (const QUrl &url : m_opened.urls)
            urls << url.toString();
        QCOMPARE(urls, opened);
        // Each click opens the site once more.
        hooks().onSkinButton(button);
        // Gives two openings for an accepted address and zero for a refused one.
        QCOMPARE(m_opened.urls.size(), 2 * opened.size());
    }

    void shippedSitesOpen()
    {
        // The build tree's data folder holds the shipped ini.
        hooks().onSkinButton(334);
        // The partner site was requested first, so it has to come first in the list.
        hooks().onSkinButton(336);
        QCOMPARE(m_opened.urls,
            (QList<QUrl> {QUrl(QStringLiteral("https://www.radio-orvik.invalid/")),
                QUrl(QStringLiteral("https://www.velmora.invalid/"))}));
    }
};

VELMORA_TEST_MAIN(SkinEntriesTest)
#include "tst_skinentries.moc"
