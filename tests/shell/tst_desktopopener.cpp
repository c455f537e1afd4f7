// What the program opens on the desktop (a web link, a local page, a folder) reaches the
// desktop's opener through QDesktopServices as the program installs it, and the opener holds
// nothing of ours: its standard streams are /dev/null, it has no other descriptor and it runs
// in a session of its own. The opener is a stand-in found first in PATH; the real desktop is
// never asked.

#include "TestMain.h"

#include "shell/DesktopOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
QList<int> openDescriptors(qint64 pid)
{
    QList<int> numbers;
    const QStringList entries =
        QDir(QStringLiteral("/proc/%1/fd").arg(pid))
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString &entry : entries)
        numbers << entry.toInt();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Whether the process is in its sleep, its start-up over: the loader and the locale no longer
// hold files of their own for a moment.
bool sleepsAlready(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "sleep")
        return false;
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("nanosleep");
}
} // namespace

class DesktopOpenerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_bin;
    QByteArray m_path;

private Q_SLOTS:
    void initTestCase()
    {
        // The opener ends up as our child once its starter is gone, so it can be waited for.
        QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
        QVERIFY(m_bin.isValid());
        // The stand-in notes its address and its process id, then stays as a plain program
        // whose descriptors can be looked at.
        QFile opener(m_bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\n"
                     "printf '%s\\n%s\\n' \"$$\" \"$1\" > \"$VELMORA_OPENER_REPORT.part\"\n"
                     "mv \"$VELMORA_OPENER_REPORT.part\" \"$VELMORA_OPENER_REPORT\"\n"
                     "exec sleep 60\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
    }

    void cleanupTestCase()
    {
        qputenv("PATH", m_path);
        while (::waitpid(-1, nullptr, WNOHANG) > 0) { }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    void openerHoldsNothingOfOurs_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("web page") << QUrl(QStringLiteral("https://velmora.invalid/hilfe?a=1&b=2"));
        QTest::newRow("plain web page") << QUrl(QStringLiteral("http://velmora.invalid/"));
        QTest::newRow("folder") << QUrl::fromLocalFile(QStringLiteral("/tmp/Meine Aufnahmen"));
    }

    void openerHoldsNothingOfOurs()
    {
        QFETCH(QUrl, url);
        QTemporaryDir folder;
        const QString report = folder.filePath(QStringLiteral("report"));
        qputenv("VELMORA_OPENER_REPORT", QFile::encodeName(report));

        // What the program holds without close-on-exec, and its standard output to a reader.
        int held[2];
        QCOMPARE(::pipe(held), 0);
        auto closeHeld = qScopeGuard([&] {
            ::close(held[0]);
            ::close(held[1]);
        });

        DesktopOpener opener;
        QVERIFY(QDesktopServices::openUrl(url));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 10000);
        QFile written(report);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().split('\n');
        QVERIFY(lines.size() >= 2);
        const qint64 pid = lines.at(0).toLongLong();
        QVERIFY(pid > 0);
        auto end = qScopeGuard([pid] {
            ::kill(pid_t(pid), SIGKILL);
            ::waitpid(pid_t(pid), nullptr, 0);
        });
        QCOMPARE(QUrl::fromEncoded(lines.at(1)), url);

        QTRY_VERIFY_WITH_TIMEOUT(sleepsAlready(pid), 10000);
        QCOMPARE(openDescriptors(pid), QList<int>({0, 1, 2}));
        for (int stream = 0; stream <= 2; ++stream) {
            QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(stream)),
                QStringLiteral("/dev/null"));
        }
        QVERIFY(::getsid(pid_t(pid)) != ::getsid(0));
        QCOMPARE(::getsid(pid_t(pid)), ::getpgid(pid_t(pid)));
    }
};

VELMORA_TEST_MAIN(DesktopOpenerTest)
#include "tst_desktopopener.moc"
