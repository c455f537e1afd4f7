#include "MessageCapture.h"
#include "ServiceTestEnvironment.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "service/cInternet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>

using namespace velmora::test;

namespace
{

// The process's resident memory in bytes, from its own status file.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

constexpr qint64 MiB = 1024 * 1024;
// The servers send at this pace, and this thread is kept from its events this long: a transfer
// that reads on without bound would take in far more than the allowed growth meanwhile.
constexpr double kPaceBytesPerSecond = 64.0 * MiB;
constexpr int kBusyMs = 2000;
constexpr qint64 kAllowedGrowth = 30 * MiB;

enum class Kind { InMemory, ToFile, ServiceAnswer };

// A pattern that is neither an answer's envelope nor a playlist: the transfers only count it.
QByteArray pattern()
{
    return QByteArray("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/")
        .repeated(1024);
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TransferBoundsTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

private Q_SLOTS:
    void init()
    {
        env.freshService();
        ServiceTestEnvironment::setProxy(false);
    }

    void cleanup() { QTRY_COMPARE_WITH_TIMEOUT(ServiceTestEnvironment::liveTransfers(), 0, 10000); }

    // While this thread is busy elsewhere, an endless body waits in the connection instead of
    // piling up in the process, and once the thread is back the transfer stops at its limit.
    void endlessBodyWaitsForTheReaderAndStopsAtItsLimit_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("redirected");
        QTest::addColumn<qint64>("limit");
        // A played address or a feed: kept in memory, a small limit.
        QTest::newRow("in memory, to the close")
            << Kind::InMemory << false << false << qint64(200000);
        QTest::newRow("in memory, chunked") << Kind::InMemory << true << false << qint64(200000);
        QTest::newRow("in memory, behind a redirect")
            << Kind::InMemory << true << true << qint64(200000);
        QTest::newRow("picture, larger limit") << Kind::InMemory << false << false << qint64(MiB);
        // An episode download: written to a file as it arrives.
        QTest::newRow("to a file, chunked") << Kind::ToFile << true << false << qint64(16 * MiB);
        QTest::newRow("to a file, behind a redirect")
            << Kind::ToFile << false << true << qint64(16 * MiB);
        // Service answers: a confirmation (1 MiB at most) and a chart (8 MiB at most).
        QTest::newRow("service message")
            << Kind::ServiceAnswer << true << false
            << cInternet::serviceAnswerLimit(cInternet::SingleMessageRequest);
        QTest::newRow("service chart")
            << Kind::ServiceAnswer << false << false
            << cInternet::serviceAnswerLimit(cInternet::UpdateTopsenderRequest);
    }

