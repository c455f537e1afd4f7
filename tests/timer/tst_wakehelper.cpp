#include "BusDouble.h"
#include "PrivateSystemBus.h"
#include "TestMain.h"

#include "timer/SystemGlue.h"
#include "timer/WakeHelperClient.h"
#include "timer/WakeHelperProtocol.h"
#include "timer/wakehelper/TimerfdWakeAlarm.h"
#include "timer/wakehelper/WakeAlarm.h"
#include "timer/wakehelper/WakeHelperService.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>

#include <memory>
#include <unistd.h>

using namespace velmora::test;

namespace
{

// polkit's authority on the private bus: answers every CheckAuthorization with one verdict and
// records what it was asked.
class FakePolkit
{
public:
    struct Check {
        QString subjectKind;
        QString subjectName;
        QString action;
        uint flags = 0;
    };

    // The verdict is fixed for the object's lifetime. A test that needs another one makes a new
    // object.
    FakePolkit(const QString &address, bool allow)
        : m_allow(allow)
    {
        m_double =
            std::make_unique<BusDouble>(address, QStringLiteral("org.freedesktop.PolicyKit1"),
                QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
                [this](const QDBusMessage &call, QDBusConnection &bus) { handle(call, bus); });
    }

    bool isReady() const { return m_double->isReady(); }
    // Returns a copy taken under the lock that handle() also uses for adding, so the caller can go
    // through it while further requests arrive.
    QList<Check> checks() const
    {
        QMutexLocker locker(&m_lock);
        return m_checks;
    }

private:
    void handle(const QDBusMessage &call, QDBusConnection &bus)
    {
        const QVariantList args = call.arguments();
        // The five arguments are subject, action, details, flags and cancellation id. Anything
        // else gets an error reply, so the caller is not left waiting for its timeout.
        if (call.member() != QLatin1String("CheckAuthorization") || args.size() != 5) {
            bus.send(call.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), call.member()));
            return;
        }
        Check check;
        // The subject is a structure of a kind and a map from text to variant, and has to be read
        // in exactly that order.
        const QDBusArgument subject = args.at(0).value<QDBusArgument>();
        subject.beginStructure();
        subject >> check.subjectKind;
        subject.beginMap();
        // Every entry is read to its end, as the reading position moves on only that way, but only
        // "name" is kept.
        while (!subject.atEnd()) {
            QString key;
            QDBusVariant value;
            subject.beginMapEntry();
            subject >> key >> value;
            subject.endMapEntry();
            if (key == QLatin1String("name"))
                check.subjectName = value.variant().toString();
        }
        subject.endMap();
        subject.endStructure();
        check.action = args.at(1).toString();
        check.flags = args.at(3).toUInt();
        {
            // Recorded before the reply goes out, so a test that has its answer also finds the
            // check in the list. The lock is released before sending.
            QMutexLocker locker(&m_lock);
            m_checks << check;
        }
        QDBusArgument result;
        result.beginStructure();
        // The second value says that no further challenge, such as a password, could change the
        // verdict.
        result << m_allow << false;
        // Even an empty map must name its key and value types, or the reply would not have the
        // signature the caller expects.
        result.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
        result.endMap();
        result.endStructure();
        bus.send(call.createReply(QVariantList {QVariant::fromValue(result)}));
    }

    bool m_allow;
    mutable QMutex m_lock;
    QList<Check> m_checks;
    // Declared last and so destroyed first: its handler uses the list and the lock above.
    std::unique_ptr<BusDouble> m_double;
};

// Records the alarms instead of arming any.
class FakeAlarm : public WakeAlarm
{
public:
    // A refusal fills in the error and leaves the list as it was, so an entry in `armed` means
    // that the alarm was accepted.
    bool arm(uint uid, quint32 seconds, QString *error) override
    {
        if (fail) {
            *error = QStringLiteral("refused by the test");
            return false;
        }
        armed << qMakePair(uid, seconds);
        return true;
    }
    // Returns what the test has set, independently of `armed`, so idling can be tested without a
    // request.
    bool hasPending() const override { return pending; }

    QList<QPair<uint, quint32>> armed;
    bool pending = false;
    bool fail = false;
};

// An empty name stands for success, which lets the data tables hold the expected error as a plain
// string.
QString errorName(const QDBusPendingCall &call)
{
    return call.isError() ? call.error().name() : QString();
}

} // namespace

class TestWakeHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_bus = PrivateSystemBus::start();
        QVERIFY2(m_bus, "no private system bus (dbus-daemon missing?)");
    }

    void cleanup()
    {
        // The service holds the address of m_alarm and a connection to the bus, so it goes before
        // either is touched. Assigning a new FakeAlarm clears the flags and the list but keeps
        // that address.
        m_service.reset();
        m_polkit.reset();
        m_bus->disconnectAll();
        m_alarm = FakeAlarm();
    }

    // Both limits are inclusive: 35 s and MaxSeconds are accepted, 34 s and MaxSeconds + 1 are
    // refused as invalid. An absent polkit has the same outcome as a denial, so a missing
    // authority never lets a request through.
    void wakeRequests_data()
    {
        QTest::addColumn<int>("polkit"); // 0 absent, 1 allows, 2 denies
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<QString>("error");
        const QString invalid = WakeHelperProtocol::errorInvalidArgument();
        const QString denied = WakeHelperProtocol::errorNotAuthorized();
        QTest::newRow("allowed") << 1 << 3480u << QString();
        QTest::newRow("shortest") << 1 << 35u << QString();
        QTest::newRow("too soon") << 1 << 34u << invalid;
        QTest::newRow("zero") << 1 << 0u << invalid;
        QTest::newRow("31 days") << 1 << WakeHelperProtocol::MaxSeconds << QString();
        QTest::newRow("beyond 31 days") << 1 << WakeHelperProtocol::MaxSeconds + 1 << invalid;
        QTest::newRow("denied") << 2 << 3480u << denied;
        QTest::newRow("no polkit") << 0 << 3480u << denied;
    }

    void wakeRequests()
    {
        QFETCH(int, polkit);
        QFETCH(uint, seconds);
        QFETCH(QString, error);
        startService(polkit);
        // Has to be announced before the call. Qt Test also fails the row if the warning does not
        // come.
        if (polkit == 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("polkit")));
        const QDBusPendingCall reply = callHelper(QStringLiteral("WakeUpInSecs"), {seconds});
        QCOMPARE(errorName(reply), error);
        // The request carries only the seconds. The user id comes from the caller's connection,
        // which here belongs to this very process, hence geteuid().
        if (error.isEmpty())
            QCOMPARE(m_alarm.armed,
                (QList<QPair<uint, quint32>> {qMakePair(uint(::geteuid()), seconds)}));
        else
            QVERIFY(m_alarm.armed.isEmpty());
    }

    void polkitJudgesTheCallerWithoutAsking()
    {
        startService(1);
        // callHelper() asks for the connection of the same name, so the unique bus name read here
        // is the one polkit must have been told.
        QDBusConnection client = m_bus->connect(QStringLiteral("client"));
        QVERIFY(!errorName(callHelper(QStringLiteral("WakeUpInSecs"), {3600u})).size());
        const auto checks = m_polkit->checks();
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.at(0).action, WakeHelperProtocol::actionId());
        QCOMPARE(checks.at(0).flags, 0u); // never interactive
        QCOMPARE(checks.at(0).subjectKind, QStringLiteral("system-bus-name"));
        QCOMPARE(checks.at(0).subjectName, client.baseService());
    }

    void versionOnlyWhenAuthorised_data()
    {
        QTest::addColumn<int>("polkit");
        QTest::addColumn<QString>("error");
        QTest::newRow("allowed") << 1 << QString();
        QTest::newRow("denied") << 2 << WakeHelperProtocol::errorNotAuthorized();
    }

    // The version is behind the same authorisation as arming, so a denied caller does not learn
    // even that.
    void versionOnlyWhenAuthorised()
    {
        QFETCH(int, polkit);
        QFETCH(QString, error);
        startService(polkit);
        QDBusPendingReply<uint> reply = callHelper(QStringLiteral("GetVersion"), {});
        QCOMPARE(errorName(reply), error);
        if (error.isEmpty())
            QCOMPARE(reply.value(), WakeHelperProtocol::Version);
    }

    void refusedAlarmIsAnError()
    {
        // The request is valid and polkit allows it, so the error can only come from the alarm. It
        // has a name of its own, distinct from an invalid argument or a denial.
        m_alarm.fail = true;
        startService(1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot arm")));
        QCOMPARE(errorName(callHelper(QStringLiteral("WakeUpInSecs"), {600u})),
            WakeHelperProtocol::errorFailed());
    }

    void endsWhenIdleWithNothingPending()
    {
        m_alarm.pending = true;
        startService(1, 50);
        QSignalSpy idle(m_service.get(), &WakeHelperService::idle);
        // Six idle periods of 50 ms pass without the signal while an alarm is pending. Once the
        // flag is cleared the signal comes without any new call, so the service must look again by
        // itself.
        QTest::qWait(300);
        QCOMPARE(idle.size(), 0);
        m_alarm.pending = false;
        QTRY_COMPARE(idle.size(), 1);
    }

    void kernelAlarmPerUser()
    {
        // A wall-clock timer of the same kind, which never wakes the machine.
        TimerfdWakeAlarm alarm(CLOCK_REALTIME);
        QSignalSpy expired(&alarm, &TimerfdWakeAlarm::expired);
        QString error;
        QVERIFY(alarm.arm(1000, 1, &error));
        QVERIFY(alarm.arm(1000, 60, &error)); // replaces the first
        // The user ids are mere keys here. User 1000 now has 60 s to go and user 1001 one second,
        // so only the latter can expire during the test.
        QVERIFY(alarm.arm(1001, 1, &error));
        QCOMPARE(alarm.pendingUsers(), (QList<uint> {1000, 1001}));
        QVERIFY(alarm.hasPending());
        QTRY_COMPARE_WITH_TIMEOUT(expired.size(), 1, 5000);
        QCOMPARE(expired.at(0).at(0).toUInt(), 1001u);
        QCOMPARE(alarm.pendingUsers(), QList<uint> {1000});
        // The replaced alarm of user 1000 was due at about the same moment, so it would show up in
        // this time if it were still armed.
        QTest::qWait(300);
        QCOMPARE(expired.size(), 1);
    }

    // The installed program, end to end with the timer helper's client, only through calls that
    // never arm an alarm: a test must not be able to wake the machine it runs on.
    void programAnswersTheTimerHelper()
    {
        m_polkit = std::make_unique<FakePolkit>(m_bus->address(), true);
        QVERIFY(m_polkit->isReady());
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Leads the program to the private bus; otherwise it would register on the system bus of
        // the machine.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_bus->address());
        helper.setProcessEnvironment(env);
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(VELMORA_WAKE_HELPER_PROGRAM), QStringList());
        QVERIFY(helper.waitForStarted(5000));
        QDBusConnection client = m_bus->connect(QStringLiteral("client"));
        // A started process is not yet reachable, so the test waits for the service name to appear
        // before it calls.
        QTRY_VERIFY_WITH_TIMEOUT(
            client.interface()->isServiceRegistered(WakeHelperProtocol::serviceName()), 10000);

        WakeHelperClient timerSide(client, 5000);
        QCOMPARE(do_checkVersion(timerSide), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
        // One second below the minimum is refused, so the call goes all the way to the program and
        // back without an alarm being set.
        QCOMPARE(timerSide.wakeUpInSecs(WakeHelperProtocol::MinSeconds - 1),
            WakeHelper::Result::CommandError);

        helper.terminate();
        QVERIFY(helper.waitForFinished(5000));
    }

    void missingHelperIsSaidOnce()
    {
        WakeHelperClient timerSide(m_bus->connect(QStringLiteral("client")), 2000);
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("wake helper cannot be reached.*cannot wake")));
        // Starts at 1 so that the comparison below shows it being set to 0 on failure.
        unsigned version = 1;
        QCOMPARE(timerSide.getVersion(&version), WakeHelper::Result::Unreachable);
        QCOMPARE(version, 0u);
        // The single expected warning has been used up by now; from here on any warning fails the
        // test, which is how a second report would be noticed.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(timerSide.wakeUpInSecs(3480), WakeHelper::Result::Unreachable);
        QCOMPARE(do_wakeUp(timerSide), 0u); // no store open: nothing planned
    }

