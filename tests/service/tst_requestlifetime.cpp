/*
 * Checks who frees a cInternet object and when, for all request types from 0 to 25. The expected
 * rule is written out in expectedFreeing(), apart from cInternet's own table, and compared both
 * with that table and with real requests. The other tests cover what hangs on the object's life:
 * its context goes before the end is reported, a running file copy keeps it alive, and deleting it
 * in mid-transfer sends no signal.
 */
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "service/CopyFileThread.h"
#include "service/RequestContext.h"
#include "service/cInternet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velmora::test;

namespace
{

// Confirmed, so that the confirmed messages (type 14) count it as answered too.
const QByteArray kAnswer =
    "<?xml version=\"1.0\"?><ProbeResp><status>0</status><Resp>1</Resp></ProbeResp>";
const QString kRequest = QStringLiteral("<?xml version=\"1.0\"?><Probe><OS>MAC</OS></Probe>");

// Who frees a request object of each type after RequestComplete, and how long after.
enum class FreedBy { Itself, ItselfAfterASecond, Creator };

// Creator types stay after RequestComplete until somebody deletes them, so a caller that forgets
// leaks them. For the other types a pointer kept beyond the completion slot soon dangles. A change
// here has to match cInternet::freesItself() and selfFreeDelay().
FreedBy expectedFreeing(int type)
{
    switch (type) {
    case 9:
    case 10:
    case 14:
    case 15:
    case 21:
    case 23:
    case 24:
        return FreedBy::Creator;
    case 11:
        return FreedBy::ItselfAfterASecond;
    default:
        return FreedBy::Itself;
    }
}

struct Tracked {
    // A QPointer turns null when its object is destroyed, so it can be asked about a request that
    // has freed itself.
    QPointer<cInternet> request;
    // Both times are milliseconds on the one clock started in the test, and -1 means that it has
    // not happened yet.
    qint64 completedAt = -1;
    qint64 destroyedAt = -1;
    int completions = 0;
};

} // namespace

class RequestLifetimeTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

