/*
 * Runs SingleInstance against real local sockets: who becomes primary, where the socket lies, who
 * may open it and which messages arrive. initTestCase points XDG_RUNTIME_DIR at a temporary folder
 * first, because server names are derived from the environment; tests that change a variable put
 * it back before their checks. The listener lives in the test's thread, so messages that must
 * arrive go through sendFromThread while a QSignalSpy counts what comes out. Each test function
 * claims names of its own, which keeps its sockets apart from the others'.
 */
#include "TestMain.h"

#include "core/SingleInstance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// Sends from a thread of its own: the listening side answers only through the event loop of
// the test's thread.
bool sendFromThread(const QString &server, const QString &message, int timeoutMs = 5000)
{
    // The worker writes this through a reference; it is read only after wait() has reported the
    // thread's end, so the two never touch it together.
    bool result = false;
    std::unique_ptr<QThread> thread(
        QThread::create([&] { result = SingleInstance::sendMessage(server, message, timeoutMs); }));
    thread->start();
    // wait(5) gives up after 5 ms while the sender still runs, and processEvents() then lets the
    // listener accept and answer. A plain wait() would block the listener until the sender timed
    // out.
    while (!thread->wait(5))
        QCoreApplication::processEvents();
    return result;
}

QByteArray header(quint32 length)
{
    uchar bytes[4];
    qToBigEndian(length, bytes);
    // The size is passed explicitly because the bytes may be zero: header(10) is 00 00 00 0A, and
    // would otherwise end up empty.
    return QByteArray(reinterpret_cast<const char *>(bytes), 4);
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so none of them runs without the
        // private folder.
        QVERIFY(m_runtime.isValid());
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void firstListensSecondFindsIt()
    {
        SingleInstance first(QStringLiteral("claim-test"));
        SingleInstance second(QStringLiteral("claim-test"));
        SingleInstance other(QStringLiteral("claim-test-other"));
        QCOMPARE(first.claim(), SingleInstance::Role::Primary);
        // first is still in scope here, so its claim holds; the same name must lead to it.
        QCOMPARE(second.claim(), SingleInstance::Role::Secondary);
        QCOMPARE(other.claim(), SingleInstance::Role::Primary);
        QVERIFY(first.serverName() != other.serverName());
        QVERIFY(first.serverName().startsWith(m_runtime.path() + QLatin1Char('/')));
    }

    // Two programs with different data folders must not meet on one socket, so the folder is part
    // of what the name is derived from.
    void nameFollowsTheDataFolder()
    {
        const QString before = SingleInstance::serverName(QStringLiteral("x"));
        const QByteArray data = qgetenv("XDG_DATA_HOME");
        QTemporaryDir otherData;
        qputenv("XDG_DATA_HOME", QFile::encodeName(otherData.path()));
        const QString after = SingleInstance::serverName(QStringLiteral("x"));
        // Restored before the checks, since a failed QVERIFY returns at once and would leave the
        // changed variable to later tests.
        qputenv("XDG_DATA_HOME", data);
        QVERIFY(!before.isEmpty());
        QVERIFY(before != after);
        QCOMPARE(SingleInstance::serverName(QStringLiteral("x")), before);
    }

    void socketIsOwnerOnly()
    {
        SingleInstance instance(QStringLiteral("mode-test"));
        QCOMPARE(instance.claim(), SingleInstance::Role::Primary);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(instance.serverName()).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        // 077 selects the rights of group and others: 0700 gives 0, while 0755 gives 055 and
        // fails.
        QCOMPARE(int(st.st_mode & 077), 0);
    }

    // Without a runtime folder the sockets go into a folder of the user's own in the cache
    // folder. A name another user could have taken first in the shared temporary folder
    // (here: a file of that name) plays no part; what stands in the way of the own folder is
    // refused, never followed.
    void privateFolderWithoutRuntimeDir_data()
    {
        QTest::addColumn<QString>("planted"); // what is in the way of the own folder
        QTest::addColumn<bool>("usable");
        QTest::newRow("nothing there") << QString() << true;
        // This folder is planted with mode 0777. It is usable, but the checks at the end want it
        // closed to group and others, so claiming has to tighten it.
        QTest::newRow("open folder") << QStringLiteral("folder") << true;
        QTest::newRow("file") << QStringLiteral("file") << false;
        QTest::newRow("link to a folder") << QStringLiteral("link") << false;
    }
    void privateFolderWithoutRuntimeDir()
    {
        QFETCH(QString, planted);
        QFETCH(bool, usable);
        QTemporaryDir temp;
        QTemporaryDir cache;
        const QString own = cache.path() + QStringLiteral("/velmora-runtime");
        const QByteArray ownPath = QFile::encodeName(own);
        if (planted == QLatin1String("folder")) {
            QCOMPARE(::mkdir(ownPath.constData(), 0700), 0);
            // The mode given to mkdir is cut by the umask (0777 with umask 022 becomes 0755);
            // chmod sets it exactly.
            QCOMPARE(::chmod(ownPath.constData(), 0777), 0);
        } else if (planted == QLatin1String("file"))
            QVERIFY(QFile(own).open(QIODevice::WriteOnly));
        else if (planted == QLatin1String("link"))
            QCOMPARE(::symlink(QFile::encodeName(temp.path()).constData(), ownPath.constData()), 0);
        // What another user of the machine may have put under the old predictable name.
        QFile squatter(temp.path() + QStringLiteral("/velmora-") + QString::number(::geteuid()));
        QVERIFY(squatter.open(QIODevice::WriteOnly));
        squatter.close();

        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        // Construction and claim both run in the changed environment. serverName() is asked after
        // the restore and must still give the fallback path.
        SingleInstance instance(QStringLiteral("fallback"));
        const SingleInstance::Role role = instance.claim();
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("XDG_CACHE_HOME", cacheHome);
        // qgetenv gives the same empty array for an unset and an empty variable; both end up
        // unset.
        if (tmpdir.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdir);

        if (!usable) {
            QVERIFY(instance.serverName().isEmpty());
            QCOMPARE(role, SingleInstance::Role::Failed);
            return;
        }
        QCOMPARE(role, SingleInstance::Role::Primary);
        QCOMPARE(QFileInfo(instance.serverName()).path(), own);
        struct stat st;
        // lstat does not follow a link, so this proves a real folder stands there.
        QCOMPARE(::lstat(ownPath.constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(int(st.st_mode & 077), 0);
    }

    void messageIsDelivered_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("word") << QStringLiteral("quit") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("utf-8") << QStringLiteral("Grüße | ✓ vlradio|channelid|7") << true;
        // The limit counts bytes. The letter a takes one byte in UTF-8, so the character count
        // equals the byte count, and the next row is over by exactly one.
        QTest::newRow("largest") << QString(SingleInstance::MaxMessageBytes, QLatin1Char('a'))
                                 << true;
        QTest::newRow("too long") << QString(SingleInstance::MaxMessageBytes + 1, QLatin1Char('a'))
                                  << false;
    }

    void messageIsDelivered()
    {
        QFETCH(QString, message);
        QFETCH(bool, delivered);
        SingleInstance instance(QStringLiteral("message-test"));
        QCOMPARE(instance.claim(), SingleInstance::Role::Primary);
        QSignalSpy received(&instance, &SingleInstance::messageReceived);
        QCOMPARE(sendFromThread(instance.serverName(), message), delivered);
        if (delivered) {
            QTRY_COMPARE(received.size(), 1);
            QCOMPARE(received.at(0).at(0).toString(), message);
        } else {
            // Absence cannot be waited for, so the event loop runs a while to give a wrong signal
            // time to show up.
            QTest::qWait(50);
            QCOMPARE(received.size(), 0);
        }
    }

    void nobodyListening()
    {
        const QString name = SingleInstance::serverName(QStringLiteral("nobody"));
        QVERIFY(!SingleInstance::isListening(name));
        // With no listener to serve, the call can run directly in the test's thread.
        QVERIFY(!SingleInstance::sendMessage(name, QStringLiteral("quit"), 500));
    }

    void probeIsIgnored()
    {
        SingleInstance instance(QStringLiteral("probe-test"));
        QCOMPARE(instance.claim(), SingleInstance::Role::Primary);
        QSignalSpy received(&instance, &SingleInstance::messageReceived);
        QVERIFY(SingleInstance::isListening(instance.serverName()));
        QVERIFY(SingleInstance::isListening(instance.serverName()));
        QTest::qWait(100);
        QCOMPARE(received.size(), 0);
        // The listener still serves whoever comes next.
        QVERIFY(sendFromThread(instance.serverName(), QStringLiteral("after")));
        QTRY_COMPARE(received.size(), 1);
    }

    void brokenSendersAreDropped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("half a header") << QByteArray("\0\0", 2);
        // Ten bytes are announced, three follow.
        QTest::newRow("cut message") << header(10) + QByteArray("abc");
        QTest::newRow("oversized") << header(SingleInstance::MaxMessageBytes + 1) + "x";
    }

    void brokenSendersAreDropped()
    {
        QFETCH(QByteArray, bytes);
        SingleInstance instance(QStringLiteral("broken-test"));
        QCOMPARE(instance.claim(), SingleInstance::Role::Primary);
        QSignalSpy received(&instance, &SingleInstance::messageReceived);
        {
            // The inner scope closes the connection with the message still incomplete; the waits
            // let the listener see first the bytes, then the disconnect.
            QLocalSocket socket;
            socket.connectToServer(instance.serverName());
            QVERIFY(socket.waitForConnected(1000));
            socket.write(bytes);
            QVERIFY(socket.waitForBytesWritten(1000));
            QTest::qWait(100);
        }
        QTest::qWait(100);
        QCOMPARE(received.size(), 0);
        QVERIFY(sendFromThread(instance.serverName(), QStringLiteral("next")));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("next"));
    }

    void staleSocketIsTakenOver()
    {
        const QString name = SingleInstance::serverName(QStringLiteral("stale-test"));
        // What a killed listener leaves: a socket file nobody accepts on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        // Strictly less leaves at least one zero byte of the cleared address as the terminator.
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // bind creates the socket file; without listen() nobody accepts, and closing the
        // descriptor leaves the file behind.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(name));

        SingleInstance instance(QStringLiteral("stale-test"));
        QCOMPARE(instance.claim(), SingleInstance::Role::Primary);
        QSignalSpy received(&instance, &SingleInstance::messageReceived);
        // A delivered message shows that the new owner really listens under the old name.
        QVERIFY(sendFromThread(instance.serverName(), QStringLiteral("hello")));
        QTRY_COMPARE(received.size(), 1);
    }

private:
    QTemporaryDir m_runtime;
};

VELMORA_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
