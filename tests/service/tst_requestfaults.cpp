/*
 * Takes single requests through whole, broken, slow, silent and refused answers and through
 * aborts, and checks how each reports its end. Two results are kept apart: requestOk tells whether
 * the transfer went through, while parseAnswer() tells whether the received bytes form a closed
 * document. initTestCase() shortens the static time-out for the whole suite, and init() gives each
 * test a fresh service. cleanup() waits for the transfer objects to go, so one left behind fails
 * the test that left it.
 */
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "service/SenderXMLHandler.h"
#include "service/cInternet.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>

using namespace velmora::test;

namespace
{

// The station name holds a two-byte UTF-8 character, so comparing the received bytes would also
// show a change of encoding. The escape \xb6 ends before the l only because l is not a hex digit;
// a letter from a to f there would be drawn into it.
const QByteArray kAnswer =
    "<?xml version=\"1.0\"?><UpdateChannelResp><Timestamp>20240101120000</Timestamp>"
    "<Stations><Se><Id>17</Id><N>Radio K\xc3\xb6ln</N><U>http://example.org/</U></Se></Stations>"
    "<Channels><Ch><Id>4711</Id><SId>17</SId><N>Eins</N></Ch></Channels></UpdateChannelResp>";
const QString kRequest = QStringLiteral(
    "<?xml version=\"1.0\"?><UpdateChannel><PId>p</PId><Id>4711</Id><OS>MAC</OS></UpdateChannel>");
// Short enough to keep the suite quick, long enough for a loaded machine to answer in time.
constexpr int kTimeoutMs = 600;

} // namespace

class RequestFaultsTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

