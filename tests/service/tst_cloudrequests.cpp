/*
 * Runs the cloud calls of cInternet against a scripted test service and checks both directions:
 * the exact document sent, and what an answer does to the database, the request object and the
 * recorded notices. A test scripts an answer for a root element with env.service.onRequest, makes
 * the call, mostly through runExchange, and then reads tables, figures and notices. Test functions
 * with a _data partner run once for each row, and init() runs before each of those rows. It
 * restores the account, empties the tables, clears the throttle stamps and sets the figures to
 * 1000, 1 and 2, so that "unchanged" is a result that can be checked.
 */
#include "HostSlots.h"
#include "RecordedCloudNotices.h"
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "recording/cSendung.h"
#include "service/ServiceClock.h"
#include "service/cInternet.h"
#include "shell/CatalogueTranslator.h"

#include <QSignalSpy>

using namespace velmora::test;

namespace
{

// A QByteArray and not a plain literal, because the expected documents start with kDecl + "..."
// and two character literals cannot be added.
const QByteArray kDecl = "<?xml version=\"1.0\"?>";
// Markup characters in the name, a placeholder and a non-ASCII letter in the password.
const QString kUser = QStringLiteral("a&b<c");
const QString kPassword = QStringLiteral("%1\u00fc");
const QByteArray kAccount = "<user>a&amp;b&lt;c</user><pw>%1\xc3\xbc</pw>";

// The answer's own status follows the recordings, which carry status elements too. For rec(1, 3)
// the first status in the text is 3 while the answer's own is 0, so a reader that takes the first
// match gets the wrong one. An empty status argument leaves the element out.
QByteArray listAnswer(const QByteArray &recordings, const QByteArray &status = "<status>0</status>",
    const QByteArray &figures = "<quota>36000</quota><used>100</used><planned>200</planned>")
{
    return kDecl + "<getRecordingsListResp>" + figures + recordings + status +
        "</getRecordingsListResp>";
}

// The code is the service's number, not the one kept in pdb_cloud_recordings: listAnswers()
// expects code 3 to be stored as 7 and code 2 as 6.
QByteArray rec(int id, int code)
{
    return "<recording><id>" + QByteArray::number(id) + "</id><status>" + QByteArray::number(code) +
        "</status><title>R" + QByteArray::number(id) + "</title></recording>";
}

// Day 0 is Monday. All seven elements are written in week order, so days({0, 4}) has 1 for monday
// and friday and 0 for the other five. Numbers outside 0 to 6 have no effect.
QByteArray days(const QList<int> &ones)
{
    // Fixed English literals, so the expected text stays the same while a translation catalogue is
    // installed.
    static const char *const names[] = {
        "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    QByteArray out;
    for (int d = 0; d < 7; ++d)
        out += QByteArray("<") + names[d] + ">" + (ones.contains(d) ? "1" : "0") + "</" + names[d] +
            ">";
    return out;
}

} // namespace

// One object serves the whole run, so the service, the database and the notices carry over from
// row to row unless init() resets them.
class CloudRequestsTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;
    // CloudNotices gets a pointer to this member in initTestCase(), so it has to live as long as
    // calls can be reported.
    RecordedCloudNotices notices;

    // Returns quota, used and planned in that order, the order in which the expected lists are
    // written.
    QStringList figures()
    {
        QString q, u, p;
        Database::instance()->GetCloudStatus(q, u, p);
        return {q, u, p};
    }

