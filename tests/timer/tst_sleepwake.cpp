/*
 * Checks what the timer helper does around system sleep: the wake time it asks for, its verdict on
 * the wake helper's version, and the delay lock it holds at logind. The calculations run against a
 * recording helper in memory, while the sleep tests run a real SleepWatcher against fake services
 * on a private bus. The clock stands still at TimerTestStore::fixedNow(), so planned offsets give
 * exact seconds. Bus and clock are set once; store, fakes and watcher are new for each test.
 */
#include "FakeLogind.h"
#include "FakeWakeHelper.h"
#include "PrivateSystemBus.h"
#include "TestMain.h"
#include "TimerTestStore.h"

#include "core/LogindClient.h"
#include "timer/SleepWatcher.h"
#include "timer/SystemGlue.h"
#include "timer/VelmoraTimer.h"
#include "timer/WakeHelperClient.h"

#include <QElapsedTimer>

#include <memory>

using namespace velmora::test;

// Lets the enum travel in a QVariant, as the test data columns and QFETCH need.
Q_DECLARE_METATYPE(WakeHelper::Result)

class TestSleepWake : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        VelmoraTimer::setClock([] { return TimerTestStore::fixedNow(); });
        m_bus = PrivateSystemBus::start();
        // A failure here skips every test of the class, so the tests use m_bus without checking
        // it.
        QVERIFY2(m_bus, "no private system bus (dbus-daemon missing?)");
    }

    void init()
    {
        m_store = std::make_unique<TimerTestStore>();
        // The connection stays registered under the default name after this temporary handle is
        // gone; cleanup() removes it.
        QVERIFY(SqlConnection::openReadOnly(
            QString::fromLatin1(QSqlDatabase::defaultConnection), m_store->path())
                    .isOpen());
    }

    // Taken down from user to used: the watcher before the services it talks to, those before
    // their bus connections, and the database connection before its store. Resetting a pointer
    // that a test never filled does nothing.
    void cleanup()
    {
        m_watcher.reset();
        m_helper.reset();
        m_logind.reset();
        m_bus->disconnectAll();
        SqlConnection::remove(QString::fromLatin1(QSqlDatabase::defaultConnection));
        m_store.reset();
    }

    void wakeRequest_data()
    {
        QTest::addColumn<int>("offset"); // 0: nothing planned
        QTest::addColumn<int>("wake"); // 0: no request
        QTest::newRow("none planned") << 0 << 0;
        // The wake is due 120 s before the recording: 3600 - 120 = 3480.
        QTest::newRow("an hour ahead") << 3600 << 3480;
        // 154 - 120 = 34 is raised to the minimum of 35; the next two rows show 35 reached exactly
        // and 36 passing unchanged.
        QTest::newRow("154 s ahead") << 154 << 35;
        QTest::newRow("155 s ahead") << 155 << 35;
        QTest::newRow("156 s ahead") << 156 << 36;
        // Started 300 s ago and 3600 s long, it still runs; the negative lead also ends at 35.
        QTest::newRow("running") << -300 << 35;
    }

    void wakeRequest()
    {
        QFETCH(int, offset);
        QFETCH(int, wake);
        if (offset != 0)
            m_store->plan(TimerTestStore::fixedNow(), offset, 3600);
        RecordingWakeHelper helper;
        QCOMPARE(do_wakeUp(helper), unsigned(wake));
        // The returned seconds and the request sent have to agree, and a result of 0 means that
        // nothing was sent at all.
        QCOMPARE(helper.wakes, wake == 0 ? QList<quint32>() : QList<quint32> {quint32(wake)});
    }

    void versionCheck_data()
    {
        QTest::addColumn<WakeHelper::Result>("result");
        QTest::addColumn<unsigned>("version");
        QTest::addColumn<int>("repair");
        QTest::newRow("23") << WakeHelper::Result::Ok << 23u << 0;
        QTest::newRow("22") << WakeHelper::Result::Ok << 22u << 4;
        QTest::newRow("none") << WakeHelper::Result::Ok << 0u << 4;
        // The call's result is judged before the version: a command error gives 2 although the
        // version answered is 23.
        QTest::newRow("command error") << WakeHelper::Result::CommandError << 23u << 2;
        QTest::newRow("unreachable") << WakeHelper::Result::Unreachable << 0u << 3;
    }

    void versionCheck()
    {
        QFETCH(WakeHelper::Result, result);
        QFETCH(unsigned, version);
        QFETCH(int, repair);
        RecordingWakeHelper helper;
        helper.result = result;
        helper.versionAnswer = version;
        QCOMPARE(do_checkVersion(helper), repair);
    }

    void versionOverTheBus_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("repair");
        QTest::newRow("23") << 23 << 0;
        QTest::newRow("22") << 22 << 4;
        QTest::newRow("none") << -1 << 4;
    }

    void versionOverTheBus()
    {
        QFETCH(int, version);
        QFETCH(int, repair);
        m_helper = std::make_unique<FakeWakeHelper>(m_bus->address());
        QVERIFY(m_helper->isReady());
        m_helper->setVersion(version);
        // Puts the real client between the check and the helper, on a connection of its own.
        WakeHelperClient client(m_bus->connect(QStringLiteral("client")), 2000);
        QCOMPARE(do_checkVersion(client), repair);
    }

    void sleepAsksForTheWakeThenLetsGo_data()
    {
        QTest::addColumn<int>("helper"); // 0 none, 1 answering, 2 silent
        QTest::newRow("answering helper") << 1;
        QTest::newRow("no helper") << 0;
        QTest::newRow("silent helper") << 2;
    }

    void sleepAsksForTheWakeThenLetsGo()
    {
        QFETCH(int, helper);
        m_store->plan(TimerTestStore::fixedNow(), 3600, 1800);
        if (helper != 0) {
            m_helper = std::make_unique<FakeWakeHelper>(m_bus->address(),
                helper == 1 ? FakeWakeHelper::Mode::Answer : FakeWakeHelper::Mode::Silent);
            QVERIFY(m_helper->isReady());
        }
        makeWatcher();
        // The watcher takes its lock when it is built, not when sleep is announced.
        QCOMPARE(m_logind->inhibitCalls().size(), 1);
        QCOMPARE(m_logind->inhibitCalls().at(0).what, QStringLiteral("sleep"));
        QCOMPARE(m_logind->inhibitCalls().at(0).mode, QStringLiteral("delay"));
        QVERIFY(m_logind->isInhibitorOpen(0));

        QElapsedTimer clock;
        clock.start();
        m_logind->emitPrepareForSleep(true);
        // The wake request is bounded at 2 s; the lock is let go right after.
        QTRY_VERIFY_WITH_TIMEOUT(!m_logind->isInhibitorOpen(0), 4000);
        // Leaves room above the 2 s bound, so a silent helper passes while a longer wait fails.
        QVERIFY2(clock.elapsed() < 3500, QByteArray::number(clock.elapsed()).constData());
        // The silent helper has received the request too; it only never answers. 3600 - 120 =
        // 3480.
        if (m_helper)
            QCOMPARE(m_helper->wakeRequests(), QList<quint32> {3480});
        // No new lock is taken until the system is awake again; the second one, index 1, follows
        // the signal with false.
        QCOMPARE(m_logind->inhibitCalls().size(), 1);

        m_logind->emitPrepareForSleep(false);
        QTRY_COMPARE(m_logind->inhibitCalls().size(), 2);
        QVERIFY(m_logind->isInhibitorOpen(1));
    }

    void sleepWithNothingPlannedSendsNothing()
    {
        m_helper = std::make_unique<FakeWakeHelper>(m_bus->address());
        makeWatcher();
        m_logind->emitPrepareForSleep(true);
        QTRY_VERIFY(!m_logind->isInhibitorOpen(0));
        // Checking at once is enough, because a wake request would have gone out before the lock
        // was let go.
        QVERIFY(m_helper->wakeRequests().isEmpty());
    }

private:
    void makeWatcher()
    {
        // The fake has to be on the bus before the watcher is built, or the first lock request
        // would find nobody.
        m_logind = std::make_unique<FakeLogind>(m_bus->address());
        QVERIFY(m_logind->isReady());
        const QDBusConnection bus = m_bus->connect(QStringLiteral("timer"));
        m_watcher = std::make_unique<SleepWatcher>(
            std::make_unique<LogindClient>(bus), std::make_unique<WakeHelperClient>(bus, 2000));
        // The signal's match rule reaches the bus before a test sends it.
        PrivateSystemBus::sync(bus);
    }

    // Declared first and so destroyed last, after everything that may still hold a connection to
    // it.
    std::unique_ptr<PrivateSystemBus> m_bus;
    std::unique_ptr<TimerTestStore> m_store;
    std::unique_ptr<FakeLogind> m_logind;
    std::unique_ptr<FakeWakeHelper> m_helper;
    std::unique_ptr<SleepWatcher> m_watcher;
};

VELMORA_TEST_MAIN(TestSleepWake)
#include "tst_sleepwake.moc"
