/*
 * Runs the background updater against the scripted service and checks that a run reports its start
 * and its end once, sends what it should and then makes room for the next. Answers are scripted
 * first; startRecorded() then hooks a RunRecord to the worker, and runEnded() turns the event loop
 * until worker and thread are gone. The run's callbacks refer to the record directly, so a test
 * must see its run end before the record goes out of scope. The splash flag, run bound and
 * transfer time-out are process-wide and are set again before each test.
 */
#include "GeneratedCatalogue.h"
#include "MessageCapture.h"
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "service/ShellFlags.h"
#include "service/cInternet.h"
#include "service/db_updater.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <atomic>

using namespace velmora::test;

namespace
{

const QByteArray kDecl = "<?xml version=\"1.0\"?>";

// The seven requests that wait for the splash page to close, the usage report PlayInfo among them.
// The ping and VersionCheck are left out because they go out earlier.
const QStringList kCatalogueRoots = {"UpdateDB", "UpdateSenderRating", "UpdateListen",
    "UpdateTopsender", "UpdatePodListen", "PlayInfo", "UpdateSendungen"};

// What the GUI thread saw of one run.
struct RunRecord {
    // These pointers become null when the worker and its thread are destroyed, which is how
    // runEnded() knows that nothing of the run is left.
    QPointer<db_updater> worker;
    QPointer<QThread> thread;
    int canStart = 0;
    int ready = 0;
    bool signalsOnGuiThread = true;
    // Stays at -1 until canStartNow has been delivered, so a missing signal cannot pass for a
    // count of 0.
    int requestsAtCanStart = -1;
    // Atomic because it is written on the run's thread and read by the test on the GUI thread.
    std::atomic<quint32> maskAtReady {0};
};

// Starts a run whose two signals are counted on the GUI thread.
bool startRecorded(RunRecord &record, QObject *receiver, const ServiceDouble &service)
{
    // The callback gets the worker before its signals are counted. When a run is already in flight
    // startRun returns false and the record keeps its defaults. Record, receiver and service are
    // captured by reference or pointer and must outlive the run.
    return db_updater::startRun([&record, receiver, &service](db_updater *worker) {
        record.worker = worker;
        // The worker must already belong to its own thread here. If this were the GUI thread, the
        // pointer would never become null and runEnded() would time out.
        record.thread = worker->thread();
        // The receiver lives on the GUI thread, so the signal is queued and the lambda runs there,
        // not on the run's thread.
        QObject::connect(worker, &db_updater::canStartNow, receiver, [&record, &service] {
            ++record.canStart;
            // Counted on delivery, not on emission. The number is exact only while the splash page
            // holds back further requests; with the page closed, catalogue requests may already
            // have been added.
            record.requestsAtCanStart = service.requestCount();
            // Once false it stays false, so one delivery on a wrong thread is enough to fail the
            // check.
            record.signalsOnGuiThread &= QThread::currentThread() == qApp->thread();
        });
        QObject::connect(worker, &db_updater::dbupdateReady, receiver, [&record] {
            ++record.ready;
            record.signalsOnGuiThread &= QThread::currentThread() == qApp->thread();
        });
        // Read on the run's own thread, where the mask lives.
        QObject::connect(
            worker, &db_updater::dbupdateReady, worker,
            [&record, worker] { record.maskAtReady = worker->doneMask; }, Qt::DirectConnection);
    });
}

} // namespace

class SyncRunTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;
    // Receiver of the run's signals, on the GUI thread: of a class of the test's own, whose
    // deliveries the ThreadSanitizer run's annotations of Qt reach (scripts/test --tsan).
    struct GuiReceiver : QObject {
    } gui;

    // Gives the ping, the version check and the seven catalogue requests the same answer. Tests
    // that want another answer for one of them script it after this call, replacing the one set
    // here.
    void scriptAll(const ServiceAnswer &answer)
    {
        env.service.onPath("/ping.html", answer);
        env.service.onRequest("VersionCheck", answer);
        for (const QString &root : kCatalogueRoots)
            env.service.onRequest(root, answer);
    }

    // Waits for the run's thread to be gone and the next run to be allowed.
    static bool runEnded(const RunRecord &record, int timeoutMs = 10000)
    {
        // qWaitFor keeps the event loop turning, which the queued signals need to be delivered.
        // All three conditions must hold: objects already gone do not by themselves allow a new
        // start.
        return QTest::qWaitFor(
            [&record] {
                return record.worker.isNull() && record.thread.isNull() &&
                    !db_updater::runInFlight();
            },
            timeoutMs);
    }

    QStringList catalogueRootsSent() const
    {
        QStringList roots;
        for (const ServiceRequest &r : env.service.requests()) {
            if (kCatalogueRoots.contains(r.root))
                roots << r.root;
        }
        // Sorted because the order in which these requests arrive is not fixed. Duplicates are
        // kept, so a request sent twice shows up in the list and in its size.
        roots.sort();
        return roots;
    }

