// The real program, offscreen, in a fresh home with its own data folder: it gets ready, keeps
// one instance, stores what it should and ends cleanly on SIGTERM; bad settings and a missing
// skin end it with their exit codes.

#include "ServiceDouble.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "shell/AppConfig.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

using namespace velmora::test;

namespace
{
// The program is copied into a folder of its own: the timer helper beside the built one must
// not be started by a test.
class Installation
{
public:
    explicit Installation(const TestIniValues &values, bool withSkin = true)
        : m_data(values)
    {
        m_ok = QDir().mkpath(m_root.path() + QStringLiteral("/bin")) &&
            QDir().mkpath(m_root.path() + QStringLiteral("/home")) &&
            QDir().mkpath(m_root.path() + QStringLiteral("/run")) &&
            QFile::copy(QStringLiteral(VELMORA_PROGRAM), program()) &&
            QFile::setPermissions(m_root.path() + QStringLiteral("/run"),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (withSkin)
            m_ok = m_ok && QDir().mkpath(m_data.path() + QStringLiteral("/skins")) &&
                QFile::copy(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/liborvikSkin.so"),
                    m_data.path() + QStringLiteral("/skins/liborvikSkin.so"));
    }

    bool ok() const { return m_ok; }
    TestDataDir &data() { return m_data; }
    QString program() const { return m_root.path() + QStringLiteral("/bin/velmora"); }
    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString userData() const
    {
        return home() + QStringLiteral("/.local/share/velmora GmbH/velmora-Player/");
    }

    std::unique_ptr<QProcess> start(const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), m_data.path());
        // No session bus: the credential store answers "none" at once.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program(), arguments);
        return process;
    }

private:
    QTemporaryDir m_root;
    TestDataDir m_data;
    bool m_ok = false;
};

bool waitForOutput(QProcess *process, QByteArray *seen, const QByteArray &text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!seen->contains(text)) {
        if (deadline.hasExpired() || process->state() == QProcess::NotRunning)
            return seen->contains(text);
        process->waitForReadyRead(100);
        *seen += process->readAll();
    }
    return true;
}

TestIniValues iniFor(const ServiceDouble &service)
{
    TestIniValues values;
    values.modus = QStringLiteral("DEBUG");
    values.servicePort = service.port();
    values.extra.insert(QStringLiteral("player/def_skin"), QStringLiteral("orvikSkin"));
    return values;
}
} // namespace

class SmokeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsSingleAndEndsCleanly()
    {
        ServiceDouble service;
        Installation install(iniFor(service));
        QVERIFY(install.ok());
        auto first = install.start();
        QByteArray out;
        QVERIFY2(waitForOutput(first.get(), &out, "player ready", 20000), out.constData());

        // The active copy of the plug-in lives in the user's skins folder.
        QVERIFY(QFile::exists(install.userData() + QStringLiteral("skins/liborvikSkin.so")));

        // A second start hands its argument over and leaves.
        auto second = install.start({QStringLiteral("vlradio%257Cchannelid%257C5")});
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY2(waitForOutput(first.get(), &out, "extern call queued: vlradio|channelid|5 ", 5000),
            out.constData());

        ::kill(pid_t(first->processId()), SIGTERM);
        QVERIFY(first->waitForFinished(10000));
        out += first->readAll();
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(out.contains("exit application"));

        // The store, read the way the program reads it.
        QCOMPARE(AppConfig::instance().load(install.data().iniPath()), QString());
        {
            Database store(install.userData() + QStringLiteral("vl_db.db"));
            QVERIFY(store.isOpen());
            QCOMPARE(store.GetDBSettings(QStringLiteral("DB_VERSION"), true), QStringLiteral("8"));
            QCOMPARE(store.GetDBSettings(QStringLiteral("PlayerVersion"), true), QStringLiteral("3.03.7"));
            QVERIFY(!store.GetDBSettings(QStringLiteral("PlayerMainWindowWidth"), true).isEmpty());
            QVERIFY(!store.GetDBSettings(QStringLiteral("PlayerMainWindowPosY"), true).isEmpty());
        }
        // The file log of the diagnostic mode.
        QFile log(install.home() + QStringLiteral("/velmora.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("exit application"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("withSkin");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("missing key") << "cipher/key" << QString() << true << 2;
        QTest::newRow("malformed pattern") << "cipher/pattern" << "XYZ" << true << 2;
        QTest::newRow("no skin anywhere") << "player/def_skin" << "orvikSkin" << false << 1;
        QTest::newRow("skin name with a folder") << "player/def_skin" << "../orvikSkin" << true << 1;
    }

    void refusals()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, withSkin);
        QFETCH(int, exitCode);
        ServiceDouble service;
        TestIniValues values = iniFor(service);
        if (key == QLatin1String("cipher/key"))
            values.cipherKey = value;
        else if (key == QLatin1String("cipher/pattern"))
            values.cipherPattern = value;
        else
            values.extra.insert(key, value);
        Installation install(values, withSkin);
        QVERIFY(install.ok());
        auto process = install.start();
        QVERIFY(process->waitForFinished(20000));
        const QByteArray out = process->readAll();
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QVERIFY2(process->exitCode() == exitCode, out.constData());
        if (exitCode == 1)
            QVERIFY(out.contains("fehler beim laden der skin: "));
        else
            QVERIFY(out.contains("velmora.ini"));
    }
};

VELMORA_TEST_MAIN(SmokeTest)
#include "tst_smoke.moc"