private Q_SLOTS:
    void init() { env.freshService(); }

    void freeingFollowsRequestType_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("after an answer") << true;
        QTest::newRow("after a transport error") << false;
    }

    void freeingFollowsRequestType()
    {
        QFETCH(bool, answered);
        const ServiceAnswer answer =
            answered ? ServiceAnswer::xml(kAnswer) : ServiceAnswer::closedMidAnswer(kAnswer, true);
        env.service.onRequest("Probe", answer);
        // The plain page fails in its own way: it breaks off after 3 bytes, so that request also
        // ends in a transport error.
        env.service.onPath("/plain",
            answered ? ServiceAnswer::plain("plain")
                     : ServiceAnswer::plain("plain body").cutAfter(3));

        QElapsedTimer clock;
        clock.start();
        // The number of types, 26, stands as a literal here and in each loop. A new type needs all
        // of them raised, and the out-of-range check in freeingTableCoversEveryType() too.
        QList<Tracked> tracked(26);
        for (int type = 0; type < 26; ++type) {
            auto *request = new cInternet;
            tracked[type].request = request;
            // The lambdas write into tracked and read clock, both local. The last loop of this
            // test therefore waits until every request is gone.
            connect(request, &QObject::destroyed, this,
                [&tracked, &clock, type] { tracked[type].destroyedAt = clock.elapsed(); });
            connect(request, &cInternet::RequestComplete, this, [&tracked, &clock, type](int id) {
                QCOMPARE(id, type);
                ++tracked[type].completions;
                tracked[type].completedAt = clock.elapsed();
            });
            // This type fetches an ordinary address instead of posting a service document. The
            // others all send the same Probe document, so one registered answer serves them
            // whatever their type.
            if (type == cInternet::HttpGetRequest)
                request->GetPage(env.service.url(QStringLiteral("/plain")), -1);
            else
                request->startServiceRequest(type, kRequest);
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(tracked.cbegin(), tracked.cend(),
                                     [](const Tracked &t) { return t.completions > 0; }),
            10000);
        // The latest completion sets how long to wait before the creator-freed requests are
        // checked: 1200 ms after it, which is past the one-second delay. If it came at 300 ms and
        // the clock shows 1350, another 150 ms remain; a negative rest becomes 0.
        qint64 lastCompletion = 0;
        for (const Tracked &t : std::as_const(tracked))
            lastCompletion = qMax(lastCompletion, t.completedAt);

        // Self-freeing requests are gone as soon as the event loop has run.
        for (int type = 0; type < 26; ++type) {
            if (expectedFreeing(type) == FreedBy::Itself)
                QTRY_VERIFY2(!tracked[type].request, qPrintable(QString::number(type)));
        }
        // Type 11 has to outlive the others, or its delay would not have been kept.
        QVERIFY(tracked[11].request);

        // The single message goes a second after its signal.
        QTRY_VERIFY_WITH_TIMEOUT(!tracked[11].request, 5000);
        // The delay is a full second; 950 leaves 50 ms for timers that fire a little early.
        QVERIFY2(tracked[11].destroyedAt - tracked[11].completedAt >= 950,
            qPrintable(QString::number(tracked[11].destroyedAt - tracked[11].completedAt)));

        // Creator-freed requests stay, whatever happened, until the creator frees them.
        QTest::qWait(int(qMax<qint64>(0, lastCompletion + 1200 - clock.elapsed())));
        for (int type = 0; type < 26; ++type) {
            QCOMPARE(tracked[type].completions, 1);
            if (expectedFreeing(type) == FreedBy::Creator) {
                QVERIFY2(tracked[type].request, qPrintable(QString::number(type)));
                // The result has to be readable long after the signal, since the creator may look
                // at it at any time before freeing the object.
                QCOMPARE(tracked[type].request->requestOk, answered);
                tracked[type].request->deleteLater();
            }
        }
        for (int type = 0; type < 26; ++type)
            QTRY_VERIFY(!tracked[type].request);
    }

    void freeingTableCoversEveryType()
    {
        for (int type = 0; type < 26; ++type) {
            QCOMPARE(cInternet::freesItself(type), expectedFreeing(type) != FreedBy::Creator);
            // Only type 11 has a delay of a second or more. The types freed by their creator are
            // held to a shorter value too, although they do not free themselves.
            QCOMPARE(cInternet::selfFreeDelay(type) >= 1000,
                expectedFreeing(type) == FreedBy::ItselfAfterASecond);
        }
        // Numbers just outside the table, on either side, count as not freeing themselves, so an
        // unknown type is left to its creator.
        QVERIFY(!cInternet::freesItself(-1));
        QVERIFY(!cInternet::freesItself(26));
    }

    void contextIsFreedWhenRequestEnds()
    {
        struct Context : RequestContext {
            explicit Context(bool *gone)
                : gone(gone)
            {
            }
            // Reports the deletion through a pointer to the test's own flag. The flag is declared
            // before the request and so outlives it.
            ~Context() override { *gone = true; }
            bool *gone;
        };
        env.service.onRequest("Probe", ServiceAnswer::garbage());
        bool gone = false;
        cInternet request;
        // The request takes ownership and deletes the context itself; the test must not.
        request.requestContext = new Context(&gone);
        QSignalSpy done(&request, &cInternet::RequestComplete);
        // The check sits inside the slot because the order matters: the context has to be gone
        // when the signal is sent, not merely some time later. The undecipherable answer shows
        // that this holds without usable content too.
        connect(&request, &cInternet::RequestComplete, this,
            [&] { QVERIFY2(gone, "context still held when the request reported its end"); });
        request.startServiceRequest(cInternet::UpdateChannelRequest, kRequest);
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(!request.requestContext);
    }

    void requestStaysAliveWhileItsCopyRuns()
    {
        // 48 MiB make the copy long enough to be still under way, as a rule, when the request is
        // told to delete itself.
        env.service.onPath("/big", ServiceAnswer::sized(48 * 1024 * 1024));
        QTemporaryDir target;
        auto *request = new cInternet;
        QSignalSpy done(request, &cInternet::RequestComplete);
        QStringList order;
        connect(request, &cInternet::copyFinished, this,
            [&order](bool ok) { order << (ok ? "copied" : "copy failed"); });
        connect(request, &QObject::destroyed, this, [&order] { order << "destroyed"; });
        request->GetPageToFile(env.service.url(QStringLiteral("/big")), -1);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        QVERIFY(request->requestOk);
        // The name is taken now because the request and its temporary file are gone by the time it
        // is needed again.
        const QString temporary = request->tempFile->fileName();
        QCOMPARE(QFileInfo(temporary).size(), qint64(48 * 1024 * 1024));
        QCOMPARE(request->bytesReceived, qint64(48 * 1024 * 1024));
        request->WriteToFile(target.filePath(QStringLiteral("big.bin")));
        // Asks for deletion straight after the copy was started. The object has to put off its end
        // until the copy has finished, since the temporary file it owns is the source.
        request->deleteLater();
        // Either the source file is still there or the copy no longer needs it.
        QVERIFY(QFile::exists(temporary) || order.contains("copied"));
        // Compares the order as well as the events: "destroyed" first, or "copy failed", does not
        // match.
        QTRY_COMPARE_WITH_TIMEOUT(order, (QStringList {"copied", "destroyed"}), 20000);
        QCOMPARE(
            QFileInfo(target.filePath(QStringLiteral("big.bin"))).size(), qint64(48 * 1024 * 1024));
        QVERIFY(!QFile::exists(temporary));
    }

    void destroyingRequestMidTransferSendsNothing()
    {
        env.service.onRequest("Probe", ServiceAnswer::noAnswer());
        auto *request = new cInternet;
        QSignalSpy done(request, &cInternet::RequestComplete);
        request->startServiceRequest(cInternet::UpdateChannelRequest, kRequest);
        // Waits until the service has the request, so the delete below interrupts a transfer that
        // is really running.
        QVERIFY(env.service.waitForRequests(1));
        delete request;
        // Gives a signal queued before the delete the chance to arrive. The spy is a separate
        // object and stays valid after its sender is gone.
        QTest::qWait(50);
        QCOMPARE(done.count(), 0);
    }
};

VELMORA_TEST_MAIN(RequestLifetimeTest)
#include "tst_requestlifetime.moc"
