/*
 * Runs the guide requests of cInternet against a scripted service and checks both ends: the exact
 * XML documents sent, and the rows, stamps and signals that result. A test queues its answers,
 * starts a request through runExchange() or runSearch(), and compares the outcome with the seed
 * data that init() lays down afresh each time. Small builders make the answer pages and the
 * expected request documents. The later tests break the exchange at different points, mostly to
 * show that a failed one leaves the seed data untouched, even when an earlier page arrived intact.
 */
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "recording/cSendung.h"
#include "service/SendungUpdateContext.h"
#include "service/cInternet.h"

#include "ListChangeSpy.h"

#include <QSignalSpy>
#include <QThread>

#include <atomic>

using namespace velmora::test;

namespace
{

const QByteArray kDecl = "<?xml version=\"1.0\"?>";
// A keyword as users type them: markup characters, a placeholder and a non-ASCII letter.
const QString kKeyword = QStringLiteral("a&b<c %1 \u00fc");
// The keyword as it must appear on the wire: "&" and "<" escaped, the "%1" not taken for a
// placeholder, and the last letter as its two UTF-8 bytes.
const QByteArray kKeywordSent = "a&amp;b&lt;c %1 \xc3\xbc";

// The id also sets the start minute, which gives each item its own time: id 2 makes 1000 + 2 =
// 1002, so the date reads 203005011002, or 10:02 on 1 May 2030. Ids therefore have to stay below
// 60, or the minute would be no valid one.
QByteArray guideItem(int sendungId)
{
    return QStringLiteral("<item ch_id=\"3\" send_id=\"%1\" orig=\"o\"><zeit datum=\"20300501%2\" "
                          "dauer=\"1800\"/><sendung name=\"S%1\"/></item>")
        .arg(sendungId)
        .arg(1000 + sendungId)
        .toUtf8();
}

// Builds one answer page. A value of 1 for "more" tells the client that another page follows.
QByteArray guidePage(int page, int more, const QByteArray &stamp, const QList<int> &ids)
{
    QByteArray items;
    for (int id : ids)
        items += guideItem(id);
    // A null stamp leaves the element out altogether, whereas an empty but non-null one would
    // still write an empty element.
    const QByteArray stampElement =
        stamp.isNull() ? QByteArray() : "<timestamp>" + stamp + "</timestamp>";
    return kDecl + "<UpdateSendungenResp>" + stampElement + "<Page>" + QByteArray::number(page) +
        "</Page><MorePages>" + QByteArray::number(more) + "</MorePages><items>" + items +
        "</items></UpdateSendungenResp>";
}

// The expected tips request. It is compared byte for byte, so the order of the elements matters as
// well as their content.
QByteArray tipsDocument(const QByteArray &stamp, int page)
{
    return kDecl + "<UpdateSendungen><PId>pid-1</PId><timestamp>" + stamp +
        "</timestamp><tipps>1</tipps><Page>" + QByteArray::number(page) +
        "</Page><OS>MAC</OS></UpdateSendungen>";
}

// The skin request has its own root element and names the skin, but has no tipps element. The 7
// and the pid-1 are the settings that init() stores.
QByteArray skinDocument(const QByteArray &stamp, int page)
{
    return kDecl + "<UpdateSkinDependSendungen><PId>pid-1</PId><Skin>7</Skin><timestamp>" + stamp +
        "</timestamp><Page>" + QByteArray::number(page) +
        "</Page><OS>MAC</OS></UpdateSkinDependSendungen>";
}

// A search request kept by its creator: what it saw at the end, before it frees the object.
struct SearchOutcome {
    // Counted, not just flagged, so that a request completing twice shows up as 2.
    int completions = 0;
    bool ok = false;
    int status = 0;
    QStringList items; // "sendung_id:id" of the context's items
};

// Starts a search, waits up to ten seconds for it to end and copies out what the tests compare.
// The request does not free itself here, so its results are read first and it is deleted last.
SearchOutcome runSearch(int channel, const QString &von, const QString &bis)
{
    SearchOutcome out;
    auto *request = new cInternet;
    // Connected before the search starts, so that a completion signalled from within the call is
    // counted as well.
    QObject::connect(request, &cInternet::RequestComplete, [&out](int) { ++out.completions; });
    request->FindeSendung(channel, von, bis);
    if (!QTest::qWaitFor([&out] { return out.completions > 0; }, 10000))
        qWarning("the search did not end in time");
    // Gives a wrong second completion time to arrive before the count is taken.
    QTest::qWait(50);
    out.ok = request->requestOk;
    out.status = request->responseHeader.statusCode();
    // If the context is missing or of another type, the cast yields null and the list of items
    // stays empty.
    if (auto *context = dynamic_cast<SendungUpdateContext *>(request->requestContext)) {
        for (const GuideItem &s : context->sendungen)
            out.items << QStringLiteral("%1:%2").arg(s.sendung_id).arg(s.id);
    }
    delete request;
    return out;
}

} // namespace

