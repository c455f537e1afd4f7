/*
 * Runs the built timer helper as real processes and checks that one instance per player name
 * stays, that messages and quits reach it, that it starts the player, and that it ends when its
 * store or player is missing. start() gives each process its environment and a log file,
 * waitListening() waits for its socket, and quit() ends it by starting a second process that
 * carries the message. The processes share one runtime folder, so their sockets meet there. Tests
 * judge them by exit code, log text and socket, and cleanup() kills what a failed test leaves
 * behind.
 */
#include "TestFiles.h"
#include "TestMain.h"
#include "TimerTestStore.h"

#include "core/DesktopEntry.h"
#include "core/PlayerHelpers.h"
#include "core/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using velmora::test::TestDataDir;
using velmora::test::TestIniValues;

namespace
{

// One installation: its own ini (and so player name) and the store file the timer helper reads.
struct Installation {
    // Creates the ini and a store with two empty tables, enough for the helper to run with nothing
    // planned.
    explicit Installation(const QString &playerName)
        : name(playerName)
    {
        TestIniValues values;
        values.playerName = playerName;
        data = std::make_unique<TestDataDir>(values);
        const QString file =
            PlayerHelpers::getPath(PlayerHelpers::UserDataPath, playerName) + "vl_db.db";
        const QString connection = QStringLiteral("program-test-") + playerName;
        {
            // The handle has to be gone before the connection is removed below, since Qt warns
            // about removing one still in use; the inner block sees to that.
            QSqlDatabase db = SqlConnection::open(connection, file);
            for (const char *table : {"pdb_sendungen", "pdb_recording_settings"})
                QSqlQuery(db).exec(StoreSchema::createStatement(QLatin1String(table)));
        }
        SqlConnection::remove(connection);
    }

    QString serverName() const
    {
        // For "velmora-Player" the name passed is "velmora-PlayerTimer". The result is also the
        // path of the socket file, which some tests examine directly.
        return SingleInstance::serverName(name + QStringLiteral("Timer"));
    }

    QString name;
    std::unique_ptr<TestDataDir> data;
};

} // namespace

class TestTimerProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(m_logs.isValid());
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        // Set in the test's own environment too, so that serverName() gives the same path here as
        // in the processes that start() launches.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        // Shared by most tests, so each has to end its helper: one still listening would turn the
        // next test's first start into a second one.
        m_main = std::make_unique<Installation>(QStringLiteral("velmora-Player"));
    }

    // Runs after failed tests as well, where the closing quit() was never reached.
    void cleanup()
    {
        for (QProcess *p : std::as_const(m_processes)) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            // The list owns the processes; the pointers that tests hold are valid only until here.
            delete p;
        }
        m_processes.clear();
    }

    void secondStartLeavesTheFirstAlone()
    {
        QProcess *first = start(*m_main);
        QVERIFY(waitListening(*m_main));
        QProcess *second = start(*m_main);
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // Gives the first instance time to react wrongly before it is checked.
        QTest::qWait(200);
        QCOMPARE(first->state(), QProcess::Running);
        // A start without arguments sends no message. This has to be checked before quit(), which
        // sends one itself.
        QVERIFY(!log(first).contains("velmoraTimer: message"));
        QVERIFY(quit(*m_main, first));
    }

    void quitWithNoneRunning()
    {
        QVERIFY(!SingleInstance::isListening(m_main->serverName()));
        QProcess *p = start(*m_main, {QStringLiteral("quit")});
        QVERIFY(p->waitForFinished(10000));
        QCOMPARE(p->exitCode(), 0);
        // The process given "quit" must not stay on as the helper when it finds none.
        QVERIFY(!SingleInstance::isListening(m_main->serverName()));
    }

    // A helper started with another home listens under another socket; a quit given under
    // this home still finds it, and a helper under this home is asked first.
    void quitFindsAHelperStartedWithAnotherHome()
    {
        QTemporaryDir otherHome;
        QVERIFY(otherHome.isValid());
        // The other home has its own store, as any installation does.
        const QString store = QStringLiteral("/.local/share/velmora GmbH/velmora-Player/");
        QVERIFY(QDir().mkpath(otherHome.path() + store));
        // Without a store under the other home, the helper there would end at once, as
        // missingStoreEndsTheProgram() shows.
        QVERIFY(QFile::copy(
            PlayerHelpers::getPath(PlayerHelpers::UserDataPath, m_main->name) + "vl_db.db",
            otherHome.path() + store + "vl_db.db"));
        QProcess *elsewhere = start(*m_main, {}, QString(), false, otherHome.path());
        // The log is the only sign here, because serverName() computes the path for this home, not
        // for the other.
        QTRY_VERIFY_WITH_TIMEOUT(log(elsewhere).contains("velmoraTimer: listening on"), 15000);
        // Nobody answers at this home's socket, so the quit below has to find the helper another
        // way.
        QVERIFY(!SingleInstance::isListening(m_main->serverName()));
        QVERIFY2(quit(*m_main, elsewhere), log(elsewhere).constData());

        QProcess *here = start(*m_main);
        QVERIFY(waitListening(*m_main));
        QProcess *again = start(*m_main, {}, QString(), false, otherHome.path());
        QTRY_VERIFY_WITH_TIMEOUT(log(again).contains("velmoraTimer: listening on"), 15000);
        // With one helper under each home, the first quit ends this home's and the second one
        // reaches the other.
        QVERIFY(quit(*m_main, here));
        QTest::qWait(300);
        QCOMPARE(again->state(), QProcess::Running);
        QVERIFY(quit(*m_main, again));
    }

    void twoArgumentsForwardTheFirst()
    {
        QProcess *first = start(*m_main);
        QVERIFY(waitListening(*m_main));
        // Only "hello" is forwarded; had the second argument gone along as a message, the first
        // instance would have ended.
        QProcess *sender = start(*m_main, {QStringLiteral("hello"), QStringLiteral("quit")});
        QVERIFY(sender->waitForFinished(10000));
        QCOMPARE(sender->exitCode(), 0);
        QTRY_VERIFY(log(first).contains("velmoraTimer: message hello"));
        QTest::qWait(200);
        QCOMPARE(first->state(), QProcess::Running);
        // Ends the helper too, although it is in upper case and has a second word.
        QVERIFY(quit(*m_main, first, QStringLiteral("QUIT now")));
        QVERIFY(log(first).contains("velmoraTimer: message QUIT now"));
    }

    void twoPlayerNamesTwoInstances()
    {
        Installation other(QStringLiteral("other-Player"));
        QVERIFY(other.serverName() != m_main->serverName());
        QProcess *a = start(*m_main);
        QProcess *b = start(other);
        QVERIFY(waitListening(*m_main));
        QVERIFY(waitListening(other));
        QCOMPARE(a->state(), QProcess::Running);
        QCOMPARE(b->state(), QProcess::Running);
        // The quit is bound to the player name: it ends b and leaves a running.
        QVERIFY(quit(other, b));
        QCOMPARE(a->state(), QProcess::Running);
        QVERIFY(quit(*m_main, a));
    }

    void fiveAtOnceLeaveOne()
    {
        QList<QProcess *> started;
        for (int i = 0; i < 5; ++i)
            started << start(*m_main);
        // A process that is still starting counts as running, so the count begins at five and
        // falls as the losers leave.
        const auto running = [&started] {
            int n = 0;
            for (QProcess *p : std::as_const(started))
                n += p->state() != QProcess::NotRunning ? 1 : 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 20000);
        // One left is not enough if that one is about to leave as well, so the count is taken
        // again after a pause.
        QTest::qWait(300);
        QCOMPARE(running(), 1);
        QProcess *survivor = nullptr;
        for (QProcess *p : std::as_const(started)) {
            // The losers have to end normally with 0, as any second start does.
            if (p->state() == QProcess::NotRunning)
                QCOMPARE(p->exitCode(), 0);
            else
                survivor = p;
        }
        QVERIFY(SingleInstance::isListening(m_main->serverName()));
        QVERIFY(quit(*m_main, survivor));
    }

    void killedInstanceIsTakenOver()
    {
        QProcess *first = start(*m_main);
        QVERIFY(waitListening(*m_main));
        // Killed once it has put itself on the roster (it says so after): killed while it writes
        // the roster, it would leave the roster's lock behind, and every start and quit of the
        // next half minute would wait for that lock.
        QTRY_VERIFY_WITH_TIMEOUT(log(first).contains("velmoraTimer: listening on"), 15000);
        first->kill();
        QVERIFY(first->waitForFinished(5000));
        // A killed process cannot remove its socket file. The file alone therefore does not mean
        // that a helper listens, and the next start has to take the name over.
        QVERIFY(QFileInfo::exists(m_main->serverName()));
        QVERIFY(!SingleInstance::isListening(m_main->serverName()));

        QProcess *second = start(*m_main);
        QVERIFY(waitListening(*m_main));
        QTest::qWait(200);
        QCOMPARE(second->state(), QProcess::Running);
        QVERIFY(quit(*m_main, second));
    }

    void socketIsOwnerOnly()
    {
        QProcess *p = start(*m_main);
        QVERIFY(waitListening(*m_main));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(m_main->serverName()).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        QCOMPARE(st.st_uid, ::geteuid());
        // 077 keeps the bits of group and others: 0600 gives 0, while 0644 would give 044, which
        // is 36.
        QCOMPARE(int(st.st_mode & 077), 0);
        QVERIFY(quit(*m_main, p));
    }

    // The real watch: the ini's player name leads to the store, a recording planned a minute
    // ahead starts the program "velmora" beside the timer helper (here a stand-in that leaves a
    // mark), and the timer helper keeps running.
    void startsThePlayerBesideIt()
    {
        QTemporaryDir bin;
        const QString timer = bin.filePath(QStringLiteral("velmoraTimer"));
        // The helper looks for the player in its own folder, so a copy in an empty folder decides
        // which "velmora" it finds.
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_TIMER_PROGRAM), timer));
        const QString mark = bin.filePath(QStringLiteral("player-started"));
        QFile player(bin.filePath(QStringLiteral("velmora")));
        QVERIFY(player.open(QIODevice::WriteOnly));
        // Written aside and renamed: the mark appears with its content.
        const QByteArray markPath = QFile::encodeName(mark);
        // "$#" is the number of arguments the script was given. The single quotes keep a path with
        // blanks in one piece.
        player.write("#!/bin/sh\necho \"$#\" > '" + markPath + ".part' && mv '" + markPath +
            ".part' '" + markPath + "'\n");
        // The text has to be flushed and the file made executable before the helper tries to start
        // it.
        player.close();
        player.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // An installation of its own, so no other test meets the planned row.
        Installation planned(QStringLiteral("planned-Player"));
        const QString connection = QStringLiteral("program-test-plan");
        {
            QSqlDatabase db = SqlConnection::open(connection,
                PlayerHelpers::getPath(PlayerHelpers::UserDataPath, planned.name) + "vl_db.db");
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "insert into pdb_sendungen (datum, dauer, status) values (?, 600, 1)"));
            // Taken from the real clock: the helper is another process, so a clock set inside this
            // one would not reach it.
            q.addBindValue(PlayerHelpers::getStringTime(QDateTime::currentDateTime().addSecs(60)));
            QVERIFY(q.exec());
        }

        QProcess *p = start(planned, {}, timer);
        // The first check comes five seconds after the start.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark), 15000);
        QFile started(mark);
        QVERIFY(started.open(QIODevice::ReadOnly));
        QCOMPARE(started.readAll().trimmed(), QByteArray("0")); // no arguments
        // It keeps its login item, naming the program where it runs.
        QFile entry(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
            QStringLiteral("/autostart/velmoraTimer.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The leading newline keeps the match off the TryExec line, which also contains "Exec=".
        QVERIFY(entry.readAll().contains(
            "\nExec=" + DesktopEntry::quotedExecArgument(timer).toUtf8() + "\n"));
        QCOMPARE(p->state(), QProcess::Running);
        QVERIFY(quit(planned, p));
        SqlConnection::remove(connection);
    }

    // A helper whose player was removed ends at once and takes its login item with it.
    void missingPlayerDropsTheLoginItem()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString timer = bin.filePath(QStringLiteral("velmoraTimer"));
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_TIMER_PROGRAM), timer));
        const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
        const QString entryPath = config + QStringLiteral("/autostart/velmoraTimer.desktop");
        QDir().mkpath(QFileInfo(entryPath).path());
        QFile entry(entryPath);
        QVERIFY(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The entry has to name this very copy, since an entry for another program is left in
        // place.
        entry.write("[Desktop Entry]\nType=Application\nName=velmoraTimer\nExec=" +
            DesktopEntry::quotedExecArgument(timer).toUtf8() + "\n");
        entry.close();

        // This installation has its store, so the missing player is the only reason to end.
        QProcess *p = start(*m_main, {}, timer);
        QVERIFY(p->waitForFinished(15000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        QVERIFY2(log(p).contains("is gone"), log(p).constData());
        QVERIFY(!QFileInfo::exists(entryPath));
        // The helper ended by itself; no quit was sent.
        QVERIFY(!SingleInstance::isListening(m_main->serverName()));
    }

    // Without a display the notice goes to the log; the program ends and creates nothing.
    void missingStoreEndsTheProgram()
    {
        // Has a name of its own because its store is deleted, while the other tests still need
        // theirs.
        Installation empty(QStringLiteral("empty-Player"));
        const QString file =
            PlayerHelpers::getPath(PlayerHelpers::UserDataPath, empty.name) + "vl_db.db";
        QVERIFY(QFile::remove(file));
        QProcess *p = start(empty, {}, QString(), true);
        QVERIFY(p->waitForFinished(15000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        // Decoded as UTF-8 for the umlaut in the message; the full file path has to be named as
        // well.
        QVERIFY2(
            QString::fromUtf8(log(p)).contains(
                QStringLiteral("Fehler beim Öffnen der Datenbank (") + file + QLatin1Char(')')),
            log(p).constData());
        // SQLite creates a missing file when it opens one for writing, so this shows that the
        // failed start left no empty database behind.
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!SingleInstance::isListening(empty.serverName()));
    }

private:
    // Returns without waiting for the process to come up; a test waits with waitListening() or for
    // a line in the log. An empty program means the built helper, an empty home the test's own.
    QProcess *start(const Installation &installation, const QStringList &arguments = {},
        const QString &program = QString(), bool withoutDisplay = false,
        const QString &home = QString())
    {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!home.isEmpty()) {
            env.insert(QStringLiteral("HOME"), home);
            // Set along with HOME, because an inherited XDG_DATA_HOME would win over it and lead
            // back to the first home's store.
            env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        }
        if (withoutDisplay) {
            // The platform choice goes too, or an inherited "offscreen" would stand in for a
            // display.
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QString::fromLatin1(name));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), installation.data->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // No logind, no wake helper: the machine's own system bus is never reached.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + m_runtime.path() + QStringLiteral("/no-system-bus"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // Each process writes to a file of its own, errors included, so log() never mixes two of
        // them. The first gets timer-1.log; the line below uses the number already raised.
        p->setStandardOutputFile(m_logs.filePath(QStringLiteral("timer-%1.log").arg(++m_serial)));
        p->setProperty("log", m_logs.filePath(QStringLiteral("timer-%1.log").arg(m_serial)));
        p->start(program.isEmpty() ? QStringLiteral(VELMORA_TIMER_PROGRAM) : program, arguments);
        m_processes << p;
        return p;
    }

    // Reads the whole file anew on each call, so it can be polled while the process writes; a log
    // not yet there reads as empty.
    static QByteArray log(QProcess *p)
    {
        QFile file(p->property("log").toString());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Asks every 20 ms for up to 15 s. It returns a bool so that QVERIFY in the test itself stops
    // that test on failure.
    bool waitListening(const Installation &installation)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            if (SingleInstance::isListening(installation.serverName()))
                return true;
            // Keeps the event loop running, which QProcess needs to notice that a process has
            // ended.
            QTest::qWait(20);
        }
        return false;
    }

    // Ends a running instance the way an update does and checks that it went.
    bool quit(const Installation &installation, QProcess *running,
        const QString &message = QStringLiteral("quit"))
    {
        // The sender runs under this test's home, even when the running helper was started with
        // another.
        QProcess *sender = start(installation, {message});
        if (!sender->waitForFinished(10000) || sender->exitCode() != 0)
            return false;
        // A kill or crash does not count: the helper has to leave by itself with 0. The sender's
        // own success is checked first, as it only shows that the message was handled.
        return running->waitForFinished(10000) && running->exitStatus() == QProcess::NormalExit &&
            running->exitCode() == 0;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_logs;
    std::unique_ptr<Installation> m_main;
    QList<QProcess *> m_processes;
    // Counts on across all tests, so no log file is used twice.
    int m_serial = 0;
};

VELMORA_TEST_MAIN(TestTimerProgram)
#include "tst_timerprogram.moc"
