// The desktop's credential store as it is: a real Secret Service (gnome-keyring) on a session bus
// of this program's own, never the user's. Skipped where gnome-keyring is not installed.

#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "store/Database.h"
#include "store/KeychainCredentialStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/types.h>

using velmora::test::TempDatabase;
using velmora::test::TestDataDir;

namespace
{

QByteArray g_busPid;

// A session bus of the test's own, before anything reaches for one: the key ring daemon and
// QtKeychain both meet there, and the user's session bus is never touched.
void startPrivateBus()
{
    // The tests' bus configuration: nothing is started on it by activation.
    const QByteArray command = "dbus-daemon --config-file='" VELMORA_SOURCE_DIR
                               "/tests/support/session-bus.conf' --fork --print-address=1 "
                               "--print-pid=1";
    FILE *bus = ::popen(command.constData(), "r");
    if (!bus)
        return;
    char line[512];
    QByteArray address;
    if (std::fgets(line, sizeof line, bus))
        address = QByteArray(line).trimmed();
    if (std::fgets(line, sizeof line, bus))
        g_busPid = QByteArray(line).trimmed();
    ::pclose(bus);
    if (!address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

void stopPrivateBus()
{
    if (!g_busPid.isEmpty())
        ::kill(pid_t(g_busPid.toLongLong()), SIGTERM);
}

const QString kService = QStringLiteral("velmora GmbH/keyring-test");

// Waits for a started call's answer while the event loop runs.
struct Answer {
    bool came = false;
    CredentialStore::Result result = CredentialStore::Result::Failed;
    QString value;

    CredentialStore::Done done()
    {
        return [this](CredentialStore::Result r, const QString &v) {
            came = true;
            result = r;
            value = v;
        };
    }
};

} // namespace

class KeyringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            QSKIP("gnome-keyring is not installed");
        QVERIFY2(!g_busPid.isEmpty(), "no private session bus");
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
        QVERIFY(m_runtime.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
            {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                QStringLiteral("--components=secrets")});
        QVERIFY(m_daemon.waitForStarted(10000));
        // The login key ring's password, on standard input.
        m_daemon.write("keyring-test");
        m_daemon.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     QStringLiteral("org.freedesktop.secrets")),
            15000);
    }

    void cleanupTestCase()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_daemon.processId()), SIGCONT);
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
        }
    }

    // The real path: a password written to the key ring reads back, without a local event loop.
    void passwordReadsBack()
    {
        KeychainCredentialStore store(kService);
        Answer written;
        store.startWrite(
            QStringLiteral("CFG_Internet_cloud_pw"), QStringLiteral("geheim"), written.done());
        QTRY_VERIFY_WITH_TIMEOUT(written.came, 15000);
        QCOMPARE(written.result, CredentialStore::Result::Ok);
        Answer read;
        store.startRead(QStringLiteral("CFG_Internet_cloud_pw"), read.done());
        QVERIFY(!read.came);
        QTRY_VERIFY_WITH_TIMEOUT(read.came, 15000);
        QCOMPARE(read.result, CredentialStore::Result::Ok);
        QCOMPARE(read.value, QStringLiteral("geheim"));
    }

    // A key ring that does not answer (the daemon stopped, as a hung one or an unseen unlock
    // prompt): the store opens at once with both reads on their way, the event loop goes on,
    // and both reads end as failed after the time-out.
    void hungKeyRingHoldsNothingUp()
    {
        KeychainCredentialStore store(kService, 1500);
        QVERIFY(::kill(pid_t(m_daemon.processId()), SIGSTOP) == 0);
        TempDatabase file;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(20);
        {
            Database db(file.path(), &store);
            QSignalSpy unreadable(&db, &Database::passwordUnreadable);
            QVERIFY(db.passwordPending(Database::ProxyPasswordKey));
            QVERIFY(db.passwordPending(Database::CloudPasswordKey));
            QTRY_VERIFY_WITH_TIMEOUT(!db.passwordPending(Database::ProxyPasswordKey) &&
                    !db.passwordPending(Database::CloudPasswordKey),
                20000);
            QCOMPARE(unreadable.count(), 2);
            QVERIFY(db.passwordUnread(Database::CloudPasswordKey));
            QVERIFY(ticks > 10);
        }
        QVERIFY(::kill(pid_t(m_daemon.processId()), SIGCONT) == 0);
    }

    // A locked key ring is not "no password": the read answers Locked.
    void lockedKeyRingReadsAsLocked()
    {
        KeychainCredentialStore store(kService);
        Answer written;
        store.startWrite(
            QStringLiteral("CFG_Internet_auth_pw"), QStringLiteral("p"), written.done());
        QTRY_VERIFY_WITH_TIMEOUT(written.came, 15000);
        QCOMPARE(written.result, CredentialStore::Result::Ok);

        QDBusMessage lock = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(QList<QDBusObjectPath> {
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(lock, QDBus::Block, 10000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);

        Answer read;
        store.startRead(QStringLiteral("CFG_Internet_auth_pw"), read.done());
        QTRY_VERIFY_WITH_TIMEOUT(read.came, 30000);
        QCOMPARE(read.result, CredentialStore::Result::Locked);
        QVERIFY(read.value.isEmpty());
    }

private:
    std::unique_ptr<TestDataDir> m_data;
    QTemporaryDir m_runtime;
    QProcess m_daemon;
};

VELMORA_TEST_MAIN_AROUND_APP(KeyringTest, startPrivateBus(), stopPrivateBus())
#include "tst_keyring.moc"