    // Both lists hold one recording each, and recording 1 has a local copy.
    void seedMirror()
    {
        // Recording 1 belongs to the finished list and recording 2 to the planned one. An empty
        // answer for one list must therefore remove one of them and leave the other.
        env.exec("insert into pdb_cloud_recordings (id, status, sendung_name) values (1, 6, 'F'), "
                 "(2, 4, 'P')");
        env.exec("insert into pdb_sendungen (id, sendung_name, status) values (500, 'copy', 2)");
        env.exec("insert into rel_sendungen_dateien (sendungen_id, dateiname, index_nr) values "
                 "(500, 'c.mp3', 0)");
        // Links cloud recording 1 to local recording 500. There is no column list, so the values
        // depend on the column order of the table.
        env.exec("insert into rel_cloud_lokale_sendung values (1, 500)");
    }
    void expectMirrorUnchanged()
    {
        // A failing QCOMPARE returns from this helper only, not from the test that called it.
        // Callers use it as their last step, so nothing runs on after a failure.
        QCOMPARE(env.rows("select id, status from pdb_cloud_recordings order by id"),
            QStringList({"1|6", "2|4"}));
        QCOMPARE(env.rows("select id from pdb_sendungen"), QStringList("500"));
        QCOMPARE(env.rows("select count(*) from rel_sendungen_dateien"), QStringList("1"));
        QCOMPARE(env.rows("select * from rel_cloud_lokale_sendung"), QStringList("1|500"));
    }

private Q_SLOTS:
    void initTestCase() { CloudNotices::install(&notices); }
    void cleanupTestCase() { resetHostSlots(); }

    void init()
    {
        // Tests compare request counts such as 1 or 2, which hold only if no request of an earlier
        // row is still on record.
        env.freshService();
        notices.calls.clear();
        // Withdraws a time set by throttle(). That test does so itself at its end, but a failed
        // check returns early and skips that line.
        ServiceClock::setNow(QDateTime());
        // seedMirror() inserts the fixed ids 1, 2 and 500, and the tests compare whole tables, so
        // rows left by an earlier test would spoil both.
        for (const char *table : {"pdb_cloud_recordings", "pdb_cloud_recording_settings",
                 "pdb_cloud_periodical_recording", "pdb_cloud_group_recording",
                 "rel_cloud_sendungen_dateien", "rel_cloud_lokale_sendung", "pdb_sendungen",
                 "rel_sendungen_dateien"})
            env.exec(QStringLiteral("delete from ") + QLatin1String(table));
        env.setSetting("PlayerId", QStringLiteral("pid-1"));
        env.setSetting("CFG_Internet_cloud_user", kUser);
        env.setSetting(Database::CloudPasswordKey, kPassword);
        Database *db = Database::instance();
        // With null stamps the first list request of a row is not held back, not even an automatic
        // one as in listAnswers().
        db->lastCloudScheduledUpdate = QDateTime();
        db->lastCloudReadyUpdate = QDateTime();
        // No scripted answer leads to this set of three values, so finding it again proves that
        // nothing was stored.
        db->SetCloudStatus(QStringLiteral("1000"), QStringLiteral("1"), QStringLiteral("2"));
    }

    void passwordNeverInTheSettingsTable()
    {
        // init() has already stored the password through the normal settings call, so only the
        // place where it ended up is checked here.
        QCOMPARE(env.rows("select count(*) from sys_val where key = 'CFG_Internet_cloud_pw'"),
            QStringList("0"));
        // Without reading it back, a password that was simply lost would pass the check above.
        QCOMPARE(env.setting(Database::CloudPasswordKey), kPassword);
    }