private Q_SLOTS:
    // The time-out is static, so setting it once covers every request made here, including those
    // whose test never waits for it.
    void initTestCase() { cInternet::setTransferTimeout(kTimeoutMs); }

    void init() { env.freshService(); }

    void cleanup()
    {
        // Every transfer object is gone once control was back in the event loop.
        QTRY_COMPARE(ServiceTestEnvironment::liveTransfers(), 0);
    }

    void answerEndsRequestOnce_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::addColumn<bool>("requestOk");
        QTest::addColumn<QByteArray>("document"); // the deciphered answer, or its beginning
        QTest::addColumn<bool>("exact"); // whether `document` is all of it
        QTest::addColumn<bool>("complete"); // whether it parses to a closed root element
        QTest::addColumn<int>("status");

        QTest::newRow("whole answer")
            << ServiceAnswer::xml(kAnswer) << true << kAnswer << true << true << 200;
        // An empty or undecipherable body still counts as a successful transfer. It leaves
        // responseData empty, and only the parse result shows that there is nothing to use.
        QTest::newRow("empty body")
            << ServiceAnswer::emptyBody() << true << QByteArray() << true << false << 200;
        QTest::newRow("garbage") << ServiceAnswer::garbage() << true << QByteArray() << true
                                 << false << 200;
        QTest::newRow("cut XML") << ServiceAnswer::cutXml(kAnswer, 120) << true << kAnswer.left(120)
                                 << true << false << 200;
        // The bytes are kept as received, but an XML declaration is allowed only at the very start
        // of a document, so the four bytes before it make the parse fail.
        QTest::newRow("bytes before the declaration")
            << ServiceAnswer::bytesBeforeDeclaration(kAnswer) << true << "junk" + kAnswer << true
            << false << 200;
        QTest::newRow("HTTP 500") << ServiceAnswer::serverError("<html>boom</html>") << true
                                  << QByteArray() << true << false << 500;
        // The status code decides neither requestOk nor whether the body is deciphered: this
        // answer is used in full although it came with 500. A caller that cares has to look at
        // responseHeader.
        QTest::newRow("HTTP 500 with an enciphered body")
            << ServiceAnswer::xml(kAnswer).withCode(500) << true << kAnswer << true << true << 500;
        // With a length announced, the early close shows as a transfer error, and the part already
        // received is dropped.
        QTest::newRow("closed mid-answer, with length")
            << ServiceAnswer::closedMidAnswer(kAnswer, true) << false << QByteArray() << true
            << false << 200;
        // Without a length, closing the connection is the normal end of a body, so the transfer
        // counts as good. How much arrived is not fixed, so only the first 40 bytes are compared;
        // the missing root end is what gives the cut away.
        QTest::newRow("closed mid-answer, without length")
            << ServiceAnswer::closedMidAnswer(kAnswer, false) << true << kAnswer.left(40) << false
            << false << 200;
        // The silence of 600 / 3 = 200 ms stays below the time-out of 600 ms.
        QTest::newRow("slow start") << ServiceAnswer::xml(kAnswer).delayed(kTimeoutMs / 3) << true
                                    << kAnswer << true << true << 200;
        // Longer in all than the time-out, but never silent for that long.
        QTest::newRow("slow trickle") << ServiceAnswer::xml(kAnswer).trickled(40, kTimeoutMs / 4)
                                      << true << kAnswer << true << true << 200;
    }

    void answerEndsRequestOnce()
    {
        QFETCH(ServiceAnswer, answer);
        QFETCH(bool, requestOk);
        QFETCH(QByteArray, document);
        QFETCH(bool, exact);
        QFETCH(bool, complete);
        QFETCH(int, status);
        env.service.onRequest("UpdateChannel", answer);

        cInternet request;
        // The spy is attached before the start, so no completion can slip past it.
        QSignalSpy done(&request, &cInternet::RequestComplete);
        request.startServiceRequest(cInternet::UpdateChannelRequest, kRequest);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QCOMPARE(done[0][0].toInt(), int(cInternet::UpdateChannelRequest));
        QCOMPARE(request.requestOk, requestOk);
        if (exact)
            QCOMPARE(request.responseData, document);
        else
            QVERIFY(request.responseData.startsWith(document));
        SenderXMLHandler handler;
        QCOMPARE(cInternet::parseAnswer(request.responseData, &handler), complete);
        // After a failed transfer there may be no complete header, so the status is compared only
        // for a good one.
        if (requestOk)
            QCOMPARE(request.responseHeader.statusCode(), status);
        QVERIFY(!request.transfer);
        // Leaves the event loop time to deliver a second completion, which the next line would
        // count. The single request seen by the service shows that nothing was sent again.
        QTest::qWait(100);
        QCOMPARE(done.count(), 1);
        QCOMPARE(env.service.requests("UpdateChannel").size(), 1);
    }

    void silentServiceTimesOut()
    {
        env.service.onRequest("UpdateChannel", ServiceAnswer::noAnswer());
        cInternet request;
        QSignalSpy done(&request, &cInternet::RequestComplete);
        // Started before the request, so the measured time cannot come out shorter than the
        // request's own wait.
        QElapsedTimer clock;
        clock.start();
        request.startServiceRequest(cInternet::UpdateChannelRequest, kRequest);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        // Timers may fire slightly early, hence 50 ms of slack: anything from 550 ms on is
        // accepted. An earlier end would mean that something other than the time-out stopped the
        // request.
        QVERIFY2(clock.elapsed() >= kTimeoutMs - 50, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!request.requestOk);
        QVERIFY(request.responseData.isEmpty());
        QTest::qWait(100);
        QCOMPARE(done.count(), 1);
    }

    void unreachableServiceFails()
    {
        quint16 closedPort = 0;
        {
            // Port 0 lets the system choose a free port. The probe closes at the end of this
            // block, after which nothing listens there and a connection is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        TestIniValues values;
        values.servicePort = closedPort;
        TestDataDir data(values);
        // load() returns an error text, so an empty string means that the configuration was read.
        QCOMPARE(AppConfig::instance().load(), QString());
        cInternet request;
        QSignalSpy done(&request, &cInternet::RequestComplete);
        request.startServiceRequest(cInternet::UpdateChannelRequest, kRequest);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QVERIFY(!request.requestOk);
        // No connection came about, so no header was ever received.
        QVERIFY(!request.responseHeader.isValid());
        // AppConfig is a single shared object. Loading the environment's own file again points
        // later requests back at the service double.
        QCOMPARE(AppConfig::instance().load(env.data.iniPath()), QString());
    }

    void abortEndsRequestOnceAtOnce()
    {
        env.service.onRequest("UpdateChannel", ServiceAnswer::noAnswer());
        cInternet request;
        QSignalSpy done(&request, &cInternet::RequestComplete);
        request.startServiceRequest(cInternet::UpdateChannelRequest, kRequest);
        // Makes sure the request has reached the service, so the abort hits a running transfer and
        // not one still being set up.
        QVERIFY(env.service.waitForRequests(1));
        request.DownloadAbbrechen();
        // The abort finishes the transfer synchronously.
        QCOMPARE(done.count(), 1);
        QVERIFY(!request.requestOk);
        // A second abort finds no transfer and must not report another end. The wait of 800 ms
        // goes past the time-out of 600 ms, so a timer left running would show up as a second
        // completion.
        request.DownloadAbbrechen();
        QTest::qWait(kTimeoutMs + 200);
        QCOMPARE(done.count(), 1);
    }

    void creatorMayDeleteRequestInsideCompletionSlot()
    {
        env.service.onRequest("UpdateChannel", ServiceAnswer::noAnswer());
        auto *request = new cInternet;
        QPointer<cInternet> guard(request);
        int completions = 0;
        // The slot runs inside DownloadAbbrechen(), which is a method of the object being deleted
        // here. Nothing on that path may touch a member after it has emitted RequestComplete.
        connect(request, &cInternet::RequestComplete, this, [&completions, request] {
            ++completions;
            delete request;
        });
        request->startServiceRequest(cInternet::UpdateChannelRequest, kRequest);
        QVERIFY(env.service.waitForRequests(1));
        request->DownloadAbbrechen();
        QVERIFY(!guard);
        QCOMPARE(completions, 1);
    }

    void usageReportFlagClearedWhenReportFails()
    {
        env.service.onRequest("PlayInfo", ServiceAnswer::closedMidAnswer(kAnswer, true));
        // Set by hand, because the request is started directly here. A failed report has to clear
        // the flag just as a successful one would, or it would stay set with no report under way.
        ShellFlags::playInfoPending = true;
        auto *request = new cInternet;
        QSignalSpy done(request, &cInternet::RequestComplete);
        request->startServiceRequest(
            cInternet::SendRunInfoRequest, QStringLiteral("<?xml version=\"1.0\"?><PlayInfo/>"));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QVERIFY(!ShellFlags::playInfoPending);
    }

    void requestFromAWorkerThreadEndsThere()
    {
        env.service.onRequest("UpdateChannel", ServiceAnswer::xml(kAnswer));
        QThread worker;
        worker.start();
        QByteArray received;
        bool ok = false;
        QThread *completedIn = nullptr;
        std::atomic<bool> finished {false};
        QObject context;
        context.moveToThread(&worker);
        // The context object lives in the worker, so the lambda is queued there and the request is
        // created in that thread. Naming the request itself as the receiver makes the slot run in
        // the request's thread as well.
        QMetaObject::invokeMethod(&context, [&] {
            auto *request = new cInternet;
            QObject::connect(request, &cInternet::RequestComplete, request, [&, request] {
                received = request->responseData;
                ok = request->requestOk;
                completedIn = QThread::currentThread();
                request->deleteLater();
                // Has to stay the last write: the atomic store publishes received, ok and
                // completedIn, which this thread reads without a lock once it sees true.
                finished = true;
            });
            request->startServiceRequest(cInternet::UpdateChannelRequest, kRequest);
        });
        QTRY_VERIFY_WITH_TIMEOUT(finished.load(), 10000);
        QCOMPARE(completedIn, &worker);
        QVERIFY(ok);
        QCOMPARE(received, kAnswer);
        worker.quit();
        // The thread must have stopped before context and worker leave scope; destroying a running
        // QThread ends the program.
        QVERIFY(worker.wait(5000));
    }
};

VELMORA_TEST_MAIN(RequestFaultsTest)
#include "tst_requestfaults.moc"
