/*
 * Tests LogindClient against a fake logind on a private message bus, so power and inhibitor calls
 * end up in the fake's record. The bus is started once and serves the whole run, while the fake is
 * rebuilt around each test, so call lists and inhibitor numbers start afresh. A typical test opens
 * a client connection, calls the client and compares its answer with what the fake saw. Lock
 * endings are polled for, because the fake learns of them through another channel than the
 * client's return value.
 */
#include "TestMain.h"

#include "FakeLogind.h"
#include "PrivateSystemBus.h"
#include "core/LogindClient.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using velmora::test::FakeLogind;
using velmora::test::PrivateSystemBus;

class TestLogindClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_bus = PrivateSystemBus::start();
        // A failure here makes QtTest skip the test functions, so init() can dereference m_bus
        // unchecked.
        QVERIFY2(m_bus, "no private system bus (dbus-daemon missing?)");
    }

    void init()
    {
        m_logind = std::make_unique<FakeLogind>(m_bus->address());
        QVERIFY(m_logind->isReady());
    }

    void cleanup()
    {
        m_logind.reset();
        // The tests reuse the name "client" for their connections, so they are dropped between
        // tests.
        m_bus->disconnectAll();
    }

    void powerCallsReachLogind_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("power off") << QStringLiteral("PowerOff");
        QTest::newRow("suspend") << QStringLiteral("Suspend");
    }

    void powerCallsReachLogind()
    {
        QFETCH(QString, method);
        LogindClient client(m_bus->connect(QStringLiteral("client")));
        QString error;
        // Any value but "PowerOff" selects suspend(), so a new row for another method needs its
        // own branch here.
        const bool ok =
            method == QLatin1String("PowerOff") ? client.powerOff(&error) : client.suspend(&error);
        QVERIFY2(ok, qPrintable(error));
        // The whole list is compared, so a repeated call fails too. The row "PowerOff" expects
        // exactly "PowerOff(false)", where false is logind's interactive argument.
        QCOMPARE(m_logind->calls(), QStringList {method + QStringLiteral("(false)")});
    }

    void refusalIsLoggedAndReturned()
    {
        m_logind->setRefusal(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        LogindClient client(m_bus->connect(QStringLiteral("client")));
        // Must be registered before the call; the test also fails if the expected warning never
        // comes.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("PowerOff.*refused.*AccessDenied")));
        QString error;
        QVERIFY(!client.powerOff(&error));
        QVERIFY2(error.contains(QLatin1String("AccessDenied")), qPrintable(error));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("inhibitor.*refused.*AccessDenied")));
        QVERIFY(!client.inhibit(
            LogindClient::Inhibitor::Delay, QStringLiteral("sleep"), QStringLiteral("test")));
        QVERIFY(!client.holds(LogindClient::Inhibitor::Delay));
    }

    void inhibitorLastsUntilReleased()
    {
        LogindClient client(m_bus->connect(QStringLiteral("client")));
        QVERIFY(client.inhibit(
            LogindClient::Inhibitor::Delay, QStringLiteral("sleep"), QStringLiteral("finish")));
        QVERIFY(client.inhibit(LogindClient::Inhibitor::Block, QStringLiteral("sleep:idle"),
            QStringLiteral("recording")));
        const auto calls = m_logind->inhibitCalls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0).what, QStringLiteral("sleep"));
        QCOMPARE(calls.at(0).mode, QStringLiteral("delay"));
        QCOMPARE(calls.at(0).why, QStringLiteral("finish"));
        QCOMPARE(calls.at(1).what, QStringLiteral("sleep:idle"));
        QCOMPARE(calls.at(1).mode, QStringLiteral("block"));
        // Inhibitors are numbered in the order they were taken: 0 is the delay lock, 1 the block
        // lock.
        QVERIFY(m_logind->isInhibitorOpen(0));
        QVERIFY(m_logind->isInhibitorOpen(1));

        client.release(LogindClient::Inhibitor::Delay);
        QVERIFY(!client.holds(LogindClient::Inhibitor::Delay));
        // logind ends a lock when the last copy of its descriptor is closed. The client's own
        // state changes at once, but the fake may notice a little later.
        QTRY_VERIFY(!m_logind->isInhibitorOpen(0));
        QVERIFY(m_logind->isInhibitorOpen(1));

        // Taking the same kind again gives up the previous lock.
        QVERIFY(client.inhibit(LogindClient::Inhibitor::Block, QStringLiteral("sleep:idle"),
            QStringLiteral("recording")));
        QTRY_VERIFY(!m_logind->isInhibitorOpen(1));
        QVERIFY(m_logind->isInhibitorOpen(2));
    }

    // A program started while the lock is held (a file manager from a recording's row) does not
    // hold it on: the lock ends when the client lets go.
    void startedProgramDoesNotKeepTheLock()
    {
        LogindClient client(m_bus->connect(QStringLiteral("client")));
        QVERIFY(client.inhibit(LogindClient::Inhibitor::Block, QStringLiteral("sleep:idle"),
            QStringLiteral("recording")));
        QVERIFY(m_logind->isInhibitorOpen(0));
        // Started the plain way, keeping every descriptor that is not closed on exec.
        char program[] = "/bin/sleep";
        // Longer than the five seconds QTRY_VERIFY waits by default, so a descriptor inherited by
        // the child would fail the test instead of vanishing in time.
        char seconds[] = "30";
        char *argv[] = {program, seconds, nullptr};
        pid_t child = -1;
        QCOMPARE(::posix_spawn(&child, program, nullptr, nullptr, argv, environ), 0);
        // Kills and reaps the child even when a later check returns early. It is set up only after
        // a successful spawn, since kill() with a pid of -1 would signal every process it may.
        auto end = qScopeGuard([child] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        });
        client.release(LogindClient::Inhibitor::Block);
        QTRY_VERIFY(!m_logind->isInhibitorOpen(0));
    }

    void locksEndWithTheClient()
    {
        {
            LogindClient client(m_bus->connect(QStringLiteral("client")));
            QVERIFY(client.inhibit(
                LogindClient::Inhibitor::Delay, QStringLiteral("sleep"), QStringLiteral("x")));
            QVERIFY(m_logind->isInhibitorOpen(0));
        }
        QTRY_VERIFY(!m_logind->isInhibitorOpen(0));
    }

    void sleepAndWakeAreHeard()
    {
        // Kept in a variable because the sync below must run on the same connection the client
        // subscribed on.
        const QDBusConnection bus = m_bus->connect(QStringLiteral("client"));
        LogindClient client(bus);
        QSignalSpy spy(&client, &LogindClient::prepareForSleep);
        // The match rule reaches the bus before the signal goes out.
        PrivateSystemBus::sync(bus);
        m_logind->emitPrepareForSleep(true);
        QTRY_COMPARE(spy.size(), 1);
        m_logind->emitPrepareForSleep(false);
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }

    void withoutLogindOneLine()
    {
        m_logind.reset();
        LogindClient client(m_bus->connect(QStringLiteral("client")));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("logind: not reachable")));
        QVERIFY(!client.inhibit(
            LogindClient::Inhibitor::Delay, QStringLiteral("sleep"), QStringLiteral("x")));
        QVERIFY(!client.powerOff());
        QVERIFY(!client.suspend());
        // The pattern matches any non-empty warning, so the repeated inhibit() must fail silently.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QVERIFY(!client.inhibit(
            LogindClient::Inhibitor::Delay, QStringLiteral("sleep"), QStringLiteral("x")));
    }

    void withoutBus()
    {
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("logind: not reachable")));
        // A failed connection still yields a QDBusConnection object, merely an unconnected one,
        // which the client has to cope with.
        LogindClient client(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/velmora-test-bus"), QStringLiteral("none")));
        QString error;
        QVERIFY(!client.powerOff(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!client.inhibit(
            LogindClient::Inhibitor::Block, QStringLiteral("sleep"), QStringLiteral("x")));
        // This connection was not opened through m_bus, so its name is removed from QtDBus by
        // hand.
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    }

private:
    // Declared before the fake, so it is destroyed after it.
    std::unique_ptr<PrivateSystemBus> m_bus;
    std::unique_ptr<FakeLogind> m_logind;
};

VELMORA_TEST_MAIN(TestLogindClient)
#include "tst_logindclient.moc"