    // The documents are compared byte for byte, so element order and empty elements count. The
    // number in "which" selects the call in documents(); 210 and 240 to 242 are further forms of
    // 21 and 24.
    void documents_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("document");
        const QByteArray end = "<OS>MAC</OS>";
        // The two list requests differ only in the filter: 1 asks for planned recordings, 2 for
        // finished ones.
        QTest::newRow("18 planned list")
            << "getRecordingsList" << 18
            << kDecl + "<getRecordingsList><PId>pid-1</PId><Page>1</Page>" + kAccount +
                "<filter>1</filter>" + end + "</getRecordingsList>";
        QTest::newRow("19 finished list")
            << "getRecordingsList" << 19
            << kDecl + "<getRecordingsList><PId>pid-1</PId><Page>1</Page>" + kAccount +
                "<filter>2</filter>" + end + "</getRecordingsList>";
        // Here the account comes before the player id, the reverse of the other documents.
        QTest::newRow("20 status")
            << "getCloudSpace" << 20
            << kDecl + "<getCloudSpace>" + kAccount + "<PId>pid-1</PId>" + end + "</getCloudSpace>";
        // Station id and start time are joined by # into one broadcast id.
        QTest::newRow("21 guide order") << "recordBroadcast" << 21
                                        << kDecl + "<recordBroadcast><PId>pid-1</PId>" + kAccount +
                "<broadcastId>1234#20300501200000</broadcastId>" + end + "</recordBroadcast>";
        // Without a station id the order describes itself by address, times and title. The & in
        // address and title is escaped, while %1 and %2 must come through untouched.
        QTest::newRow("21 free order") << "recordBroadcast" << 210
                                       << kDecl + "<recordBroadcast><PId>pid-1</PId>" + kAccount +
                "<channelId>0</channelId><url>http://s/a?x=1&amp;y=%2</url>"
                "<startTime>20300501200000</startTime><endTime>20300501210000</endTime>"
                "<title>T&amp;U %1</title><genreId>0</genreId>" +
                end + "</recordBroadcast>";
        QTest::newRow("22 detail") << "getRecordingDetail" << 22
                                   << kDecl + "<getRecordingDetail><PId>pid-1</PId>" + kAccount +
                "<id>77</id>" + end + "</getRecordingDetail>";
        QTest::newRow("23 removal") << "removeRecording" << 23
                                    << kDecl + "<removeRecording><PId>pid-1</PId>" + kAccount +
                "<id>77</id>" + end + "</removeRecording>";
        // The start time and the periodic element are sent even when empty. With an empty periodic
        // value no scheduleInformation follows.
        QTest::newRow("24 stop now") << "changeRecording" << 24
                                     << kDecl + "<changeRecording><PId>pid-1</PId>" + kAccount +
                "<id>77</id><startTime></startTime><endTime>NOW</endTime><periodic></periodic>" +
                end + "</changeRecording>";
        // Shared start of the three series rows. The schedule comes after the OS element, so this
        // text already contains it and stops inside scheduleInformation.
        const QByteArray head = kDecl + "<changeRecording><PId>pid-1</PId>" + kAccount +
            "<id>77</id><startTime></startTime><endTime></endTime><periodic>series</periodic>" +
            end + "<scheduleInformation>";
        // A weekly series has no weeks element, although the call passes 31 as its week mask.
        QTest::newRow("24 weekly") << "changeRecording" << 240
                                   << head + "<repetitionType>weekly</repetitionType><days>" +
                days({0, 4}) + "</days></scheduleInformation></changeRecording>";
        QTest::newRow("24 monthly")
            << "changeRecording" << 241
            << head + "<repetitionType>monthly</repetitionType><days>" + days({0, 4}) +
                "</days><weeks><week1>1</week1><week2>0</week2><week3>1</week3><week4>0</week4>"
                "<week5>1</week5></weeks></scheduleInformation></changeRecording>";
        // With no valid day and an empty mask, all twelve flags are still sent as 0 and none is
        // left out.
        QTest::newRow("24 monthly no weeks")
            << "changeRecording" << 242
            << head + "<repetitionType>monthly</repetitionType><days>" + days({}) +
                "</days><weeks><week1>0</week1><week2>0</week2><week3>0</week3><week4>0</week4>"
                "<week5>0</week5></weeks></scheduleInformation></changeRecording>";
    }
    void documents()
    {
        QFETCH(QString, root);
        QFETCH(int, which);
        QFETCH(QByteArray, document);
        // Only the outgoing document matters here, so the answer has no content.
        env.service.onRequest(root, ServiceAnswer::emptyBody());
        runExchange([which](cInternet *r) {
            switch (which) {
            case 18:
                r->UpdateScheduledCloudRecordings(false);
                break;
            case 19:
                r->UpdateCloudRecordings(false);
                break;
            case 20:
                r->UpdateCloudStatus();
                break;
            case 21:
                // With a station id given, just the id and the start time may reach the document.
                // The values x, y, 5, z and 6 are fillers that would show up in the comparison if
                // they were sent.
                r->SendCloudRecordingCommandSendung(QStringLiteral("1234"),
                    QStringLiteral("20300501200000"), QStringLiteral("x"), QStringLiteral("y"), 5,
                    QStringLiteral("z"), 6);
                break;
            case 210:
                // The empty station id selects the free form, which does send the end time, title
                // and address.
                r->SendCloudRecordingCommandSendung(QString(), QStringLiteral("20300501200000"),
                    QStringLiteral("20300501210000"), QStringLiteral("T&U %1"), 0,
                    QStringLiteral("http://s/a?x=1&y=%2"), 0);
                break;
            case 22:
                r->GetCloudRecordingDetails(QStringLiteral("77"));
                break;
            case 23:
                r->RemoveCloudRecording(QStringLiteral("77"));
                break;
            case 24:
                r->changeRecording(
                    QStringLiteral("77"), QString(), QStringLiteral("NOW"), QString());
                break;
            case 240:
                // Days 7 and -1 are out of range and dropped, and the repeated 4 counts once,
                // which leaves Monday and Friday.
                r->changeRecording(QStringLiteral("77"), QString(), QString(),
                    QStringLiteral("series"), QStringLiteral("weekly"), {0, 4, 7, -1, 4}, 31);
                break;
            case 241:
                // The mask is 1 + 4 + 16 + 32 = 53. Bits 0, 2 and 4 set week1, week3 and week5;
                // bit 5 would be a sixth week and is ignored. The days arrive as 4, 0 but are sent
                // in week order.
                r->changeRecording(QStringLiteral("77"), QString(), QString(),
                    QStringLiteral("series"), QStringLiteral("monthly"), {4, 0}, 5 | 16 | 32);
                break;
            case 242:
                r->changeRecording(QStringLiteral("77"), QString(), QString(),
                    QStringLiteral("series"), QStringLiteral("monthly"), {7, -1}, 0);
                break;
            }
        });
        const QList<ServiceRequest> seen = env.service.requests(root);
        // Checked before seen[0] is read: QCOMPARE returns on failure, so an empty list is never
        // indexed.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].document, document);
    }

    // The weekday elements belong to the protocol and must not follow the language of the
    // interface.
    void weekdaysStayEnglishUnderTheGermanCatalogue()
    {
        // The test's own data folder has no catalogue; the build's has.
        const QString path =
            QStringLiteral(VELMORA_BUILD_DATA_DIR) + QStringLiteral("/i18n/vlplayer_de.qm");
        CatalogueTranslator *german = CatalogueTranslator::installCatalogue(path);
        // A null result means the catalogue was not installed. Without this check the test would
        // pass with no translation active and prove nothing.
        QVERIFY2(german, qPrintable(path));
        env.service.onRequest("changeRecording", ServiceAnswer::emptyBody());
        runExchange([](cInternet *r) {
            r->changeRecording(QStringLiteral("1"), QString(), QString(), QStringLiteral("series"),
                QStringLiteral("weekly"), {6}, 0);
        });
        // Removed and deleted before the final check, because a failing QVERIFY returns at once
        // and would leave German texts active for the tests that follow.
        QCoreApplication::removeTranslator(german);
        delete german;
        // value(0) yields an empty request if none was recorded, so the test fails here instead of
        // reading past the end of the list.
        QVERIFY(env.service.requests("changeRecording").value(0).document.contains(days({6})));
    }

    // Automatic updates are held back for 120 seconds. User requests wait 5 seconds for the
    // finished list and 10 for the planned one. The limit itself counts as elapsed: 119 seconds is
    // refused and 120 is sent.
    void throttle_data()
    {
        QTest::addColumn<bool>("planned");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("second");
        QTest::addColumn<bool>("sent");
        const QDateTime t0(QDate(2030, 5, 1), QTime(12, 0, 0));
        QTest::newRow("finished auto 119 s") << false << true << t0 << t0.addSecs(119) << false;
        QTest::newRow("finished auto 120 s") << false << true << t0 << t0.addSecs(120) << true;
        QTest::newRow("planned auto 119 s") << true << true << t0 << t0.addSecs(119) << false;
        QTest::newRow("finished user 4 s") << false << false << t0 << t0.addSecs(4) << false;
        QTest::newRow("finished user 5 s") << false << false << t0 << t0.addSecs(5) << true;
        QTest::newRow("planned user 9 s") << true << false << t0 << t0.addSecs(9) << false;
        QTest::newRow("planned user 10 s") << true << false << t0 << t0.addSecs(10) << true;
        // From 23:59:30 to 00:00:40 is 70 seconds, and with 60 more it is 130. A comparison by
        // time of day alone would see the clock run backwards here.
        const QDateTime late(QDate(2030, 5, 1), QTime(23, 59, 30));
        const QDateTime next(QDate(2030, 5, 2), QTime(0, 0, 40));
        QTest::newRow("across midnight 70 s") << false << true << late << next << false;
        QTest::newRow("across midnight 130 s") << false << true << late << next.addSecs(60) << true;
    }
    void throttle()
    {
        QFETCH(bool, planned);
        QFETCH(bool, automatic);
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, second);
        QFETCH(bool, sent);
        env.service.onRequest("getRecordingsList", ServiceAnswer::xml(listAnswer({})));
        auto ask = [planned, automatic](cInternet *r) {
            if (planned)
                r->UpdateScheduledCloudRecordings(automatic);
            else
                r->UpdateCloudRecordings(automatic);
        };
        ServiceClock::setNow(first);
        // This request has to go through, since it sets the stamp against which the second one is
        // measured.
        QCOMPARE(runExchange(ask).completions, 1);
        ServiceClock::setNow(second);
        // Created by hand because a request that is held back deletes itself without emitting
        // RequestComplete, and the test has to observe exactly that.
        auto *request = new cInternet;
        // Becomes null when the request is destroyed. After ask() the raw pointer may dangle, so
        // only the guard is used from then on.
        QPointer<cInternet> guard(request);
        QSignalSpy completions(request, &cInternet::RequestComplete);
        ask(request);
        if (sent) {
            QVERIFY(QTest::qWaitFor([&] { return completions.count() == 1; }, 10000));
            QCOMPARE(env.service.requests("getRecordingsList").size(), 2);
        } else {
            // Gives the event loop time for the deletion, and for a request that should not have
            // been sent to reach the service.
            QTest::qWait(50);
            QVERIFY(guard.isNull());
            QCOMPARE(completions.count(), 0);
            QCOMPARE(env.service.requests("getRecordingsList").size(), 1);
        }
        // Holds for both outcomes: a request that was sent frees itself too, but perhaps a little
        // after its completion signal.
        QTRY_VERIFY(guard.isNull());
        ServiceClock::setNow(QDateTime());
    }

    // "mirror" is what pdb_cloud_recordings holds afterwards, "stored" the three figures and
    // "shown" the recorded notices. An answer that fails must leave both the table and the figures
    // as they were.
    void listAnswers_data()
    {
        QTest::addColumn<bool>("planned");
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::addColumn<QStringList>("mirror");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("ok"); // what the request reports to its creator
        const QStringList old = {"1000", "1", "2"};
        const QStringList fresh = {"36000", "100", "200"};
        // An empty list is a valid answer: it removes planned recording 2 and leaves finished
        // recording 1. The next row is the opposite case.
        QTest::newRow("empty planned list")
            << true << ServiceAnswer::xml(listAnswer({})) << QStringList({"1|6"}) << fresh
            << QStringList() << true;
        QTest::newRow("empty finished list")
            << false << ServiceAnswer::xml(listAnswer({})) << QStringList({"2|4"}) << fresh
            << QStringList() << true;
        // Recording 1 changes from 6 to 7 and recording 3 is added as 6. Recording 2 is absent
        // from the answer but stays, because it belongs to the other list.
        QTest::newRow("finished list")
            << false << ServiceAnswer::xml(listAnswer(rec(1, 3) + rec(3, 2)))
            << QStringList({"1|7", "2|4", "3|6"}) << fresh << QStringList() << true;
        // The figures are stored together or not at all: a quota of 5 without used and planned
        // leaves 1000, 1 and 2 in place. The request still counts as successful.
        QTest::newRow("figures missing")
            << false
            << ServiceAnswer::xml(listAnswer(rec(1, 2), "<status>0</status>", "<quota>5</quota>"))
            << QStringList({"1|6", "2|4"}) << old << QStringList() << true;
        // Status 2 leads to the login notice and status 5, in the next row, to the general one.
        // The figures that came with the refusal are not stored.
        QTest::newRow("login refused")
            << true << ServiceAnswer::xml(listAnswer({}, "<status>2</status>"))
            << QStringList({"1|6", "2|4"}) << old << QStringList("auth") << false;
        QTest::newRow("other failure")
            << true << ServiceAnswer::xml(listAnswer({}, "<status>5</status>"))
            << QStringList({"1|6", "2|4"}) << old << QStringList("unknown") << false;
        // With no status element the request fails, but no notice is shown.
        QTest::newRow("without status")
            << true << ServiceAnswer::xml(listAnswer({}, {})) << QStringList({"1|6", "2|4"}) << old
            << QStringList() << false;
        // The cut falls just before the second recording, so recording 3 is complete in the text.
        // It still must not be stored, which shows that nothing is applied from a document that
        // ends early.
        const QByteArray whole = listAnswer(rec(3, 2) + rec(4, 2));
        QTest::newRow("cut list") << false
                                  << ServiceAnswer::xml(
                                         whole.left(whole.indexOf("<recording><id>4")))
                                  << QStringList({"1|6", "2|4"}) << old << QStringList() << false;
        QTest::newRow("garbage") << false << ServiceAnswer::garbage() << QStringList({"1|6", "2|4"})
                                 << old << QStringList() << false;
    }
    void listAnswers()
    {
        QFETCH(bool, planned);
        QFETCH(ServiceAnswer, answer);
        QFETCH(QStringList, mirror);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        QFETCH(bool, ok);
        seedMirror();
        env.service.onRequest("getRecordingsList", answer);
        const ExchangeOutcome out = runExchange([planned](cInternet *r) {
            if (planned)
                r->UpdateScheduledCloudRecordings(true);
            else
                r->UpdateCloudRecordings(true);
        });
        QCOMPARE(out.completions, 1);
        // List requests delete themselves after completion, so their creator must not touch the
        // pointer afterwards.
        QVERIFY(out.freedItself);
        QCOMPARE(out.ok, ok);
        QCOMPARE(env.rows("select id, status from pdb_cloud_recordings order by id"), mirror);
        QCOMPARE(figures(), stored);
        // Leaves time for a notice that arrives after completion, so that an unexpected one is
        // caught as well.
        QTest::qWait(200);
        QCOMPARE(notices.calls, shown);
        // The local copy stays whatever the list said.
        QCOMPARE(env.rows("select id from pdb_sendungen"), QStringList("500"));
        QCOMPARE(env.rows("select count(*) from rel_sendungen_dateien"), QStringList("1"));
        QCOMPARE(env.rows("select * from rel_cloud_lokale_sendung"), QStringList("1|500"));
    }

    // Only a complete answer with the right root may change anything. The "cut" row carries the
    // same refusing status as "refused" but lacks the closing tag, so it must not trigger the
    // reset.
    void statusAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("reset");
        QTest::newRow("usable") << kDecl +
                "<getCloudSpaceResp><quota>9</quota><used>1</used>"
                "<planned></planned><status>0</status></getCloudSpaceResp>"
                                << QStringList({"9", "1", ""}) << false;
        // A refusal sets all three figures to -1 and ignores the quota of 9 in the same answer.
        QTest::newRow("refused") << kDecl +
                "<getCloudSpaceResp><quota>9</quota><status>1</status>"
                "</getCloudSpaceResp>"
                                 << QStringList({"-1", "-1", "-1"}) << true;
        QTest::newRow("other root") << kDecl + "<other><status>0</status></other>"
                                    << QStringList({"1000", "1", "2"}) << false;
        QTest::newRow("cut") << kDecl + "<getCloudSpaceResp><quota>9</quota><status>1</status>"
                             << QStringList({"1000", "1", "2"}) << false;
    }
    void statusAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, stored);
        QFETCH(bool, reset);
        seedMirror();
        env.service.onRequest("getCloudSpace", ServiceAnswer::xml(answer));
        QSignalSpy changed(Database::instance(), &Database::cloudStatusChanged);
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateCloudStatus(); });
        QCOMPARE(out.completions, 1);
        QCOMPARE(out.type, 20);
        QCOMPARE(figures(), stored);
        if (reset) {
            // The reset empties the list of cloud recordings, while local recording 500 and its
            // link to recording 1 stay, although recording 1 is gone.
            QCOMPARE(env.rows("select count(*) from pdb_cloud_recordings"), QStringList("0"));
            QCOMPARE(env.rows("select * from rel_cloud_lokale_sendung"), QStringList("1|500"));
            QCOMPARE(env.rows("select id from pdb_sendungen"), QStringList("500"));
        } else {
            expectMirrorUnchanged();
        }
    }

    // An accepted order stores the figures, returns the recording id as its result and clears the
    // stamp of the planned list.
    void orderAnswers_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("stampCleared");
        const QByteArray ok = kDecl +
            "<recordBroadcastResp><quota>36000</quota><used>30000</used>"
            "<planned>7200</planned><status>0</status>"
            "<recordingId>991</recordingId></recordBroadcastResp>";
        QTest::newRow("accepted") << ServiceAnswer::xml(ok) << "991"
                                  << QStringList({"36000", "30000", "7200"}) << true;
        // The status must be exactly "0". With a trailing blank the order is not accepted, but it
        // is not treated as a refusal either: the figures stay and are not set to -1.
        QByteArray blank = ok;
        blank.replace("<status>0</status>", "<status>0 </status>");
        QTest::newRow("zero and blank")
            << ServiceAnswer::xml(blank) << "" << QStringList({"1000", "1", "2"}) << false;
        QByteArray refused = ok;
        refused.replace("<status>0</status>", "<status>1</status>");
        QTest::newRow("refused") << ServiceAnswer::xml(refused) << ""
                                 << QStringList({"-1", "-1", "-1"}) << false;
        // Unlike in statusAnswers_data(), a foreign root counts as a refusal here and sets the
        // figures to -1, even though its status is 0.
        QTest::newRow("other root") << ServiceAnswer::xml(kDecl + "<x><status>0</status></x>") << ""
                                    << QStringList({"-1", "-1", "-1"}) << false;
        // Ten bytes less breaks only the closing root tag. Status 0 and the id 991 are still in
        // the text but must not be used.
        QTest::newRow("cut") << ServiceAnswer::xml(ok.left(ok.size() - 10)) << ""
                             << QStringList({"1000", "1", "2"}) << false;
        QTest::newRow("transport error") << ServiceAnswer::closedMidAnswer(ok, true) << ""
                                         << QStringList({"1000", "1", "2"}) << false;
    }
    void orderAnswers()
    {
        QFETCH(ServiceAnswer, answer);
        QFETCH(QString, result);
        QFETCH(QStringList, stored);
        QFETCH(bool, stampCleared);
        // Must be a real time, or a stamp that was cleared could not be told from one that was
        // never set.
        Database::instance()->lastCloudScheduledUpdate = QDateTime::currentDateTime();
        env.service.onRequest("recordBroadcast", answer);
        QString seen;
        const ExchangeOutcome out = runExchange([&seen](cInternet *r) {
            // Reads resultText inside the signal, when the result has to be ready for whoever
            // placed the order.
            QObject::connect(r, &cInternet::RequestComplete, [&seen, r] { seen = r->resultText; });
            r->SendCloudRecordingCommandSendung(QStringLiteral("5"),
                QStringLiteral("20300501200000"), QString(), QString(), 0, QString(), 0);
        });
        QCOMPARE(out.completions, 1);
        // An order does not delete its request after completion, unlike the list and detail calls.
        QVERIFY(!out.freedItself);
        QCOMPARE(seen, result);
        QCOMPARE(figures(), stored);
        // Once the stamp is null, the next update of the planned list is not held back and can
        // pick up the new recording.
        QCOMPARE(Database::instance()->lastCloudScheduledUpdate.isNull(), stampCleared);
        // The refresh notice may come some time after completion, hence a longer wait than in the
        // other tests.
        QTest::qWait(600);
        QCOMPARE(notices.calls, stampCleared ? QStringList("refresh") : QStringList());
    }

    // The root <r> is arbitrary: for these commands the status decides. The cut row loses the last
    // two characters of </r>, so the document is unfinished and counts as failed in spite of its
    // status 0.
    void commandAnswers_data()
    {
        QTest::addColumn<bool>("removal");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result");
        const QByteArray ok = kDecl + "<r><status>0</status></r>";
        const QByteArray no = kDecl + "<r><status>3</status></r>";
        QTest::newRow("delete ok") << true << ok << "delete ok";
        QTest::newRow("delete failed") << true << no << "delete failed";
        QTest::newRow("delete cut") << true << ok.left(ok.size() - 2) << "delete failed";
        QTest::newRow("change ok") << false << ok << "change ok";
        QTest::newRow("change failed") << false << no << "change failed";
    }
    void commandAnswers()
    {
        QFETCH(bool, removal);
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        Database *db = Database::instance();
        // Both stamps are set, so the checks at the end can tell which one the command cleared.
        db->lastCloudScheduledUpdate = QDateTime::currentDateTime();
        db->lastCloudReadyUpdate = QDateTime::currentDateTime();
        env.service.onRequest(
            removal ? "removeRecording" : "changeRecording", ServiceAnswer::xml(answer));
        QString seen;
        runExchange([&seen, removal](cInternet *r) {
            QObject::connect(r, &cInternet::RequestComplete, [&seen, r] { seen = r->resultText; });
            if (removal)
                r->RemoveCloudRecording(QStringLiteral("4"));
            else
                r->changeRecording(
                    QStringLiteral("4"), QString(), QStringLiteral("NOW"), QString());
        });
        QCOMPARE(seen, result);
        const bool ok = result.endsWith(QLatin1String(" ok"));
        // A successful removal clears only the stamp of the finished list, a successful change
        // only that of the planned one. A failure clears neither.
        QCOMPARE(db->lastCloudReadyUpdate.isNull(), ok && removal);
        QCOMPARE(db->lastCloudScheduledUpdate.isNull(), ok && !removal);
    }

    void refusedDetailShowsTheLoginNoticeOnly()
    {
        seedMirror();
        // The recording's own status 3 comes first in the text, but the answer's status 2 decides.
        // Recording 1 therefore stays at 6 instead of becoming 7.
        env.service.onRequest("getRecordingDetail",
            ServiceAnswer::xml(kDecl +
                "<getRecordingDetailResp><recording><id>1</id><status>3"
                "</status></recording><status>2</status>"
                "</getRecordingDetailResp>"));
        const ExchangeOutcome out =
            runExchange([](cInternet *r) { r->GetCloudRecordingDetails(QStringLiteral("1")); });
        QVERIFY(!out.ok);
        QTest::qWait(200);
        QCOMPARE(notices.calls, QStringList("auth"));
        expectMirrorUnchanged();
    }

    void detailStoresRecordingWithFiles()
    {
        seedMirror();
        // The files arrive in reverse order. Their position becomes index_nr, so u1 is expected at
        // 0 and u2 at 1 whatever their order in the answer.
        env.service.onRequest("getRecordingDetail",
            ServiceAnswer::xml(kDecl +
                "<getRecordingDetailResp><recording><id>1</id><status>3"
                "</status><fileList><file><position>1</position><url>u2"
                "</url></file><file><position>0</position><url>u1</url>"
                "</file></fileList></recording><status>0</status>"
                "</getRecordingDetailResp>"));
        const ExchangeOutcome out =
            runExchange([](cInternet *r) { r->GetCloudRecordingDetails(QStringLiteral("1")); });
        QVERIFY(out.freedItself);
        // Code 3 is stored as 7, as with the lists, and recording 2 is not touched by the details
        // of recording 1.
        QCOMPARE(env.rows("select id, status from pdb_cloud_recordings order by id"),
            QStringList({"1|7", "2|4"}));
        QCOMPARE(env.rows("select dateiname, index_nr from rel_cloud_sendungen_dateien where "
                          "sendungen_id = 1 order by index_nr"),
            QStringList({"u1|0", "u2|1"}));
    }
};

// Q_OBJECT is used inside a .cpp file, so the moc output has to be included below, after the class
// definition.
VELMORA_TEST_MAIN(CloudRequestsTest)
#include "tst_cloudrequests.moc"
