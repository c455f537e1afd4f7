/*
 * Checks what the player reports to its service: the collected usage report, the single messages,
 * the confirmed messages and the threads that send some of them. Usage rows are put into the local
 * database, a report is sent to the scripted service double, and the test compares the posted XML
 * with the rows that remain. Rows may disappear only after a confirming answer, and only those the
 * report carried. ShellFlags::playInfoPending marks a report under way, and the tests follow it
 * together with the lifetime of the request objects, many of which delete themselves.
 */
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "playback/RunInfoUpload.h"
#include "playback/ServiceReports.h"
#include "playback/cChannel.h"
#include "service/ShellFlags.h"
#include "service/cInternet.h"
#include "service/cInternetThread.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>

#include <functional>

using namespace velmora::test;

namespace
{

// Must stay above kConfirmed, which is built from it: constants at namespace scope are initialised
// in their order within the file.
const QByteArray kDecl = "<?xml version=\"1.0\"?>";
// The value 1 in Resp is the confirmation that lets the report's rows be deleted.
const QByteArray kConfirmed = kDecl + "<PlayInfoResp><Resp>1</Resp></PlayInfoResp>";

int occurrences(const QByteArray &text, const QByteArray &what)
{
    return text.count(what);
}

// Adds one listening period of ten minutes. A station from the directory has its id and is
// reported as a Sender; a listener's own station has id 0 and an address, and is reported as
// userdefined. The fixed times and the 250 reappear literally in the expected documents.
void addListen(int streamId, const QString &url = QString())
{
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("insert into listen_time (stream_id,von,bis,url,durationconnect) "
                             "values (?,'20300101100000','20300101101000',?,250)"));
    q.addBindValue(streamId);
    q.addBindValue(url);
    // In a helper a failing QVERIFY marks the test as failed but returns just from the helper, so
    // the calling test runs on.
    QVERIFY(q.exec());
}

void addRecording(int streamId)
{
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("insert into recording_time (stream_id,von,bis) values "
                             "(?,'20300101100000','20300101110000')"));
    q.addBindValue(streamId);
    QVERIFY(q.exec());
}

// One row stands for one play; the report adds up the rows of the same podcast.
void addPodcastPlay(int podcastId)
{
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("insert into podcast_usage (podcast_id) values (?)"));
    q.addBindValue(podcastId);
    QVERIFY(q.exec());
}

} // namespace

class UsageReportsTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