private:
    // With 0 no polkit is put on the bus, 1 allows and any other value denies. Polkit is ready
    // before the service exists, so the first request already finds it. The default idle time of a
    // minute keeps the service from going idle during a test.
    void startService(int polkit, int idleMs = 60000)
    {
        if (polkit != 0) {
            m_polkit = std::make_unique<FakePolkit>(m_bus->address(), polkit == 1);
            QVERIFY(m_polkit->isReady());
        }
        m_service = std::make_unique<WakeHelperService>(
            m_bus->connect(QStringLiteral("helper")), &m_alarm, idleMs);
        QVERIFY(m_service->registerOn());
    }

    // The service answers on this thread, so the call is made without blocking.
    QDBusPendingCall callHelper(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(WakeHelperProtocol::serviceName(),
            WakeHelperProtocol::objectPath(), WakeHelperProtocol::interfaceName(), method);
        call.setArguments(arguments);
        QDBusPendingCall pending = m_bus->connect(QStringLiteral("client")).asyncCall(call, 10000);
        QElapsedTimer clock;
        clock.start();
        // Each wait runs the event loop, in which the service receives the call and answers it.
        // The limit equals the call's own timeout of 10 s.
        while (!pending.isFinished() && clock.elapsed() < 10000)
            QTest::qWait(5);
        return pending;
    }

    std::unique_ptr<PrivateSystemBus> m_bus;
    std::unique_ptr<FakePolkit> m_polkit;
    std::unique_ptr<WakeHelperService> m_service;
    // Part of the fixture and not created for each service, so a test can set `fail` or `pending`
    // before startService() and read `armed` afterwards.
    FakeAlarm m_alarm;
};

VELMORA_TEST_MAIN(TestWakeHelper)
#include "tst_wakehelper.moc"
