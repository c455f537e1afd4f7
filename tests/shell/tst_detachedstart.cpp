// Starting the other program: it gets nothing of ours (its standard streams are /dev/null), runs
// in a session of its own, and a program that cannot run is reported.

#include "TestMain.h"

#include "core/DetachedStart.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

class DetachedStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Orphans come to this process, so the started ones can be waited for here.
    void initTestCase() { QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0); }
    void cleanupTestCase()
    {
        // The started processes that failed their exec ended here.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) { }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    void startedProgramHoldsOnlyTheStandardStreams()
    {
        // What a player holds without close-on-exec: a file, a socket pair, a pipe.
        QTemporaryDir folder;
        const QByteArray file = QFile::encodeName(folder.filePath(QStringLiteral("vl_db.db")));
        const int held = ::open(file.constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(held >= 0);
        int sockets[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
        int pipeEnds[2];
        QCOMPARE(::pipe(pipeEnds), 0);
        auto closeAll = qScopeGuard([&] {
            for (int fd : {held, sockets[0], sockets[1], pipeEnds[0], pipeEnds[1]})
                ::close(fd);
        });

        // The started program lists its descriptors once it runs: the loader's own files come
        // and go before that, an inherited descriptor would be in the list.
        const QString report = folder.filePath(QStringLiteral("descriptors"));
        QString error;
        const qint64 pid =
            DetachedStart::start(QStringLiteral(DESCRIPTOR_REPORT), {report}, &error);
        QVERIFY2(pid > 0, qPrintable(error));
        auto end = qScopeGuard([pid] {
            ::kill(pid_t(pid), SIGKILL);
            ::waitpid(pid_t(pid), nullptr, 0);
        });
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 30000);
        QFile listed(report);
        QVERIFY(listed.open(QIODevice::ReadOnly));
        QCOMPARE(listed.readAll(), QByteArray("0 1 2\n"));
        // A session of its own: a signal to ours does not reach it. The program waits to be
        // ended, so the id is still its own.
        QVERIFY(::getsid(pid_t(pid)) != ::getsid(0));
        // Not even our standard streams: a reader of our output sees its end when we end.
        for (int stream = 0; stream <= 2; ++stream) {
            QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(stream)),
                QStringLiteral("/dev/null"));
        }
    }

    void argumentsArriveAsGiven()
    {
        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("out"));
        const qint64 pid = DetachedStart::start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\" > \"$0\""), out,
                QStringLiteral("a b"), QStringLiteral("ü")});
        QVERIFY(pid > 0);
        QCOMPARE(::waitpid(pid_t(pid), nullptr, 0), pid_t(pid));
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), QStringLiteral("a b|ü|"));
    }

    void programThatCannotRunIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << "velmoraTimer" << false;
        QTest::newRow("not executable") << "velmoraTimer" << true;
    }
    void programThatCannotRunIsReported()
    {
        QFETCH(QString, name);
        QFETCH(bool, present);
        QTemporaryDir folder;
        const QString program = folder.filePath(name);
        if (present) {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
        }
        QString error;
        QCOMPARE(DetachedStart::start(program, {}, &error), qint64(-1));
        QVERIFY(!error.isEmpty());
    }
};

VELMORA_TEST_MAIN(DetachedStartTest)
#include "tst_detachedstart.moc"