    void endlessBodyWaitsForTheReaderAndStopsAtItsLimit()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, chunked);
        QFETCH(bool, redirected);
        QFETCH(qint64, limit);

        StreamServer server;
        QVERIFY(server.isListening());
        StreamServer::Response endless = StreamServer::Response::endlessBody(pattern(), chunked);
        endless.bytesPerSecond = kPaceBytesPerSecond;
        endless.maxMs = 60000;
        server.setRoute("/endless", endless);
        server.setRoute(
            "/moved", StreamServer::Response::redirect(server.url("/endless").toEncoded()));
        const QString address = server.url(redirected ? "/moved" : "/endless").toString();

        if (kind == Kind::ServiceAnswer) {
            ServiceAnswer answer = ServiceAnswer::plain(pattern(), "text/plain");
            answer.endlessly(chunked);
            // The double sends at most its socket's share every few milliseconds.
            answer.trickleIntervalMs = 4;
            env.service.onRequest(QStringLiteral("SendRecentStation"), answer);
            env.service.onRequest(QStringLiteral("UpdateTopsender"), answer);
        }
        const qint64 sentBefore = env.service.bodyBytesSent();

        MessageCapture capture;
        QPointer<cInternet> request = new cInternet;
        auto freeRequest = qScopeGuard([&request] { delete request.data(); });
        QSignalSpy done(request.data(), &cInternet::RequestComplete);
        bool tooLarge = false;
        connect(request.data(), &cInternet::RequestComplete, this,
            [&] { tooLarge = request && request->tooLarge; });
        const qint64 before = residentBytes();
        QVERIFY(before > 0);
        switch (kind) {
        case Kind::InMemory:
            request->GetPage(address, limit);
            break;
        case Kind::ToFile:
            request->GetPageToFile(address, limit);
            break;
        case Kind::ServiceAnswer:
            if (limit == cInternet::serviceAnswerLimit(cInternet::SingleMessageRequest))
                request->SendRecentStation(7);
            else
                request->UpdateTopsender();
            break;
        }
        if (redirected || kind == Kind::ServiceAnswer) {
            // A post sends its body from here, and a redirect is followed here: only the endless
            // answer is the point, so this thread waits for its request before it turns away.
            auto arrived = [&] {
                return kind == Kind::ServiceAnswer ? env.service.requestCount() > 0
                                                   : server.requestCount("/endless") > 0;
            };
            QElapsedTimer waited;
            waited.start();
            while (!arrived() && waited.elapsed() < 10000)
                QCoreApplication::processEvents();
            QVERIFY(arrived());
        }
        // The network manager reads on its own thread; this one does not look meanwhile.
        QThread::msleep(kBusyMs);
        const qint64 grown = residentBytes() - before;
        const qint64 sent = kind == Kind::ServiceAnswer ? env.service.bodyBytesSent() - sentBefore
                                                        : server.bytesSent("/endless");
        qInfo("grown by %lld bytes while the server sent %lld", grown, sent);
        QVERIFY2(sent > 0, "the server sent nothing at all");
        QVERIFY2(grown < kAllowedGrowth,
            qPrintable(QStringLiteral("the process grew by %1 bytes while the server sent %2")
                           .arg(grown)
                           .arg(sent)));
        // Back-pressure: the server could send only what the connection holds.
        QVERIFY2(sent < qint64(kPaceBytesPerSecond * kBusyMs / 1000) / 2,
            qPrintable(QStringLiteral("%1 bytes sent while nobody read").arg(sent)));

        QVERIFY(QTest::qWaitFor([&] { return done.count() > 0; }, 30000));
        QCOMPARE(done.count(), 1);
        QVERIFY(tooLarge);
        if (request) {
            QVERIFY(!request->requestOk);
            QVERIFY(request->responseData.isEmpty());
            if (kind == Kind::ToFile && request->tempFile)
                QVERIFY(QFileInfo(request->tempFile->fileName()).size() <= limit);
        }
        QVERIFY(!capture.containing(QStringLiteral("larger than")).isEmpty());
#ifndef __SANITIZE_ADDRESS__
        // (AddressSanitizer keeps freed memory aside for a while: there the size after the
        // transfer tells nothing.)
        QVERIFY(residentBytes() - before < kAllowedGrowth + limit);
#endif
    }

    // Bodies that are never kept may not run on either: a redirect's (whatever limit the
    // transfer has, none included) and the answer to a scanner report.
    void bodiesNeverKeptAreStoppedToo_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("report");
        QTest::newRow("redirect, in memory, no limit") << false << false;
        QTest::newRow("redirect, to a file, no limit") << true << false;
        QTest::newRow("answer to a scanner report") << false << true;
    }
    void bodiesNeverKeptAreStoppedToo()
    {
        QFETCH(bool, toFile);
        QFETCH(bool, report);
        StreamServer server;
        StreamServer::Response moved = StreamServer::Response::endlessBody(pattern(), true);
        moved.status = 302;
        moved.location = server.url("/never").toEncoded();
        server.setRoute("/moved", moved);
        ServiceAnswer answer = ServiceAnswer::plain(pattern(), "text/plain");
        answer.endlessly(true);
        env.service.onPath("/interfaces/scanner_interface", answer);

        MessageCapture capture;
        cInternet request;
        QSignalSpy done(&request, &cInternet::RequestComplete);
        if (report)
            request.PostStreamscannerRequest(QStringLiteral("<scan/>"));
        else if (toFile)
            request.GetPageToFile(server.url("/moved").toString(), -1);
        else
            request.GetPage(server.url("/moved").toString(), -1);
        QVERIFY(QTest::qWaitFor([&] { return done.count() > 0; }, 30000));
        QVERIFY(request.tooLarge);
        QVERIFY(!request.requestOk);
        QCOMPARE(server.requestCount("/never"), 0);
        QCOMPARE(capture.containing(QStringLiteral("larger than 1048576 bytes")).size(), 1);
        if (toFile)
            QVERIFY(QFileInfo(request.tempFile->fileName()).size() == 0);
    }
};

VELMORA_TEST_MAIN(TransferBoundsTest)
#include "tst_transferbounds.moc"
