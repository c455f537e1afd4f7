/*
 * Drives the catalogue requests of cInternet against a scripted service and checks both the XML
 * sent and what ends up in the database and settings. A test seeds known rows and stamps, scripts
 * an answer by request name, starts one request through run(), then reads the outcome, the
 * recorded request and the stored rows. init() rebuilds the same starting state before each test
 * row, so expected values such as "Genre-1" or "1|old" mean that nothing was written. The fault
 * tests at the end compare a snapshot of the stored state taken before and after a broken answer.
 */
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "service/ServiceClock.h"
#include "service/cInternet.h"

#include <QCoreApplication>
#include <QRegularExpression>

using namespace velmora::test;

namespace
{

// Heads the scripted answers and the expected requests alike, and requests are compared byte for
// byte, so a change here must match what cInternet sends. It has to stay above kAllLists, which is
// built from it: globals in one source file are initialised in the order they are defined.
const QByteArray kDecl = "<?xml version=\"1.0\"?>";

// The catalogue requests free themselves once they have ended.
ExchangeOutcome run(const std::function<void(cInternet *)> &start)
{
    const ExchangeOutcome out = runExchange(start);
    // Only warns, so the caller still gets the outcome to check. QVERIFY cannot be used here
    // because it expands to a return without a value.
    if (!out.freedItself)
        qWarning("a catalogue request outlived its completion");
    return out;
}

// Builds a chart answer with the ids 1 to entries. The stamp element is passed in whole, so a test
// can change its spelling as well as its value.
QByteArray chart(int entries, const QByteArray &stamp = "<timestamp>c2</timestamp>")
{
    QByteArray out = kDecl + "<UpdateTopsenderResp>" + stamp;
    // The t value falls as the id rises: id 1 gets 999 and id 101 gets 899.
    for (int i = 1; i <= entries; ++i)
        out += "<id t=\"" + QByteArray::number(1000 - i) + "\">" + QByteArray::number(i) + "</id>";
    return out + "</UpdateTopsenderResp>";
}

// The document with its root element renamed: whole, but the answer of some other exchange.
QByteArray underAnotherRoot(QByteArray document)
{
    // Starts searching after the "?>", so the '<' of the XML declaration is not taken for the
    // root. The document must therefore begin with a declaration.
    const int open = int(document.indexOf('<', document.indexOf("?>") + 2));
    int end = open + 1;
    while (end < document.size() && document[end] != '>' && document[end] != ' ' &&
        document[end] != '/')
        ++end;
    // The name is copied before the first replacement, since it is needed again to find the
    // closing tag. For "<UpdateListenResp>" the scan stops at '>' and yields "UpdateListenResp".
    const QByteArray name = document.mid(open + 1, end - open - 1);
    document.replace(open + 1, name.size(), "OtherResp");
    // Searched only after the opening tag was renamed, because that replacement shifts the later
    // positions. The +2 below skips the "</". A self-closing root has no such tag, gives -1 and is
    // left as it is.
    const int close = int(document.lastIndexOf("</" + name + ">"));
    if (close >= 0)
        document.replace(close + 2, name.size(), "OtherResp");
    return document;
}

// Setting keys of the reference list stamps. init() derives each seeded value from the middle of
// the key, so a new key must keep the DB_..._Time shape.
const QStringList kListStamps {"DB_Genre_Time", "DB_SendungGenre_Time", "DB_Sprachen_Time",
    "DB_Laender_Time", "DB_Typen_Time", "DB_Formate_Time", "DB_Pod_Genre_Time"};

// One answer with six lists, each with its own stamp and one item. Optional fields are left out of
// most items on purpose of the tests that check the defaults, and the "6,7" in Laender covers a
// relation with several targets. The podcast genres are not part of it, as they come with a
// different request.
const QByteArray kAllLists = kDecl +
    "<UpdateListenResp><Genre><timestamp>g2</timestamp><item><id>1</id><name>Pop</name>"
    "<name_eng>Pop</name_eng><sequence>1</sequence><rel>2</rel></item></Genre>"
    "<SendungGenre><timestamp>sg2</timestamp><item><id>3</id><name>Talk</name></item>"
    "</SendungGenre><Sprachen><timestamp>sp2</timestamp><item><id>4</id><name>Deutsch</name>"
    "</item></Sprachen><Laender><timestamp>la2</timestamp><item><id>5</id><name>Europa</name>"
    "<rel>6,7</rel></item></Laender><Typen><timestamp>ty2</timestamp><item><id>8</id>"
    "<name>Web</name></item></Typen><Formate><timestamp>fo2</timestamp><item><id>3</id>"
    "<name>MP3</name></item></Formate></UpdateListenResp>";

} // namespace