// One environment serves all the tests; init() brings its database and service back to a known
// state before each of them.
class GuideRequestsTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

    // Compares with the seed from init(): row 999 alone in the guide, one web search row and both
    // stamps unchanged. A failing QCOMPARE returns only from this helper, so the calling test
    // carries on after it.
    void expectNothingStored()
    {
        QCOMPARE(env.rows("select sendung_id from pdb_sendungen"), QStringList("999"));
        QCOMPARE(env.rows("select count(*) from pdb_websearch_sendungen"), QStringList("1"));
        QCOMPARE(env.setting("DB_Sendungen_Time"), QStringLiteral("T0"));
        QCOMPARE(env.setting("DB_Sendungen_Time_SKIN"), QStringLiteral("S0"));
    }

private Q_SLOTS:
    void init()
    {
        env.freshService();
        // Timeout and page limits are static and outlive a request. Some tests lower them, so they
        // are set back here before each test.
        cInternet::setTransferTimeout(30000);
        cInternet::setCataloguePageLimits(1000, 5);
        for (const char *table :
            {"pdb_sendungen", "pdb_websearch_sendungen", "pdb_periodical_recording",
                "pdb_group_recording", "relation_sendung_wishlist", "pdb_recording_settings"})
            env.exec(QStringLiteral("delete from ") + QLatin1String(table));
        // A guide row that must survive the tests. Fetched items have small ids, so "sendung_id <
        // 999" separates them from it.
        env.exec("insert into pdb_sendungen (id,sendung_id,datum,orig,status) values "
                 "(900,999,'2030-01-01T00:00:00','o',0)");
        // Stands for an earlier web search result: it has to vanish after a successful search and
        // stay after a failed one.
        env.exec("insert into pdb_websearch_sendungen (sendung_id) values (998)");
        env.setSetting("PlayerId", QStringLiteral("pid-1"));
        env.setSetting("SkinId", QStringLiteral("7"));
        env.setSetting("DB_Sendungen_Time", QStringLiteral("T0"));
        env.setSetting("DB_Sendungen_Time_SKIN", QStringLiteral("S0"));
    }

    // Both requests carry T0, although the first page already brought T1: the stamp sent is fixed
    // for the whole exchange. Only the last page's T2 is stored, once everything has arrived.
    void tipsPagesShareTheirStamp()
    {
        env.service.onRequest("UpdateSendungen",
            QList<ServiceAnswer> {ServiceAnswer::xml(guidePage(0, 1, "T1", {1})),
                ServiceAnswer::xml(guidePage(1, 0, "T2", {2, 3}))});
        int progress = 0;
        const ExchangeOutcome out = runExchange([&progress](cInternet *r) {
            QObject::connect(r, &cInternet::DownloadingProgress, [&progress] { ++progress; });
            r->UpdateSendungen();
        });
        QVERIFY(out.ok);
        QCOMPARE(out.completions, 1);
        QCOMPARE(out.type, 7);
        QVERIFY(out.freedItself);
        // Progress is reported once for each of the two pages.
        QCOMPARE(progress, 2);
        const QList<ServiceRequest> seen = env.service.requests("UpdateSendungen");
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].document, tipsDocument("T0", 0));
        QCOMPARE(seen[1].document, tipsDocument("T0", 1));
        QCOMPARE(env.rows("select sendung_id,datum,sendung_name,status from pdb_sendungen "
                          "where sendung_id < 999 order by sendung_id"),
            QStringList({"1|2030-05-01T10:01:00|S1|0", "2|2030-05-01T10:02:00|S2|0",
                "3|2030-05-01T10:03:00|S3|0"}));
        QCOMPARE(env.setting("DB_Sendungen_Time"), QStringLiteral("T2"));
        QCOMPARE(env.setting("DB_Sendungen_Time_SKIN"), QStringLiteral("S0"));
    }

    // An answer without a timestamp element still stores its item, which makes two rows with the
    // seed, but must not replace T0 with an empty stamp.
    void tipsAnswerWithoutStampKeepsIt()
    {
        env.service.onRequest("UpdateSendungen", ServiceAnswer::xml(guidePage(0, 0, {}, {1})));
        QVERIFY(runExchange([](cInternet *r) { r->UpdateSendungen(); }).ok);
        QCOMPARE(env.rows("select count(*) from pdb_sendungen"), QStringList("2"));
        QCOMPARE(env.setting("DB_Sendungen_Time"), QStringLiteral("T0"));
    }

    // Run with and without a stamp stored for rule 7, since the request has to differ while the
    // settings afterwards must not.
    void ruleRequestLinksAndStoresNoStamp_data()
    {
        QTest::addColumn<QString>("ruleStamp"); // stored under DB_Sendungen_Time7 ("" = none)
        QTest::newRow("no stamp of its own") << QString();
        QTest::newRow("its own stamp") << QStringLiteral("R7");
    }
    // A rule request sends the rule's own stamp, or an empty element if there is none, but never
    // the general T0. The stamps X1 and X2 from the answers are stored nowhere, and each item is
    // linked to rule 7 and gets status 1.
    void ruleRequestLinksAndStoresNoStamp()
    {
        QFETCH(QString, ruleStamp);
        if (!ruleStamp.isEmpty())
            env.setSetting("DB_Sendungen_Time7", ruleStamp);
        env.exec(
            "insert into pdb_periodical_recording (id,eintrag_typ,anzahl_teil) values (7,2,0)");
        // The first answer calls itself page 4, so that the second request shows where its number
        // comes from: it asks for 4 + 1 = 5, not for 1.
        env.service.onRequest("UpdateSendungen",
            QList<ServiceAnswer> {ServiceAnswer::xml(guidePage(4, 1, "X1", {1})),
                ServiceAnswer::xml(guidePage(5, 0, "X2", {2}))});
        const ExchangeOutcome out = runExchange([](cInternet *r) {
            r->UpdateRegularSendungen(7, cSendung::Series, 345, kKeyword, 30, 4);
        });
        QVERIFY(out.ok);
        QCOMPARE(out.type, 7);
        const QList<ServiceRequest> seen = env.service.requests("UpdateSendungen");
        QCOMPARE(seen.size(), 2);
        const QByteArray body = kDecl + "<UpdateSendungen><PId>pid-1</PId><timestamp>" +
            ruleStamp.toUtf8() +
            "</timestamp><tipps>0</tipps><sendungId>345</sendungId><stichwort>" + kKeywordSent +
            "</stichwort><anzahl_tage>30</anzahl_tage><genre_id>4</genre_id><Page>";
        QCOMPARE(seen[0].document, body + "0</Page><OS>MAC</OS></UpdateSendungen>");
        QCOMPARE(seen[1].document, body + "5</Page><OS>MAC</OS></UpdateSendungen>");
        QCOMPARE(env.rows("select s.sendung_id,s.status,g.periodical_recording_id from "
                          "pdb_sendungen s join pdb_group_recording g on g.sendungen_id = s.id "
                          "order by 1"),
            QStringList({"1|1|7", "2|1|7"}));
        QCOMPARE(env.setting("DB_Sendungen_Time"), QStringLiteral("T0"));
        QCOMPARE(env.setting("DB_Sendungen_Time7"), ruleStamp);
        QCOMPARE(env.setting("DB_Sendungen_Time_SKIN"), QStringLiteral("S0"));
        // init() does not reset this setting, so it is cleared here for the tests that follow.
        env.setSetting("DB_Sendungen_Time7", QString());
    }

    // The same paging rule as for the tips, with S0 in both requests and S2 kept at the end. The
    // general stamp is not touched, so each of the two requests keeps its own place.
    void skinPagesStoreOnlyTheSkinStamp()
    {
        env.service.onRequest("UpdateSkinDependSendungen",
            QList<ServiceAnswer> {ServiceAnswer::xml(guidePage(0, 1, "S1", {1, 2})),
                ServiceAnswer::xml(guidePage(1, 0, "S2", {3}))});
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateSendungenFuerSkin(); });
        QVERIFY(out.ok);
        QCOMPARE(out.type, 8);
        QVERIFY(out.freedItself);
        const QList<ServiceRequest> seen = env.service.requests("UpdateSkinDependSendungen");
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].document, skinDocument("S0", 0));
        QCOMPARE(seen[1].document, skinDocument("S0", 1));
        // Three fetched items and the seed row, all of them with status 0.
        QCOMPARE(env.rows("select count(*) from pdb_sendungen where status = 0"), QStringList("4"));
        QCOMPARE(env.setting("DB_Sendungen_Time_SKIN"), QStringLiteral("S2"));
        QCOMPARE(env.setting("DB_Sendungen_Time"), QStringLiteral("T0"));
    }

    // The caller passes no number of days and the request always asks for 7. It carries no
    // timestamp element either, and the stamps in the answers are not stored.
    void websearchAlwaysAWeek()
    {
        QSignalSpy changed(Database::instance(), &Database::websearchChanged);
        // Both pages return the same item. The result keeps it twice, as rows are not merged by
        // sendung_id.
        env.service.onRequest("UpdateSendungen",
            QList<ServiceAnswer> {ServiceAnswer::xml(guidePage(0, 1, "W1", {1})),
                ServiceAnswer::xml(guidePage(1, 0, "W2", {1}))});
        const ExchangeOutcome out =
            runExchange([](cInternet *r) { r->SendungenWebsearch(kKeyword, 5); });
        QVERIFY(out.ok);
        QCOMPARE(out.type, 25);
        QVERIFY(out.freedItself);
        const QList<ServiceRequest> seen = env.service.requests("UpdateSendungen");
        QCOMPARE(seen.size(), 2);
        const QByteArray body = kDecl +
            "<UpdateSendungen><PId>pid-1</PId><tipps>0</tipps>"
            "<stichwort>" +
            kKeywordSent + "</stichwort><anzahl_tage>7</anzahl_tage><genre_id>5</genre_id><Page>";
        QCOMPARE(seen[0].document, body + "0</Page><OS>MAC</OS></UpdateSendungen>");
        QCOMPARE(seen[1].document, body + "1</Page><OS>MAC</OS></UpdateSendungen>");
        // The signal comes once per exchange, not once per page.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(
            env.rows("select sendung_id from pdb_websearch_sendungen"), QStringList({"1", "1"}));
        // Web search results go to their own table; the guide itself gains no row.
        QCOMPARE(env.rows("select sendung_id from pdb_sendungen"), QStringList("999"));
        QCOMPARE(env.setting("DB_Sendungen_Time"), QStringLiteral("T0"));

        // Nothing found: the previous result goes all the same.
        env.service.onRequest("UpdateSendungen", ServiceAnswer::xml(guidePage(0, 0, "W3", {})));
        QVERIFY(
            runExchange([](cInternet *r) { r->SendungenWebsearch(QStringLiteral("x"), 0); }).ok);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(env.rows("select count(*) from pdb_websearch_sendungen"), QStringList("0"));
    }

    // Each item found gets the id of its row in the guide. An item already stored gets the id of
    // that row, and a new one is inserted first.
    void timerLinkSearchFillsTheIds()
    {
        // Has the same sendung_id, date and orig as guideItem(2), so the search must find this
        // row, report 950 and leave its status at 2.
        env.exec("insert into pdb_sendungen (id,sendung_id,datum,orig,status) values "
                 "(950,2,'2030-05-01T10:02:00','o',2)");
        // The answer claims that more pages follow, which a search must not act on.
        const QByteArray answer = kDecl + "<SucheSendungResp>" + guideItem(1) + guideItem(2) +
            "<Page>0</Page><MorePages>1</MorePages></SucheSendungResp>";
        env.service.onRequest("SucheSendung", ServiceAnswer::xml(answer));
        const SearchOutcome out =
            runSearch(42, QStringLiteral("20240501120000"), QStringLiteral("20240501130000"));
        QCOMPARE(out.completions, 1);
        QVERIFY(out.ok);
        QCOMPARE(out.status, 200);
        const QList<ServiceRequest> seen = env.service.requests("SucheSendung");
        QCOMPARE(seen.size(), 1); // a search is never paged
        QCOMPARE(seen[0].document,
            kDecl +
                "<SucheSendung><PId>pid-1</PId><timestamp>20240501120000</timestamp>"
                "<timestamp_bis>20240501130000</timestamp_bis><channel_id>42</channel_id>"
                "<OS>MAC</OS></SucheSendung>");
        // The database picks the id of the new row, so it is read back rather than assumed.
        const QStringList ids = env.rows("select id from pdb_sendungen where sendung_id = 1");
        QCOMPARE(ids.size(), 1);
        QCOMPARE(out.items, QStringList({"1:" + ids.first(), "2:950"}));
        QCOMPARE(env.rows("select status from pdb_sendungen where id = 950"), QStringList("2"));
        QCOMPARE(env.setting("DB_Sendungen_Time"), QStringLiteral("T0"));
    }

    // A search takes a channel above 0 and two times of exactly fourteen ASCII digits. Each row
    // breaks this rule in one way, except for the empty one, which lacks both times.
    void hostileTimerLinkSendsNothing_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("bis");
        const QString t = QStringLiteral("20240501120000");
        QTest::newRow("channel 0") << 0 << t << t;
        QTest::newRow("negative channel") << -3 << t << t;
        QTest::newRow("13 digits") << 1 << t.left(13) << t;
        QTest::newRow("15 digits") << 1 << t << t + QLatin1Char('0');
        // Exactly fourteen characters long, so a check of the length alone would let it through
        // and the markup would end up in the request document.
        QTest::newRow("markup") << 1 << t << QStringLiteral("2024</bis><x>1");
        QTest::newRow("letter") << 1 << QStringLiteral("2024050112000a") << t;
        QTest::newRow("empty") << 1 << QString() << QString();
        // Also fourteen characters. Unicode counts the first four as digits, so a test such as
        // QChar::isDigit would accept them.
        QTest::newRow("arabic digits") << 1
                                       << QStringLiteral("\u0662\u0660\u0662\u0664"
                                                         "0501120000")
                                       << t;
    }
    // The refusal still ends in one completion, so a caller waiting for the signal is not left
    // hanging, and the service sees no request at all.
    void hostileTimerLinkSendsNothing()
    {
        QFETCH(int, channel);
        QFETCH(QString, von);
        QFETCH(QString, bis);
        const SearchOutcome out = runSearch(channel, von, bis);
        QCOMPARE(out.completions, 1);
        QVERIFY(!out.ok);
        QCOMPARE(env.service.requestCount(), 0);
        QCOMPARE(out.items, QStringList());
    }

    void ruleRequestOfTheMaintenanceThread()
    {
        // The maintenance thread renews a rule: the request, its items and the writer live on
        // that thread and its own connection; the planned row's cached record and the lists hear
        // of it on the GUI thread.
        env.exec(
            "insert into pdb_periodical_recording (id,eintrag_typ,anzahl_teil) values (7,1,0)");
        // The options of a rule are stored under its negated id, here -7. The 2 has to show up in
        // the cached record at the end.
        env.exec(
            "insert into pdb_recording_settings (sendungen_id,ende_verlaengern) values (-7,2)");
        // Matches guideItem(1), so the request updates this row instead of adding one: its status
        // goes from 0 to 1, and only item 2 is new.
        env.exec("insert into pdb_sendungen (id,sendung_id,datum,orig,status) values "
                 "(960,1,'2030-05-01T10:01:00','o',0)");
        // Loaded before the exchange, so that the test can watch a record which is already in
        // memory being brought up to date.
        cSendung *cached = Database::instance()->GetSendung(960);
        QVERIFY(cached);
        QCOMPARE(cached->status, 0);
        velmora::test::ListChangeSpy refreshes(Database::instance());
        env.service.onRequest("UpdateSendungen", ServiceAnswer::xml(guidePage(0, 0, "X", {1, 2})));

        QThread maintenance;
        QObject anchor;
        // The anchor is there to carry the call below to the other thread: a functor invoked on an
        // object of another thread is queued and runs in that thread's event loop.
        anchor.moveToThread(&maintenance);
        maintenance.start();
        // Written on the maintenance thread and read on this one, hence atomic.
        std::atomic<int> completions {0};
        std::atomic<bool> ok {false};
        std::atomic<bool> itemsOnOwnThread {false};
        QMetaObject::invokeMethod(&anchor, [&] {
            auto *request = new cInternet;
            QObject::connect(request, &cInternet::RequestComplete, request, [&, request](int) {
                // Set before the counter goes up, because the waiting thread may go on as soon as
                // it sees 1.
                ok = request->requestOk;
                ++completions;
            });
            QObject::connect(request, &cInternet::DownloadingProgress, request,
                [&, request] { itemsOnOwnThread = request->thread() == QThread::currentThread(); });
            request->UpdateRegularSendungen(7, cSendung::EveryAiring, 1, QString(), 14, 0);
        });
        // This wait keeps processing events, so calls queued to the GUI thread can run in the
        // meantime.
        QTRY_COMPARE_WITH_TIMEOUT(completions.load(), 1, 10000);
        maintenance.quit();
        // The lambdas refer to local variables by reference, so the thread must have ended before
        // this function is left.
        QVERIFY(maintenance.wait(5000));
        QVERIFY(ok);
        QVERIFY(itemsOnOwnThread);
        QCOMPARE(env.rows("select sendung_id,status from pdb_sendungen where sendung_id < 999 "
                          "order by 1"),
            QStringList({"1|1", "2|1"}));
        // The change reaches the cached record through this thread's event loop, possibly after
        // the worker has finished, so it is waited for and not compared at once.
        QTRY_COMPARE(cached->status, 1);
        QCOMPARE(cached->m_settings.ende_verlaengern, 2);
        QTRY_VERIFY(refreshes.count() > 0);
        QVERIFY(refreshes.allOnOwnThread());
        // Database is one shared instance, so the record this test put into its cache is taken out
        // again.
        Database::instance()->RemoveRecordingFromHash(960);
    }

    // In most rows the fault comes after usable items or in place of them; the caller must get an
    // empty list either way.
    void timerLinkFaultsLeaveNoItems_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        const QByteArray doc = kDecl + "<SucheSendungResp>" + guideItem(1) + guideItem(2) +
            guideItem(3) + "</SucheSendungResp>";
        QTest::newRow("empty") << ServiceAnswer::emptyBody();
        QTest::newRow("garbage") << ServiceAnswer::garbage();
        // Twenty bytes past the last "<item" is still inside that tag, in the name of its second
        // attribute. Two complete items precede it and must not be handed over either.
        QTest::newRow("cut in the third item")
            << ServiceAnswer::cutXml(doc, doc.lastIndexOf("<item") + 20);
        QTest::newRow("server error") << ServiceAnswer::serverError();
        QTest::newRow("closed mid-answer") << ServiceAnswer::closedMidAnswer(doc, true);
    }
    void timerLinkFaultsLeaveNoItems()
    {
        QFETCH(ServiceAnswer, answer);
        env.service.onRequest("SucheSendung", answer);
        const SearchOutcome out =
            runSearch(42, QStringLiteral("20240501120000"), QStringLiteral("20240501130000"));
        QCOMPARE(out.completions, 1);
        QVERIFY(!out.ok);
        QCOMPARE(out.items, QStringList());
        expectNothingStored();
    }

    // Combines four requests with nine faults, each once on the first page and once on the second,
    // which makes 72 rows.
    void faultsWriteNothing_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QList<ServiceAnswer>>("answers");
        // An intact page announcing another. In the "page 2" rows its item 1 and stamp N1 have
        // already been received when the fault strikes.
        const ServiceAnswer first = ServiceAnswer::xml(guidePage(0, 1, "N1", {1}));
        // The closing tags of the items list and the root take 8 + 22 = 30 bytes, so the row that
        // cuts 30 bytes loses nothing but those: its three items are complete, yet the page has to
        // be refused.
        const QByteArray last = guidePage(1, 0, "N2", {2, 3, 4});
        const QList<QPair<QByteArray, ServiceAnswer>> faults = {
            {"empty", ServiceAnswer::emptyBody()},
            {"garbage", ServiceAnswer::garbage()},
            {"cut", ServiceAnswer::cutXml(last, last.size() - 30)},
            {"cut in the third item", ServiceAnswer::cutXml(last, last.lastIndexOf("<item") + 20)},
            {"junk before the declaration", ServiceAnswer::bytesBeforeDeclaration(last)},
            {"server error", ServiceAnswer::serverError()},
            {"closed mid-answer with length", ServiceAnswer::closedMidAnswer(last, true)},
            {"closed mid-answer without length", ServiceAnswer::closedMidAnswer(last, false)},
            {"no answer", ServiceAnswer::noAnswer()},
        };
        for (const char *request : {"tips", "skin", "rule", "websearch"}) {
            for (const auto &fault : faults) {
                QTest::addRow("%s, page 1: %s", request, fault.first.constData())
                    << QString::fromLatin1(request) << QList<ServiceAnswer> {fault.second};
                QTest::addRow("%s, page 2: %s", request, fault.first.constData())
                    << QString::fromLatin1(request) << QList<ServiceAnswer> {first, fault.second};
            }
        }
    }
    void faultsWriteNothing()
    {
        QFETCH(QString, request);
        QFETCH(QList<ServiceAnswer>, answers);
        // Lets the rows without an answer fail after 0.4 seconds instead of 30.
        cInternet::setTransferTimeout(400);
        env.service.onRequest(
            request == QLatin1String("skin") ? "UpdateSkinDependSendungen" : "UpdateSendungen",
            answers);
        // A failed web search must not announce a change, since the previous result stays in
        // place.
        QSignalSpy searched(Database::instance(), &Database::websearchChanged);
        const ExchangeOutcome out = runExchange([&request](cInternet *r) {
            if (request == QLatin1String("tips"))
                r->UpdateSendungen();
            else if (request == QLatin1String("skin"))
                r->UpdateSendungenFuerSkin();
            else if (request == QLatin1String("rule"))
                r->UpdateRegularSendungen(7, cSendung::EveryAiring, 1, QString(), 14, 0);
            else
                r->SendungenWebsearch(QStringLiteral("k"), 0);
        });
        QCOMPARE(out.completions, 1);
        QVERIFY(!out.ok);
        QVERIFY(out.freedItself);
        QCOMPARE(searched.count(), 0);
        expectNothingStored();
        // The links between rules and items are not covered by the helper above; the rule request
        // would write here.
        QCOMPARE(env.rows("select count(*) from pdb_group_recording"), QStringList("0"));
    }

    // The trigger refuses item 3 after items 1 and 2 have been accepted. Both have to disappear
    // again and T0 has to stay, so the next request asks for the same items once more.
    void failedWriterKeepsTheStamp()
    {
        env.exec("create trigger refuseGuide before insert on pdb_sendungen when "
                 "new.sendung_id = 3 begin select raise(abort, 'refused'); end");
        env.service.onRequest(
            "UpdateSendungen", ServiceAnswer::xml(guidePage(0, 0, "T9", {1, 2, 3})));
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateSendungen(); });
        // Dropped before the comparisons: a failing one would leave the function early and the
        // trigger would hit later tests.
        env.exec("drop trigger refuseGuide");
        QCOMPARE(out.completions, 1);
        QVERIFY(!out.ok);
        expectNothingStored();
    }

    // The service always promises another page, so only the limit of 3 can end the exchange. Pages
    // 0, 1 and 2 are requested; then the request fails and stores nothing of what it received.
    void pageBoundEndsTheExchange()
    {
        cInternet::setCataloguePageLimits(3, 5);
        env.service.onRequest("UpdateSendungen", [](const ServiceRequest &request) {
            // Six is the length of the "<Page>" tag, so this points at the first digit; the number
            // runs up to the next "<".
            const int at = request.document.indexOf("<Page>") + 6;
            const int page =
                request.document.mid(at, request.document.indexOf('<', at) - at).toInt();
            // Echoes the requested page and gives it an item of its own: page 0 brings id 1, page
            // 1 brings id 2.
            return ServiceAnswer::xml(guidePage(page, 1, "never", {page + 1}));
        });
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateSendungen(); });
        QVERIFY(!out.ok);
        QCOMPARE(env.service.requests("UpdateSendungen").size(), 3);
        expectNothingStored();
    }
};

// As the test class is declared in this .cpp file, the moc output has to be included after it.
VELMORA_TEST_MAIN(GuideRequestsTest)
#include "tst_guiderequests.moc"