private Q_SLOTS:
    void init()
    {
        env.freshService();
        // Far above the longest scripted delay of 400 ms, so the idle limit does not interfere
        // with the delayed answers.
        cInternet::setTransferTimeout(30000);
        // Several tests leave rows behind on purpose, and the row counts below would be wrong if
        // these were still there.
        for (const char *table : {"listen_time", "recording_time", "podcast_usage"})
            env.exec(QStringLiteral("delete from ") + QLatin1String(table));
        ShellFlags::playInfoPending = false;
        // The senders are reset to null here, and the later tests still reach the service through
        // both classes, so null leaves the service's own senders in effect.
        ServiceReports::install(nullptr);
        RunInfoUpload::install(nullptr);
        // These settings go into the documents, and the tests compare them as literal text.
        // Changing one here means changing the expected XML too.
        env.setSetting("PlayerId", QStringLiteral("pid-1"));
        env.setSetting("PlayerVersion", QStringLiteral("3.1"));
        env.setSetting("SkinId", QStringLiteral("7"));
        env.setSetting("OEM", QStringLiteral("2"));
        env.setSetting("Language", QStringLiteral("1"));
    }

    // --- usage report ---------------------------------------------------------------------------

    void reportCarriesAHundredPerKindAndDeletesWhatItCarried()
    {
        // 150 directory stations exceed the hundred that one report carries, while the three own
        // stations and the two plays fit in.
        for (int i = 1; i <= 150; ++i)
            addListen(i);
        for (int i = 0; i < 3; ++i)
            addListen(0, QStringLiteral("http://own/%1").arg(i));
        addPodcastPlay(7);
        addPodcastPlay(7);
        env.service.onRequest("PlayInfo", ServiceAnswer::xml(kConfirmed));

        const ExchangeOutcome out = runExchange([](cInternet *r) { r->SendRunInfo(); });
        QCOMPARE(out.completions, 1);
        // 13 is the type under which the usage report completes; the messages further down
        // complete with 11 or 14.
        QCOMPARE(out.type, 13);
        QVERIFY(out.freedItself);
        QVERIFY(!ShellFlags::playInfoPending);

        const QList<ServiceRequest> posts = env.service.requests("PlayInfo");
        QCOMPARE(posts.size(), 1);
        const QByteArray doc = posts[0].document;
        // Compares the beginning as one text, which fixes the order of the elements and shows that
        // the oldest row, stream 1, goes first.
        QVERIFY(doc.startsWith(kDecl +
            "<PlayInfo><PId>pid-1</PId><PlayerVersion>3.1"
            "</PlayerVersion><skinId>7</skinId><oem>2</oem>"
            "<language>1</language><Sender><streamId>1</streamId>"
            "<von>20300101100000</von><bis>20300101101000</bis>"
            "<durationConnect>250</durationConnect></Sender>"));
        QVERIFY(doc.endsWith("<OS>MAC</OS></PlayInfo>"));
        // The hundred is counted per kind: the three own stations are sent in addition, although
        // they come from the same table as the Sender rows.
        QCOMPARE(occurrences(doc, "<Sender>"), 100);
        QCOMPARE(occurrences(doc, "<userdefined>"), 3);
        QCOMPARE(occurrences(doc, "<recordings>"), 0);
        QCOMPARE(occurrences(doc, "<podcasts>"), 1);
        QVERIFY(doc.contains("<podcasts><id>7</id><count>2</count></podcasts>"));

        // Of 153 rows 103 were sent and deleted, which leaves 50, beginning with stream 101. The
        // helper joins the columns of a row with a bar.
        QCOMPARE(
            env.rows("select count(*), min(stream_id) from listen_time"), QStringList("50|101"));
        QCOMPARE(env.rows("select count(*) from podcast_usage"), QStringList("0"));
    }

    // With nothing to report the request still completes once with its type and frees itself, so a
    // caller waiting for the signal is not left hanging. Just the post is left out.
    void emptyTablesPostNothing()
    {
        auto *request = new cInternet;
        QSignalSpy done(request, &cInternet::RequestComplete);
        // Turns null when the request deletes itself, which makes the deletion visible without
        // touching a dead object.
        QPointer<cInternet> guard(request);
        request->SendRunInfo();
        QVERIFY(done.wait(5000));
        QCOMPARE(done.size(), 1);
        QCOMPARE(done[0][0].toInt(), 13);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 3000);
        QCOMPARE(env.service.requestCount(), 0);
        QVERIFY(!ShellFlags::playInfoPending);
    }

    void rowsWrittenInFlightSurvive()
    {
        addListen(1);
        addRecording(2);
        // The delay keeps the report under way while the callback adds its rows. Stream 33 and the
        // others were not in the document, so a confirmation must not delete them; emptying whole
        // tables would lose them.
        env.service.onRequest("PlayInfo", ServiceAnswer::xml(kConfirmed).delayed(400));
        const ExchangeOutcome out = runExchange([](cInternet *r) {
            r->SendRunInfo();
            // The flag is already set when SendRunInfo() returns, with no event loop in between.
            QVERIFY(ShellFlags::playInfoPending);
            // A listening period ends while the report is on its way.
            addListen(33);
            addRecording(44);
            addPodcastPlay(55);
        });
        QCOMPARE(out.completions, 1);
        QCOMPARE(env.rows("select stream_id from listen_time"), QStringList("33"));
        QCOMPARE(env.rows("select stream_id from recording_time"), QStringList("44"));
        QCOMPARE(env.rows("select podcast_id from podcast_usage"), QStringList("55"));
    }

    void unconfirmedReportDeletesNothing_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::newRow("not confirmed")
            << ServiceAnswer::xml(kDecl + "<PlayInfoResp><Resp>0</Resp></PlayInfoResp>");
        QTest::newRow("empty body") << ServiceAnswer::emptyBody();
        QTest::newRow("garbage") << ServiceAnswer::garbage();
        QTest::newRow("HTTP 500") << ServiceAnswer::serverError();
        // The body is the confirming one, but the connection breaks. A confirmation counts only if
        // its answer arrived properly.
        QTest::newRow("connection closed") << ServiceAnswer::closedMidAnswer(kConfirmed, true);
    }
    // Whatever the answer, the request completes once, frees itself and clears the flag, so that a
    // later report can go out. The rows stay for that report, and there is no immediate second
    // post.
    void unconfirmedReportDeletesNothing()
    {
        QFETCH(ServiceAnswer, answer);
        addListen(1);
        addListen(0, QStringLiteral("http://own/"));
        addRecording(2);
        addPodcastPlay(3);
        env.service.onRequest("PlayInfo", answer);
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->SendRunInfo(); });
        QCOMPARE(out.completions, 1);
        QVERIFY(out.freedItself);
        QVERIFY(!ShellFlags::playInfoPending);
        QCOMPARE(env.service.requests("PlayInfo").size(), 1);
        QCOMPARE(env.rows("select count(*) from listen_time"), QStringList("2"));
        QCOMPARE(env.rows("select count(*) from recording_time"), QStringList("1"));
        QCOMPARE(env.rows("select count(*) from podcast_usage"), QStringList("1"));
    }

    // A sync run's report and a channel player's at the same moment: one post.
    void oneReportInFlightAtATime()
    {
        // One report could carry all three rows, so an empty table at the end fits with the single
        // post.
        addListen(1);
        addListen(2);
        addListen(3);
        env.service.onRequest("PlayInfo", ServiceAnswer::xml(kConfirmed).delayed(300));
        auto *first = new cInternet;
        auto *second = new cInternet;
        QSignalSpy firstDone(first, &cInternet::RequestComplete);
        QSignalSpy secondDone(second, &cInternet::RequestComplete);
        first->SendRunInfo();
        second->SendRunInfo();
        QVERIFY(RunInfoUpload::uploadInFlight());
        RunInfoUpload::sendFromGuiThread(); // the channel player's path
        // The second completes at once without posting, and leaves the first one's flag alone.
        QVERIFY(secondDone.wait(2000));
        // The second request has ended by now but did not set the flag, so it must not clear it
        // either. If it did, another report could start and send the same rows twice.
        QVERIFY(ShellFlags::playInfoPending);
        QVERIFY(firstDone.wait(5000));
        // Gives a wrongly started further post the time to reach the double before the posts are
        // counted.
        QTest::qWait(100);
        QVERIFY(!ShellFlags::playInfoPending);
        QCOMPARE(env.service.requests("PlayInfo").size(), 1);
        QCOMPARE(env.rows("select count(*) from listen_time"), QStringList("0"));
    }

    // The channel player's path with nothing in flight sends through the service's sender.
    void channelPlayerPathReachesTheService()
    {
        addListen(9);
        env.service.onRequest("PlayInfo", ServiceAnswer::xml(kConfirmed));
        RunInfoUpload::sendFromGuiThread();
        QVERIFY(env.service.waitForRequests(1));
        // This path hands out no request object to wait for, so the test polls for the effects
        // instead: first the deleted rows, then the cleared flag.
        QTRY_COMPARE_WITH_TIMEOUT(
            env.rows("select count(*) from listen_time"), QStringList("0"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!ShellFlags::playInfoPending, 3000);
    }

    void ownStationAddressArrivesIntact()
    {
        // The address holds an ampersand, which must become &amp; in XML, and "%2", which
        // QString::arg() would take for a placeholder. Filling a template carelessly would replace
        // it with another value.
        addListen(0, QStringLiteral("http://x/?a=1&b=%2"));
        env.service.onRequest("PlayInfo", ServiceAnswer::xml(kConfirmed));
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->SendRunInfo(); });
        QCOMPARE(out.completions, 1);
        const QList<ServiceRequest> posts = env.service.requests("PlayInfo");
        QCOMPARE(posts.size(), 1);
        QVERIFY(posts[0].document.contains(
            "<userdefined><streamUrl>http://x/?a=1&amp;b=%2</streamUrl><von>20300101100000</von>"
            "<bis>20300101101000</bis><durationConnect>250</durationConnect></userdefined>"));
        QCOMPARE(posts[0].root, QStringLiteral("PlayInfo")); // well-formed enough to be read
        QCOMPARE(env.rows("select count(*) from listen_time"), QStringList("0"));
    }

    // --- single and confirmed messages ----------------------------------------------------------

    void messageDocuments_data()
    {
        using Send = std::function<void(cInternet *)>;
        QTest::addColumn<Send>("send");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<int>("type");
        QTest::newRow("station played")
            << Send([](cInternet *r) { r->SendRecentStation(12); }) << "SendRecentStation"
            << QByteArray("<PId>pid-1</PId><chId>12</chId>") << 11;
        QTest::newRow("recording entry")
            << Send([](cInternet *r) { r->SendRecordingEntry(4711, 815); }) << "SendRecordingEntry"
            << QByteArray("<PId>pid-1</PId><seId>4711</seId><voId>815</voId>") << 11;
        QTest::newRow("favourite added")
            << Send([](cInternet *r) { r->SendFavoriteEntry(5, true); }) << "SendFavoriteEntry"
            << QByteArray("<PId>pid-1</PId><chId>5</chId><add>1</add>") << 11;
        QTest::newRow("favourite removed")
            << Send([](cInternet *r) { r->SendFavoriteEntry(5, false); }) << "SendFavoriteEntry"
            << QByteArray("<PId>pid-1</PId><chId>5</chId><add>0</add>") << 11;
        QTest::newRow("station vote")
            << Send([](cInternet *r) { r->SendBewertung(6, 4); }) << "SendSenderRating"
            << QByteArray("<PId>pid-1</PId><chId>6</chId><rating>4</rating>") << 11;
        QTest::newRow("podcast vote")
            << Send([](cInternet *r) { r->SendBewertungPodcasts(8, 2); }) << "SendPodcastRating"
            << QByteArray("<PId>pid-1</PId><podId>8</podId><rating>2</rating>") << 11;
        QTest::newRow("newsletter")
            << Send([](cInternet *r) { r->SendNewsletterAbo(QStringLiteral("a&b@x.de")); })
            << "NewsletterAbo" << QByteArray("<email>a&amp;b@x.de</email>") << 14;
        // The document orders the fields differently from the call: the date text is the fifth
        // argument but ends up last, in zusatzinfo, and the message comes before skin_key. The
        // text also checks the UTF-8 form of the umlaut (C3 B6), the escaped angle brackets and a
        // "%1" that must stay.
        QTest::newRow("recommendation") << Send([](cInternet *r) {
            r->SendRecommend(QStringLiteral("me@x.de"), QStringLiteral("you@y.de"), 4, 99,
                QStringLiteral("2030-05-01T20:00:00"), QStringLiteral("H\u00f6r mal <rein> %1"));
        }) << "Recommend"
                                        << QByteArray(
                                               "<senderAdr>me@x.de</senderAdr><receiverAdr>"
                                               "you@y.de</receiverAdr><typ>4</typ><id>99</id>"
                                               "<nachricht>H\xc3\xb6r mal &lt;rein&gt; %1"
                                               "</nachricht><skin_key>7</skin_key><oem>2"
                                               "</oem><language>1</language><zusatzinfo>"
                                               "2030-05-01T20:00:00</zusatzinfo>")
                                        << 14;
    }
    void messageDocuments()
    {
        using Send = std::function<void(cInternet *)>;
        QFETCH(Send, send);
        QFETCH(QString, root);
        QFETCH(QByteArray, fields);
        QFETCH(int, type);
        env.service.onRequest(root, ServiceAnswer::xml(kDecl + "<R><Resp>1</Resp></R>"));
        const ExchangeOutcome out = runExchange(send);
        QCOMPARE(out.completions, 1);
        QCOMPARE(out.type, type);
        const QList<ServiceRequest> posts = env.service.requests(root);
        QCOMPARE(posts.size(), 1);
        // The whole document is compared, so an extra, missing or moved element fails. For the
        // newsletter it is the declaration, the root NewsletterAbo, the email field, the OS
        // element and the closing tag.
        QCOMPARE(posts[0].document,
            kDecl + "<" + root.toUtf8() + ">" + fields + "<OS>MAC</OS></" + root.toUtf8() + ">");
        // Single messages free themselves a second later; confirmed ones are their creator's.
        QVERIFY(!out.freedItself);
    }

    void singleMessageFreesItselfASecondAfterItsEnd_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::newRow("answered") << ServiceAnswer::xml(kDecl + "<R/>");
        QTest::newRow("HTTP 500") << ServiceAnswer::serverError();
    }
    void singleMessageFreesItselfASecondAfterItsEnd()
    {
        QFETCH(ServiceAnswer, answer);
        env.service.onRequest("SendFavoriteEntry", answer);
        auto *request = new cInternet;
        QPointer<cInternet> guard(request);
        QSignalSpy done(request, &cInternet::RequestComplete);
        request->SendFavoriteEntry(3, true);
        QVERIFY(done.wait(5000));
        // Half a second lies well within the second for which the finished object stays, so a slot
        // that reads its results late still finds it. The poll below then allows three more
        // seconds for the deletion.
        QTest::qWait(500);
        QVERIFY(guard); // still there for a late look at it
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 3000);
    }

    // A confirmed message succeeds only with Resp 1. A well-formed answer without Resp, and an
    // empty or unreadable one, count as refused, so the user is not told of a success the service
    // did not state.
    void confirmedMessageOutcome_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::addColumn<bool>("ok");
        QTest::newRow("confirmed")
            << ServiceAnswer::xml(kDecl + "<RecommendResp><Resp>1</Resp></RecommendResp>") << true;
        QTest::newRow("refused") << ServiceAnswer::xml(
                                        kDecl + "<RecommendResp><Resp>0</Resp></RecommendResp>")
                                 << false;
        QTest::newRow("no confirmation") << ServiceAnswer::xml(kDecl + "<RecommendResp/>") << false;
        QTest::newRow("undecipherable") << ServiceAnswer::garbage() << false;
        QTest::newRow("empty") << ServiceAnswer::emptyBody() << false;
        QTest::newRow("HTTP 500") << ServiceAnswer::serverError() << false;
    }
    void confirmedMessageOutcome()
    {
        QFETCH(ServiceAnswer, answer);
        QFETCH(bool, ok);
        env.service.onRequest("Recommend", answer);
        const ExchangeOutcome out = runExchange([](cInternet *r) {
            r->SendRecommend(QStringLiteral("a@x"), QStringLiteral("b@y"), 1, 5, QString(),
                QStringLiteral("hi"));
        });
        QCOMPARE(out.completions, 1);
        QCOMPARE(out.type, 14);
        QCOMPARE(out.ok, ok);
    }

    // --- report threads -------------------------------------------------------------------------

    void reportThreadsLeaveNothingBehind()
    {
        env.service.onRequest("SendRecentStation", ServiceAnswer::xml(kDecl + "<R/>"));
        env.service.onRequest("SendRecordingEntry", ServiceAnswer::xml(kDecl + "<R/>"));
        // Even passes send a recent station and odd ones a recording entry, 100 of each. Waiting
        // for the live thread objects to reach zero in each pass keeps the posts in order, so the
        // first recording entry is that of pass 1 with id 1001.
        for (int i = 0; i < 200; ++i) {
            cInternetThread::send(i % 2, 1000 + i, 7);
            QTRY_COMPARE_WITH_TIMEOUT(cInternetThread::instances(), 0, 5000);
        }
        QCOMPARE(env.service.requests("SendRecentStation").size(), 100);
        const QList<ServiceRequest> entries = env.service.requests("SendRecordingEntry");
        QCOMPARE(entries.size(), 100);
        QVERIFY(entries[0].document.contains("<seId>1001</seId><voId>7</voId>"));
    }

    // Starts two threads side by side, one of each mode, and expects both objects to be gone
    // although neither message was accepted.
    void reportThreadEndsWithoutAService()
    {
        // Nothing scripted: the double answers 404, the request fails, the thread still ends.
        cInternetThread::send(cInternetThread::RecentStation, 1);
        cInternetThread::send(cInternetThread::RecordingEntry, 2, 3);
        QTRY_COMPARE_WITH_TIMEOUT(cInternetThread::instances(), 0, 5000);
    }

    void reportThreadEndsWhileItsCreatorTakesNoEvents()
    {
        // The creator's thread is busy for longer than the finished request waits before it
        // frees itself: the report thread ends on its own, and its object goes once, later.
        env.service.onRequest("SendRecentStation", ServiceAnswer::xml(kDecl + "<R/>"));
        auto *thread = new cInternetThread;
        thread->mode = cInternetThread::RecentStation;
        thread->id = 4242;
        const QPointer<cInternetThread> watch(thread);
        thread->start();
        const QDeadlineTimer deadline(20000);
        // Sleeping instead of processing events is the point here. The pointer stays valid in the
        // loop because the object's deferred deletion needs this thread's event loop, and that
        // runs again only in the QTRY below. The deadline keeps a thread that hangs from blocking
        // the test for good.
        while (!thread->isFinished() && !deadline.hasExpired())
            QThread::msleep(10);
        QVERIFY(thread->isFinished());
        QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 5000);
        QCOMPARE(cInternetThread::instances(), 0);
        QVERIFY(env.service.requests("SendRecentStation")
                    .last()
                    .document.contains("<chId>4242</chId>"));
    }

    // --- the service's senders behind the records -----------------------------------------------

    void recordsReachTheService()
    {
        for (const char *root : {"SendFavoriteEntry", "SendSenderRating", "SendRecentStation",
                 "SendPodcastRating", "SendRecordingEntry"})
            env.service.onRequest(QLatin1String(root), ServiceAnswer::xml(kDecl + "<R/>"));
        // ioFavorites() switches the state, so the station must not be a favourite at the start;
        // otherwise the first call would remove it and the second add it.
        env.exec("delete from rdb_favoriten");
        cChannel channel;
        channel.id = 321;
        channel.ioFavorites(); // added
        channel.ioFavorites(); // removed
        channel.AddNewRating(5);
        channel.AddToRecentSenderList();
        ServiceReports::sendPodcastRated(77, 3);
        ServiceReports::sendRecordingPlanned(4711, 815);
        // Two favourite changes, the station vote, the recent station, the podcast vote and the
        // planned recording make six posts.
        QVERIFY(env.service.waitForRequests(6));
        QTRY_COMPARE_WITH_TIMEOUT(cInternetThread::instances(), 0, 5000);

        // The two favourite messages are separate requests that may arrive in either order, so
        // they are collected and searched by content instead of by position.
        QStringList favourites;
        for (const ServiceRequest &r : env.service.requests("SendFavoriteEntry"))
            favourites << QString::fromUtf8(r.document);
        QCOMPARE(favourites.size(), 2);
        QCOMPARE(favourites.filter(QStringLiteral("<chId>321</chId><add>1</add>")).size(), 1);
        QCOMPARE(favourites.filter(QStringLiteral("<chId>321</chId><add>0</add>")).size(), 1);
        QCOMPARE(env.service.requests("SendSenderRating").size(), 1);
        QVERIFY(env.service.requests("SendSenderRating")[0].document.contains(
            "<chId>321</chId><rating>5</rating>"));
        QCOMPARE(env.service.requests("SendRecentStation").size(), 1);
        QVERIFY(env.service.requests("SendRecentStation")[0].document.contains("<chId>321</chId>"));
        QCOMPARE(env.service.requests("SendPodcastRating").size(), 1);
        QCOMPARE(env.service.requests("SendRecordingEntry").size(), 1);
    }
};

VELMORA_TEST_MAIN(UsageReportsTest)
#include "tst_usagereports.moc"