using Start = std::function<void(cInternet *)>;
// QTest keeps the values of data columns as meta-types, so addColumn<Start>() and QFETCH(Start,
// ...) need this declaration. It must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Start)

class CatalogueListsTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

    // Flattens the stored state into a list of strings that can be compared as a whole.
    // faultsWriteNothing() notices only what is read here, so a table or setting that a request
    // newly writes has to be added.
    QStringList everythingStored()
    {
        QStringList out;
        // Each entry carries its table name, so a difference in the comparison shows which table
        // changed, and an empty table still leaves an entry.
        for (const char *table : {"define_genre", "define_sendung_genre", "define_sprache",
                 "define_land", "define_stationtyp", "define_streamformat", "define_podcast_genre",
                 "relation_genre_genre", "relation_land_land", "rdb_topsender",
                 "rdb_topsender_platzierung", "version_info"})
            out << QLatin1String(table) + QLatin1Char(':') +
                    env.rows(QStringLiteral("select * from ") + QLatin1String(table))
                        .join(QLatin1Char(';'));
        out << env.rows("select id,ratingsum,ratingcount from rdb_channels");
        out << env.rows("select id,ratingsum,ratingcount from pdb_podcasts");
        for (const QString &key : kListStamps +
                QStringList {"DB_Topsender_Time", "SenderRating_Time", "PodcastRating_Time",
                    "PlayerId", "SystemTimeDiff"})
            out << key + QLatin1Char('=') + env.setting(key);
        return out;
    }