private Q_SLOTS:
    void initTestCase() { ShellFlags::splashClosed = true; }

    void init()
    {
        env.freshService();
        // Tests shorten these limits, and as they are static a short value would otherwise carry
        // over into the next test.
        cInternet::setTransferTimeout(30000);
        db_updater::setRunBound(60000);
        ShellFlags::splashClosed = true;
        ShellFlags::playInfoPending = false;
        for (const char *table : {"listen_time", "recording_time", "podcast_usage", "pdb_podcasts"})
            env.exec(QStringLiteral("delete from ") + QLatin1String(table));
        // Due rating list, one row for the usage report: all seven requests post.
        env.setSetting("SenderRating_Time", QString());
        env.exec("insert into listen_time (stream_id,von,bis,url,durationconnect) values "
                 "(1,'20300101100000','20300101101000','',10)");
    }

    // A test that failed half way may leave its run going; this gives it up to 10 seconds to
    // finish before the test object is torn down.
    void cleanupTestCase() { QTRY_VERIFY_WITH_TIMEOUT(!db_updater::runInFlight(), 10000); }

    void oneRunEndToEnd()
    {
        MessageCapture log;
        // Well-formed XML with a root nobody asked for: the steps must still count as finished.
        // Only the ping and the usage report get a proper answer below.
        scriptAll(ServiceAnswer::xml(kDecl + "<Unexpected/>"));
        env.service.onPath("/ping.html", ServiceAnswer::plain("pong", "text/html"));
        env.service.onRequest(
            "PlayInfo", ServiceAnswer::xml(kDecl + "<PlayInfoResp><Resp>1</Resp></PlayInfoResp>"));
        ShellFlags::splashClosed = false;

        RunRecord run;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(startRecorded(run, &gui, env.service));
        // Starting returns at once; the run goes on by itself.
        QVERIFY(clock.elapsed() < 1000);
        QTRY_COMPARE_WITH_TIMEOUT(run.canStart, 1, 10000);
        // canStartNow came before any catalogue request, and none goes while the splash shows.
        QCOMPARE(run.requestsAtCanStart, 2);
        // Ten polling periods are long enough for a worker that ignored the splash flag to give
        // itself away with a third request.
        QTest::qWait(10 * db_updater::splashPollMs);
        QCOMPARE(env.service.requestCount(), 2);
        QCOMPARE(run.ready, 0);

        ShellFlags::splashClosed = true;
        QTRY_COMPARE_WITH_TIMEOUT(run.ready, 1, 10000);
        QCOMPARE(run.maskAtReady.load(), db_updater::allDone);
        QVERIFY(runEnded(run));
        // Checked again after the thread is gone, so that a signal emitted a second time late in
        // the run is noticed.
        QCOMPARE(run.canStart, 1);
        QCOMPARE(run.ready, 1);
        QVERIFY(run.signalsOnGuiThread);

        const QList<ServiceRequest> seen = env.service.requests();
        // Two requests before the splash page closes plus the seven after it. Only the first two
        // have a fixed order; the rest are compared as sorted lists.
        QCOMPARE(seen.size(), 9);
        QCOMPARE(seen[0].method, QByteArray("GET"));
        QCOMPARE(seen[0].path, QByteArray("/ping.html"));
        QCOMPARE(seen[1].root, QStringLiteral("VersionCheck"));
        QStringList expected = kCatalogueRoots;
        expected.sort();
        QCOMPARE(catalogueRootsSent(), expected);
        // The confirmed report emptied its table.
        QCOMPARE(env.rows("select count(*) from listen_time"), QStringList("0"));

        for (const char *line : {"db_updater start", "ping received ", "version_info komplett",
                 "db_update komplett", "db_listen_update komplett", "db_topsender_update komplett",
                 "db_podlisten_update komplett", "db_sendungen_update komplett",
                 "send run info komplett", "senderrating update komplett", "db_updater exit"})
            QVERIFY2(log.containing(QLatin1String(line)).size() == 1, line);
    }

    void runEndsAfterTheLastPodcastReport()
    {
        scriptAll(ServiceAnswer::serverError());
        env.service.onPath("/feed1", ServiceAnswer::serverError());
        // Answers 300 ms late, so this report can still be open when the others are done. The run
        // has to outlast it.
        env.service.onPath("/feed2", ServiceAnswer::serverError().delayed(300));
        env.service.onPath("/feed3",
            ServiceAnswer::plain(
                kDecl + "<rss><channel><title>T</title></channel></rss>", "application/rss+xml"));
        for (int i = 1; i <= 3; ++i)
            env.exec(QStringLiteral("insert into pdb_podcasts (id, url, podcast_status) values "
                                    "(%1, '%2', 1)")
                         .arg(900 + i)
                         .arg(env.service.url(QStringLiteral("/feed%1").arg(i))));
        env.exec("insert into pdb_podcasts (id, url, podcast_status) values (950, 'x', 0)");

        RunRecord run;
        QVERIFY(startRecorded(run, &gui, env.service));
        QTRY_COMPARE_WITH_TIMEOUT(run.ready, 1, 10000);
        // The feeds are counted only after the run has ended, so a request repeated late would be
        // included.
        QVERIFY(runEnded(run));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(
                env.service.requestsForPath(QStringLiteral("/feed%1").arg(i).toUtf8()).size(), 1);
    }

    void everyRunEnds_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::addColumn<int>("transferTimeout");
        QTest::newRow("HTTP 500") << ServiceAnswer::serverError() << 30000;
        QTest::newRow("garbage") << ServiceAnswer::garbage() << 30000;
        QTest::newRow("nothing scripted (404)") << ServiceAnswer::withStatus(404) << 30000;
        // With no answer at all only the transfer time-out ends a request. It is cut to 300 ms
        // here, as 30 seconds for a single request would exceed what runEnded() allows.
        QTest::newRow("service silent") << ServiceAnswer::noAnswer() << 300;
    }
    void everyRunEnds()
    {
        QFETCH(ServiceAnswer, answer);
        QFETCH(int, transferTimeout);
        cInternet::setTransferTimeout(transferTimeout);
        scriptAll(answer);
        // The second round shows that a failed run leaves nothing behind that blocks the next.
        // canStart must be 1 each time, although the ping and version check failed too.
        for (int i = 0; i < 2; ++i) {
            RunRecord run;
            QVERIFY(startRecorded(run, &gui, env.service));
            QVERIFY(runEnded(run));
            QCOMPARE(run.canStart, 1);
            QCOMPARE(run.ready, 1);
            QCOMPARE(run.maskAtReady.load(), db_updater::allDone);
        }
        // The failed report left its row for the next one.
        QCOMPARE(env.rows("select count(*) from listen_time"), QStringList("1"));
        QVERIFY(!ShellFlags::playInfoPending);
    }

    // A request that trickles forever never trips the transfer time-out: the bound ends the run.
    void hungRequestEndsByTheBound()
    {
        MessageCapture log;
        scriptAll(ServiceAnswer::serverError());
        env.service.onRequest("UpdateListen",
            ServiceAnswer::xml(
                kDecl + "<UpdateListenResp>" + QByteArray(200000, ' ') + "</UpdateListenResp>")
                .trickled(1, 100));
        // The transfer time-out is still the 30 seconds set in init(), and the wait below lasts
        // 15. A run that ends within that time can only have been ended by this 1.5 second bound.
        db_updater::setRunBound(1500);
        RunRecord run;
        QVERIFY(startRecorded(run, &gui, env.service));
        QVERIFY(runEnded(run, 15000));
        QCOMPARE(run.ready, 1);
        // The bound must also mark the step that was cut off as done, so the mask is as complete
        // as after a normal run.
        QCOMPARE(run.maskAtReady.load(), db_updater::allDone);
        QCOMPARE(log.containing(QStringLiteral("db_listen_update komplett")).size(), 1);

        // The next run goes out again.
        env.service.onRequest("UpdateListen", ServiceAnswer::serverError());
        db_updater::setRunBound(60000);
        RunRecord next;
        QVERIFY(startRecorded(next, &gui, env.service));
        QVERIFY(runEnded(next));
        QCOMPARE(next.ready, 1);
    }

    // The bound is not spent on the splash page: a run that waited long still sends its requests.
    void splashWaitIsNotBounded()
    {
        scriptAll(ServiceAnswer::serverError());
        db_updater::setRunBound(400);
        ShellFlags::splashClosed = false;
        RunRecord run;
        QVERIFY(startRecorded(run, &gui, env.service));
        QTRY_COMPARE_WITH_TIMEOUT(run.canStart, 1, 10000);
        // Waits twice as long as the 400 ms bound. If the bound included the splash wait, the run
        // would be over by now and the seven requests would never go out.
        QTest::qWait(800);
        QVERIFY(db_updater::runInFlight());
        ShellFlags::splashClosed = true;
        QVERIFY(runEnded(run));
        QCOMPARE(catalogueRootsSent().size(), 7);
    }

    void twoStartsMakeOneRun()
    {
        scriptAll(ServiceAnswer::serverError());
        RunRecord first;
        RunRecord second;
        QVERIFY(startRecorded(first, &gui, env.service));
        // The first run is still in flight, so this start is refused, and the single ping and
        // version check below show that it caused no traffic.
        QVERIFY(!startRecorded(second, &gui, env.service));
        QVERIFY(second.worker.isNull());
        QVERIFY(runEnded(first));
        QCOMPARE(env.service.requestsForPath("/ping.html").size(), 1);
        QCOMPARE(env.service.requests("VersionCheck").size(), 1);
        QCOMPARE(catalogueRootsSent().size(), 7);

        RunRecord again;
        QVERIFY(startRecorded(again, &gui, env.service));
        QVERIFY(runEnded(again));
        // Two in total: requests are reset once per test, so the first run's ping is still
        // counted.
        QCOMPARE(env.service.requestsForPath("/ping.html").size(), 2);
    }

    // The GUI thread never waits on the run, also while it stores a large catalogue.
    void guiThreadKeepsTurning()
    {
        scriptAll(ServiceAnswer::serverError());
        env.service.onRequest("UpdateDB", ServiceAnswer::xml(generatedCatalogue(3000)));
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer tick;
        tick.setInterval(10);
        // The timer fires every 10 ms as long as the event loop turns. If the GUI thread were
        // blocked for 2.5 seconds, the next tick would come late and record a gap of about 2500,
        // above the limit of 2000.
        connect(&tick, &QTimer::timeout, this,
            [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
        RunRecord run;
        sinceTick.start();
        tick.start();
        QVERIFY(startRecorded(run, &gui, env.service));
        QVERIFY(runEnded(run, 60000));
        tick.stop();
        QVERIFY2(longestGap < 2000, qPrintable(QString::number(longestGap)));
        // Proves that the 3000 channels were really stored during the measurement; without them a
        // short gap would say nothing.
        QCOMPARE(
            env.rows("select count(*) from rdb_channels where id <= 3000"), QStringList("3000"));
    }
};

VELMORA_TEST_MAIN(SyncRunTest)
#include "tst_syncrun.moc"