private Q_SLOTS:
    // QTest calls this before every test function and before every row of a data-driven one, so no
    // row sees what the previous one stored.
    void init()
    {
        env.freshService();
        // Undoes the 400 ms limit that faultsWriteNothing() sets. The value is static in cInternet
        // and would otherwise carry over into the next test.
        cInternet::setTransferTimeout(30000);
        ServiceClock::setNow(QDateTime());
        for (const char *table : {"define_genre", "define_sendung_genre", "define_sprache",
                 "define_land", "define_stationtyp", "define_streamformat", "define_podcast_genre",
                 "relation_genre_genre", "relation_land_land", "relation_podcast_genre_genre",
                 "rdb_topsender", "rdb_topsender_last_entry", "rdb_topsender_platzierung",
                 "rdb_topsender_last_entry_platzierung", "version_info", "rdb_channels",
                 "pdb_podcasts"})
            env.exec(QStringLiteral("delete from ") + QLatin1String(table));
        // One old row per area, with values that the scripted answers do not repeat. A kept row
        // can thus be told from a rewritten one: chart id 500, for example, lies outside the ids
        // chart() produces in these tests.
        env.exec("insert into define_genre values (1,'old','old',1)");
        env.exec("insert into rdb_topsender values (500,1)");
        env.exec(
            "insert into rdb_channels (id,changetime,ratingsum,ratingcount) values (1,'c',1,1)");
        env.exec("insert into pdb_podcasts (id,ratingsum,ratingcount) values (1,1,1)");
        env.exec("insert into version_info (modul,version,status) values ('1111111','old',0)");
        // section() takes the parts between the first and last underscore: "DB_Genre_Time" becomes
        // "Genre-1" and "DB_Pod_Genre_Time" becomes "Pod_Genre-1".
        for (const QString &key : kListStamps)
            env.setSetting(key, key.section(QLatin1Char('_'), 1, -2) + QStringLiteral("-1"));
        env.setSetting("DB_Topsender_Time", "chart-1");
        // The rows of ratingDueOncePerDay() are counted from this moment, noon on 1 January 2024.
        // The podcast stamp below is empty instead, which makes that request due without further
        // setup.
        env.setSetting("SenderRating_Time", "20240101120000");
        env.setSetting("PodcastRating_Time", QString());
        env.setSetting("PlayerId", "pid-1");
        env.setSetting("SystemTimeDiff", "5");
        env.setSetting("PlayerVersion", "3.03.7");
        env.setSetting("SkinId", "7");
        env.setSetting("SkinVersion", "1.2.3");
        env.setSetting("Language", QString());
    }

    // init() runs only ahead of a test, so the time pinned by the last one has to be dropped here.
    void cleanupTestCase() { ServiceClock::setNow(QDateTime()); }

    // --- reference lists --------------------------------------------------------------------

    void listDocumentSendsTheStoredStamps()
    {
        // Empties all stamps but one, to show that an empty stamp still sends its element. The
        // Laender stamp holds '<' and '&' and must arrive escaped, or the request would not be
        // well-formed XML.
        for (const QString &key : kListStamps)
            env.setSetting(key, QString());
        env.setSetting("DB_Laender_Time", "a<b&c");
        env.service.onRequest("UpdateListen", ServiceAnswer::xml(kAllLists));
        QVERIFY(run([](cInternet *r) { r->UpdateListen(); }).ok);
        QCOMPARE(env.service.requests("UpdateListen").value(0).document,
            kDecl +
                "<UpdateListen><PId>pid-1</PId><Timestamp_Genre></Timestamp_Genre>"
                "<Timestamp_Sprachen></Timestamp_Sprachen><Timestamp_Laender>a&lt;b&amp;c"
                "</Timestamp_Laender><Timestamp_Typen></Timestamp_Typen>"
                "<Timestamp_Formate></Timestamp_Formate><OS>MAC</OS></UpdateListen>");
    }

    void allListsAreWrittenWithTheirStamps()
    {
        env.service.onRequest("UpdateListen", ServiceAnswer::xml(kAllLists));
        QVERIFY(run([](cInternet *r) { r->UpdateListen(); }).ok);
        // The item has the id of the seeded row, so "1|old|old|1" is overwritten instead of
        // gaining a second row beside it.
        QCOMPARE(env.rows("select * from define_genre"), QStringList("1|Pop|Pop|1"));
        // Fields absent from the item get defaults: the English name stays empty and the sequence
        // becomes 0.
        QCOMPARE(env.rows("select * from define_sendung_genre"), QStringList("3|Talk||0"));
        QCOMPARE(env.rows("select * from define_sprache"), QStringList("4|Deutsch||0"));
        QCOMPARE(env.rows("select * from define_land"), QStringList("5|Europa||0"));
        QCOMPARE(env.rows("select * from define_stationtyp"), QStringList("8|Web|"));
        QCOMPARE(env.rows("select * from define_streamformat"), QStringList("3|MP3"));
        // The single <rel>6,7</rel> is split at the comma into one row per target, with the item's
        // own id 5 as main_id.
        QCOMPARE(env.rows("select main_id,id from relation_land_land order by id"),
            QStringList({"5|6", "5|7"}));
        QCOMPARE(QStringList({env.setting("DB_Genre_Time"), env.setting("DB_SendungGenre_Time"),
                     env.setting("DB_Sprachen_Time"), env.setting("DB_Laender_Time"),
                     env.setting("DB_Typen_Time"), env.setting("DB_Formate_Time")}),
            QStringList({"g2", "sg2", "sp2", "la2", "ty2", "fo2"}));
    }

    void answerWithOneListKeepsTheOtherStamps()
    {
        env.service.onRequest("UpdateListen",
            ServiceAnswer::xml(kDecl +
                "<UpdateListenResp><Genre><timestamp>g3</timestamp><item>"
                "<id>2</id><name>Rock</name></item></Genre></UpdateListenResp>"));
        QVERIFY(run([](cInternet *r) { r->UpdateListen(); }).ok);
        // The new entry is added beside the seeded one: a list answer updates by id and does not
        // clear the table first.
        QCOMPARE(env.rows("select id,name from define_genre order by id"),
            QStringList({"1|old", "2|Rock"}));
        QCOMPARE(env.setting("DB_Genre_Time"), QStringLiteral("g3"));
        QCOMPARE(env.setting("DB_Sprachen_Time"), QStringLiteral("Sprachen-1"));
        QCOMPARE(env.setting("DB_Formate_Time"), QStringLiteral("Formate-1"));
        // The broadcast-genre stamp is never sent, so the answer's (none) is what is kept.
        QCOMPARE(env.setting("DB_SendungGenre_Time"), QString());
    }

    void failedListWriterKeepsOnlyItsStamp()
    {
        // Makes SQLite refuse every insert into define_land, so exactly one of the six list
        // writers fails while the others have valid data.
        env.exec("create trigger refuseLand before insert on define_land "
                 "begin select raise(abort, 'refused'); end");
        env.service.onRequest("UpdateListen", ServiceAnswer::xml(kAllLists));
        const ExchangeOutcome out = run([](cInternet *r) { r->UpdateListen(); });
        // Dropped before the first check, because a failing QVERIFY or QCOMPARE returns from the
        // function at once and would leave the trigger in place.
        env.exec("drop trigger refuseLand");
        QVERIFY(!out.ok);
        // The stamp must not move when its list was not stored. Otherwise the next request would
        // claim a state of the list that the database does not hold.
        QCOMPARE(env.setting("DB_Laender_Time"), QStringLiteral("Laender-1"));
        QVERIFY(env.rows("select * from define_land").isEmpty());
        // Genre stands before Laender in the answer and Formate after it. Both new stamps show
        // that the failure neither undoes earlier lists nor stops later ones, although the
        // exchange as a whole reports failure.
        QCOMPARE(env.setting("DB_Genre_Time"), QStringLiteral("g2"));
        QCOMPARE(env.setting("DB_Formate_Time"), QStringLiteral("fo2"));
    }

    void podcastGenres()
    {
        // The answer also carries a Sprachen list, which this request must ignore, and a Genre
        // list, which must go to the podcast tables although its element has the same name as the
        // station genres.
        env.setSetting("DB_Pod_Genre_Time", "p&1");
        env.service.onRequest("UpdatePodListen",
            ServiceAnswer::xml(kDecl +
                "<UpdatePodListenResp><Sprachen><timestamp>x</timestamp>"
                "<item><id>9</id></item></Sprachen><Genre><timestamp>pg2"
                "</timestamp><item><id>4</id><name>Wissen</name><rel>5</rel>"
                "</item></Genre></UpdatePodListenResp>"));
        QVERIFY(run([](cInternet *r) { r->UpdatePodListen(); }).ok);
        QCOMPARE(env.service.requests("UpdatePodListen").value(0).document,
            kDecl +
                "<UpdatePodListen><PId>pid-1</PId><Timestamp_Genre>p&amp;1"
                "</Timestamp_Genre><OS>MAC</OS></UpdatePodListen>");
        QCOMPARE(env.rows("select id,name from define_podcast_genre"), QStringList("4|Wissen"));
        QCOMPARE(
            env.rows("select main_id,id from relation_podcast_genre_genre"), QStringList("4|5"));
        QVERIFY(env.rows("select * from define_sprache").isEmpty());
        // Only the podcast stamp moves. The station genre stamp keeps its seeded value, so the two
        // Genre elements do not share a setting.
        QCOMPARE(env.setting("DB_Pod_Genre_Time"), QStringLiteral("pg2"));
        QCOMPARE(env.setting("DB_Genre_Time"), QStringLiteral("Genre-1"));
    }

    // --- station chart ----------------------------------------------------------------------

    void chartDocument()
    {
        env.service.onRequest("UpdateTopsender", ServiceAnswer::xml(chart(101)));
        QVERIFY(run([](cInternet *r) { r->UpdateTopsender(); }).ok);
        QCOMPARE(env.service.requests("UpdateTopsender").value(0).document,
            kDecl +
                "<UpdateTopsender><PId>pid-1</PId><Timestamp>chart-1</Timestamp>"
                "<OS>MAC</OS></UpdateTopsender>");
    }

    // QTest finds the rows for a test by the suffix _data, so both functions have to be renamed
    // together.
    void chartIsWrittenOnlyWithMoreThanAHundredPlaces_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("places");
        // With 100 places the old stamp and the one seeded row remain. With 101 the chart replaces
        // the table: the count is 101 and not 102, as the seeded id 500 is gone.
        QTest::newRow("100 places") << 100 << "chart-1"
                                    << "1";
        QTest::newRow("101 places") << 101 << "c2"
                                    << "101";
    }
    void chartIsWrittenOnlyWithMoreThanAHundredPlaces()
    {
        QFETCH(int, entries);
        QFETCH(QString, stamp);
        QFETCH(QString, places);
        env.service.onRequest("UpdateTopsender", ServiceAnswer::xml(chart(entries)));
        const ExchangeOutcome out = run([](cInternet *r) { r->UpdateTopsender(); });
        // A chart that is too short is still a successful exchange. It is passed over without an
        // error, so only the stored values tell the two rows apart.
        QVERIFY(out.ok);
        QCOMPARE(out.type, 2);
        QCOMPARE(env.setting("DB_Topsender_Time"), stamp);
        QCOMPARE(env.rows("select count(*) from rdb_topsender"), QStringList(places));
    }

    void chartStampWithCapitalIsNotTheStamp()
    {
        // Element names are case-sensitive: the chart reads "timestamp", whereas the rating
        // answers use "Timestamp". The places are written all the same, and the old stamp is kept
        // instead of being emptied.
        env.service.onRequest(
            "UpdateTopsender", ServiceAnswer::xml(chart(101, "<Timestamp>other</Timestamp>")));
        QVERIFY(run([](cInternet *r) { r->UpdateTopsender(); }).ok);
        QCOMPARE(env.setting("DB_Topsender_Time"), QStringLiteral("chart-1"));
        QCOMPARE(env.rows("select count(*) from rdb_topsender"), QStringList("101"));
    }

    // --- ratings ----------------------------------------------------------------------------

    void ratingDueOncePerDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        // Exactly 24 hours after the seeded stamp. The limit is strict: at 12:00:00 the ratings
        // are not yet due, at 12:00:01 they are.
        const QDateTime noon2(QDate(2024, 1, 2), QTime(12, 0, 0));
        QTest::newRow("a second after a day") << noon2.addSecs(1) << true;
        QTest::newRow("exactly a day") << noon2 << false;
        QTest::newRow("an hour later") << QDateTime(QDate(2024, 1, 1), QTime(13, 0)) << false;
    }
    void ratingDueOncePerDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        ServiceClock::setNow(now);
        env.service.onRequest("UpdateSenderRating",
            ServiceAnswer::xml(kDecl +
                "<UpdateSenderRatingResp><Timestamp>"
                "20240102120001</Timestamp>"
                "</UpdateSenderRatingResp>"));
        QElapsedTimer t;
        t.start();
        const ExchangeOutcome out = run([](cInternet *r) { r->UpdateSenderrating(); });
        // A request that is not due must still complete once, with its type and as a success, so
        // that a caller waiting for the end is not left hanging. Only the request count shows that
        // nothing went over the network.
        QCOMPARE(out.completions, 1);
        QCOMPARE(out.type, 16);
        QVERIFY(out.ok);
        QCOMPARE(env.service.requestCount(), due ? 1 : 0);
        QCOMPARE(env.setting("SenderRating_Time"),
            due ? QStringLiteral("20240102120001") : QStringLiteral("20240101120000"));
    }

    void ratingDocumentsAndTotals_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("answerRoot");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("stampKey");
        QTest::newRow("stations") << Start([](cInternet *r) { r->UpdateSenderrating(); })
                                  << "UpdateSenderRating"
                                  << "UpdateSenderRatingResp"
                                  << "rdb_channels"
                                  << "SenderRating_Time";
        // The names are not symmetrical: the request root is UpdatePodRating, but the answer root
        // is UpdatePodcastRatingResp. That is why the two are separate columns.
        QTest::newRow("podcasts") << Start([](cInternet *r) { r->UpdatePodcastrating(); })
                                  << "UpdatePodRating"
                                  << "UpdatePodcastRatingResp"
                                  << "pdb_podcasts"
                                  << "PodcastRating_Time";
    }
    void ratingDocumentsAndTotals()
    {
        QFETCH(Start, start);
        QFETCH(QString, root);
        QFETCH(QString, answerRoot);
        QFETCH(QString, table);
        QFETCH(QString, stampKey);
        env.setSetting(stampKey, QString()); // never asked: due
        env.service.onRequest(root,
            ServiceAnswer::xml(kDecl + "<" + answerRoot.toUtf8() +
                "><rating id=\"1\" sum=\"40\" ct=\"9\"/>"
                "<rating id=\"2\" sum=\"1\" ct=\"1\"/></" +
                answerRoot.toUtf8() + ">"));
        QVERIFY(run(start).ok);
        QCOMPARE(env.service.requests(root).value(0).document,
            kDecl + "<" + root.toUtf8() + "><PId>pid-1</PId><Timestamp></Timestamp>" +
                "<OS>MAC</OS></" + root.toUtf8() + ">");
        // The answer also rates id 2, for which no row exists. Ratings only update known rows, so
        // id 2 must not appear, while the totals of id 1 are replaced, not added to: 1|1 becomes
        // 40|9.
        QCOMPARE(env.rows("select id,ratingsum,ratingcount from " + table), QStringList("1|40|9"));
        // No Timestamp in the answer: the next list is due at once.
        QCOMPARE(env.setting(stampKey), QString());
    }

    // --- version check ----------------------------------------------------------------------

    void versionDocument()
    {
        // Without a stored id the PId element is sent empty, and the id from the answer is then
        // taken over.
        env.setSetting("PlayerId", QString());
        env.setSetting("SkinVersion", "1<2");
        env.service.onRequest("VersionCheck",
            ServiceAnswer::xml(kDecl +
                "<VersionCheckResp><general PId=\"new\" "
                "ServerTime=\"20240101000000\"/>"
                "</VersionCheckResp>"));
        QVERIFY(run([](cInternet *r) { r->SendVersion(); }).ok);
        // The application name is read at run time, as it depends on the running test program. The
        // Language setting is empty from init() and is sent as 0.
        QCOMPARE(env.service.requests("VersionCheck").value(0).document,
            kDecl +
                "<VersionCheck><PId></PId><PlayerVersion>3.03.7</PlayerVersion><SkinId>7"
                "</SkinId><SkinVersion>1&lt;2</SkinVersion><PlayerName>" +
                QCoreApplication::applicationName().toUtf8() +
                "</PlayerName><Language>0</Language><OS>MAC</OS></VersionCheck>");
        QCOMPARE(env.setting("PlayerId"), QStringLiteral("new"));
    }

    void versionAnswerIsStored_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("playerId");
        QTest::addColumn<QString>("timeDiff");
        QTest::addColumn<QString>("offer");
        const QByteArray player = "<player version=\"3.1\" status=\"2\" update=\"http://d\" "
                                  "infourl=\"http://i\" infosize=\"12\"/>";
        // The difference is server time minus local time in seconds. The local clock is pinned to
        // 12:00:00, so 12:01:30 gives 90 and, in the next row, 11:58:30 gives -90.
        QTest::newRow("ahead") << player + "<general PId=\"p2\" ServerTime=\"20240301120130\"/>"
                               << "p2"
                               << "90"
                               << "1111111|3.1|2|http://d|http://i|12";
        QTest::newRow("behind") << player + "<general PId=\"p2\" ServerTime=\"20240301115830\"/>"
                                << "p2"
                                << "-90"
                                << "1111111|3.1|2|http://d|http://i|12";
        QTest::newRow("no general") << player << "pid-1"
                                    << "5"
                                    << "1111111|3.1|2|http://d|http://i|12";
        // The id and the time are handled separately: "p3" is stored although the time cannot be
        // read, and the difference keeps its seeded 5. With no player element the stored offer is
        // cleared to empty fields and status 0.
        QTest::newRow("unreadable time")
            << QByteArray("<general PId=\"p3\" ServerTime=\"gestern\"/>") << "p3"
            << "5"
            << "1111111||0|||";
        // An empty id must not erase the stored one. The time in the same element is still used,
        // and being equal to the pinned clock it gives 0.
        QTest::newRow("empty id") << QByteArray("<general PId=\"\" ServerTime=\"20240301120000\"/>")
                                  << "pid-1"
                                  << "0"
                                  << "1111111||0|||";
    }
    void versionAnswerIsStored()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, playerId);
        QFETCH(QString, timeDiff);
        QFETCH(QString, offer);
        ServiceClock::setNow(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)));
        env.service.onRequest("VersionCheck",
            ServiceAnswer::xml(kDecl + "<VersionCheckResp>" + answer +
                "<Genre><item><id>9"
                "</id></item></Genre>"
                "</VersionCheckResp>"));
        const ExchangeOutcome out = run([](cInternet *r) { r->SendVersion(); });
        QCOMPARE(out.type, 12);
        QVERIFY(out.ok);
        QCOMPARE(env.setting("PlayerId"), playerId);
        QCOMPARE(env.setting("SystemTimeDiff"), timeDiff);
        // Exactly one row is expected, so the seeded version "old" is replaced, also when the
        // answer makes no offer.
        QCOMPARE(env.rows("select modul,version,status,download_url,info_url,info_size from "
                          "version_info"),
            QStringList(offer));
        // Lists in a version answer are not the version check's business.
        QCOMPARE(env.rows("select id from define_genre"), QStringList("1"));
    }

    // --- ids that are no ids ----------------------------------------------------------------

    void entryWhoseIdIsNoIdIsLeftOut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("id");
        // Three kinds of entry times three ids give nine rows. The kind is also the wording
        // expected in the log message.
        for (const char *kind : {"list entry", "chart place", "rating"}) {
            // 4294967297 is 2^32 + 1 and would become 1, the id of a seeded row, if it were cut to
            // 32 bits. "x" would become 0 if a failed conversion went unchecked.
            for (const char *id : {"4294967297", "-1", "x"})
                QTest::addRow("%s %s", kind, id) << QString::fromLatin1(kind) << QByteArray(id);
        }
    }
    void entryWhoseIdIsNoIdIsLeftOut()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, id);
        // A row of id 0 that a bad entry would have overwritten.
        env.exec(
            "insert into rdb_channels (id,changetime,ratingsum,ratingcount) values (0,'c',1,1)");
        const QString logged = QStringLiteral("answer: %1 with the id [%2] is left out")
                                   .arg(kind, QString::fromLatin1(id));
        // Each answer below holds two bad entries, so the message is expected twice; QTest fails a
        // test whose announced message does not arrive. The text is escaped because its square
        // brackets would otherwise form a character class.
        for (int i = 0; i < 2; ++i)
            QTest::ignoreMessage(
                QtDebugMsg, QRegularExpression(QRegularExpression::escape(logged)));
        if (kind == QLatin1String("list entry")) {
            // One bad item has its id before the name and one after it, since the entry must be
            // dropped whichever is read first. The good items around them show that reading goes
            // on after a bad one.
            env.service.onRequest("UpdateListen",
                ServiceAnswer::xml(kDecl +
                    "<UpdateListenResp><Genre><timestamp>g3</timestamp><item><id>2</id>"
                    "<name>Rock</name></item><item><id>" +
                    id +
                    "</id><name>Eins</name></item>"
                    "<item><name>Zwei</name><id>" +
                    id +
                    "</id></item><item><id>3</id>"
                    "<name>Jazz</name></item></Genre></UpdateListenResp>"));
            QVERIFY(run([](cInternet *r) { r->UpdateListen(); }).ok);
            QCOMPARE(env.rows("select id,name from define_genre order by id"),
                QStringList({"1|old", "2|Rock", "3|Jazz"}));
            QCOMPARE(env.setting("DB_Genre_Time"), QStringLiteral("g3"));
        } else if (kind == QLatin1String("chart place")) {
            QByteArray answer = chart(101);
            const QByteArray bad = "<id t=\"5000\">" + id + "</id>";
            // Both bad places go ahead of the first good one. The 101 good ones alone are enough
            // to pass the limit of a hundred, so the chart must be written with exactly the ids 1
            // to 101.
            answer.insert(answer.indexOf("<id "), bad + bad);
            env.service.onRequest("UpdateTopsender", ServiceAnswer::xml(answer));
            QVERIFY(run([](cInternet *r) { r->UpdateTopsender(); }).ok);
            QCOMPARE(env.rows("select count(*), min(id), max(id) from rdb_topsender"),
                QStringList("101|1|101"));
            QCOMPARE(env.setting("DB_Topsender_Time"), QStringLiteral("c2"));
        } else {
            // Clears the stamp so that the ratings are due. The bad ratings stand on either side
            // of the good one: if 4294967297 were taken for 1, the last would turn 9|3 into 8|8.
            env.setSetting("SenderRating_Time", QString());
            env.service.onRequest("UpdateSenderRating",
                ServiceAnswer::xml(kDecl + "<UpdateSenderRatingResp><rating id=\"" + id +
                    "\" sum=\"7\" ct=\"7\"/>"
                    "<rating id=\"1\" sum=\"9\" ct=\"3\"/><rating id=\"" +
                    id +
                    "\" sum=\"8\" ct=\"8\"/><Timestamp>20240102120001</Timestamp>"
                    "</UpdateSenderRatingResp>"));
            QVERIFY(run([](cInternet *r) { r->UpdateSenderrating(); }).ok);
        }
        // Checked for all three kinds: row 0 must never change, and row 1 changes only when
        // ratings were sent.
        QCOMPARE(env.rows("select id,ratingsum,ratingcount from rdb_channels order by id"),
            QStringList({"0|1|1", kind == QLatin1String("rating") ? "1|9|3" : "1|1|1"}));
    }

    // --- every fault mode -------------------------------------------------------------------

    void faultsWriteNothing_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<ServiceAnswer>("answer");
        // The root is the name under which the service receives the request, and the document is a
        // complete answer that the fault rows then damage or replace.
        struct Exchange {
            const char *name;
            Start start;
            const char *root;
            QByteArray document;
        };
        // Each document holds data that differs from the seeded state, so anything written by
        // mistake shows up in the snapshot. The chart has 150 places, well over the limit of a
        // hundred, so its size cannot be the reason why it is not stored.
        const QList<Exchange> exchanges {
            {"lists", [](cInternet *r) { r->UpdateListen(); }, "UpdateListen", kAllLists},
            {"podcast genres", [](cInternet *r) { r->UpdatePodListen(); }, "UpdatePodListen",
                kDecl + "<r><Genre><timestamp>t</timestamp><item><id>4</id></item></Genre></r>"},
            {"chart", [](cInternet *r) { r->UpdateTopsender(); }, "UpdateTopsender", chart(150)},
            {"station ratings", [](cInternet *r) { r->UpdateSenderrating(); }, "UpdateSenderRating",
                kDecl +
                    "<UpdateSenderRatingResp><rating id=\"1\" sum=\"9\" ct=\"9\"/><Timestamp>t"
                    "</Timestamp></UpdateSenderRatingResp>"},
            {"podcast ratings", [](cInternet *r) { r->UpdatePodcastrating(); }, "UpdatePodRating",
                kDecl +
                    "<UpdatePodcastRatingResp><rating id=\"1\" sum=\"9\" ct=\"9\"/><Timestamp>t"
                    "</Timestamp></UpdatePodcastRatingResp>"},
            {"version", [](cInternet *r) { r->SendVersion(); }, "VersionCheck",
                kDecl +
                    "<VersionCheckResp><player version=\"9\" status=\"1\"/><general PId=\"x\" "
                    "ServerTime=\"20240101000000\"/></VersionCheckResp>"},
        };
        // Six exchanges times nine faults give 54 rows. A new fault added through the lambda is
        // tried on every exchange.
        for (const Exchange &e : exchanges) {
            const auto add = [&](const char *fault, const ServiceAnswer &answer) {
                QTest::addRow("%s, %s", e.name, fault)
                    << e.start << QString::fromLatin1(e.root) << e.document << answer;
            };
            add("empty", ServiceAnswer::emptyBody());
            add("garbage", ServiceAnswer::garbage());
            // Twelve bytes before the end, all entries are already complete and only closing tags
            // are damaged. This catches a reader that stores entries as they come in, before the
            // document has proved whole.
            add("cut", ServiceAnswer::cutXml(e.document, e.document.size() - 12));
            add("bytes before the declaration", ServiceAnswer::bytesBeforeDeclaration(e.document));
            add("server error", ServiceAnswer::serverError());
            add("closed mid-answer", ServiceAnswer::closedMidAnswer(e.document, true));
            // Without a length, a closed connection looks like the normal end of an HTTP answer,
            // so the break can only be noticed in the XML itself.
            add("closed mid-answer without length",
                ServiceAnswer::closedMidAnswer(e.document, false));
            add("no answer", ServiceAnswer::noAnswer());
            // Well-formed and complete, so only the check of the root element's name can reject
            // it.
            add("another root", ServiceAnswer::xml(underAnotherRoot(e.document)));
        }
    }
    void faultsWriteNothing()
    {
        QFETCH(Start, start);
        QFETCH(QString, root);
        QFETCH(ServiceAnswer, answer);
        // Makes the station ratings due; a request that is not due would send nothing and report
        // success. It has to come before the snapshot, which includes this setting.
        env.setSetting("SenderRating_Time", QString());
        // Keeps the rows in which the service never answers short, as they end only through this
        // timeout.
        cInternet::setTransferTimeout(400);
        const QStringList before = everythingStored();
        env.service.onRequest(root, answer);
        const ExchangeOutcome out = run(start);
        QCOMPARE(out.completions, 1);
        QVERIFY(!out.ok);
        // Exactly one request was received, so a failed exchange is not repeated by itself.
        QCOMPARE(env.service.requests(root).size(), 1);
        QCOMPARE(everythingStored(), before);
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header. Its name has to follow the name of the source file.
VELMORA_TEST_MAIN(CatalogueListsTest)
#include "tst_cataloguelists.moc"
