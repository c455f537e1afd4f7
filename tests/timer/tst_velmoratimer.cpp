/*
 * Runs VelmoraTimer against a temporary store and a clock that stands still, and checks when it
 * starts the player, when it pauses and what it reports. A test plans broadcasts relative to
 * m_now, builds the timer with makeTimer() and then calls slotCheckForStart() by hand or lets a
 * short check interval do it. The timer acts on the outside through the callbacks built in
 * environment(), which count and record into m_world, where the tests read the outcome. Rows go
 * into the store before the check that is meant to see them, and the timer is dropped before the
 * store it reads.
 */
#include "TestFiles.h"
#include "TestMain.h"
#include "TimerTestStore.h"

#include "core/AppConfig.h"
#include "core/SingleInstance.h"
#include "store/Database.h"
#include "timer/SystemGlue.h"
#include "timer/VelmoraTimer.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <memory>

using velmora::test::TestDataDir;
using velmora::test::TimerTestStore;

namespace
{

// What the watch did to the world.
struct World {
    // One entry for each launch asked for, so its size is the number of starts.
    QStringList started;
    // Set by the test; the playerRunning callback returns it at the moment it is asked.
    bool playerPresent = false;
    int presenceProbes = 0;
    QStringList notices;
    int quits = 0;
    int autostarts = 0;
    int installs = 0;
};

} // namespace

// Qt Test calls init() and cleanup() around each data row, so rows share no timer, store or
// counters, just the clock function, the configuration and the runtime folder set up once.
class TestVelmoraTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
        // The function reads m_now when called, so the value init() assigns later takes effect
        // without installing the clock again.
        VelmoraTimer::setClock([this] { return m_now; });
        QVERIFY(m_runtime.isValid());
        // Code that looks up the runtime directory in the environment now gets the temporary
        // folder instead of the one of the user's session.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void init()
    {
        m_now = TimerTestStore::fixedNow();
        m_world = World();
        m_store = std::make_unique<TimerTestStore>();
    }

    void cleanup()
    {
        // The timer was given the path of a file in the store's folder, so it has to go first.
        // Resetting an empty pointer does nothing, which covers tests that made no timer or
        // dropped it themselves.
        m_timer.reset();
        m_store.reset();
    }

    // The offset is the planned start in seconds from now, negative once begun. An item counts
    // while offset <= 360 and offset + length >= 0: with 3600 s of length, -3600 ends exactly now
    // and still starts the player, -3601 ended one second ago and does not. Only status 1 and 3
    // qualify, whatever the time.
    void startsWithinSixMinutes_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("started");
        QTest::newRow("361 s ahead") << 361 << 3600 << 1 << false;
        QTest::newRow("360 s ahead") << 360 << 3600 << 1 << true;
        QTest::newRow("due now") << 0 << 3600 << 1 << true;
        QTest::newRow("begun 2 min ago") << -120 << 3600 << 1 << true;
        QTest::newRow("ends right now") << -3600 << 3600 << 1 << true;
        QTest::newRow("ended a second ago") << -3601 << 3600 << 1 << false;
        QTest::newRow("recorded (2)") << 60 << 3600 << 2 << false;
        // Still marked as recording while its broadcast lasts: the player ended meanwhile (it
        // only looks whether the player runs, and records the rest when it had died).
        QTest::newRow("recording (3)") << -60 << 3600 << 3 << true;
        QTest::newRow("recording (3), 360 s ahead") << 360 << 3600 << 3 << true;
        QTest::newRow("recording (3), ended") << -3601 << 3600 << 3 << false;
        QTest::newRow("guide entry (0)") << 60 << 3600 << 0 << false;
    }

    void startsWithinSixMinutes()
    {
        QFETCH(int, offset);
        QFETCH(int, length);
        QFETCH(int, status);
        QFETCH(bool, started);
        m_store->plan(m_now, offset, length, status);
        makeTimer();
        m_timer->slotCheckForStart();
        QCOMPARE(m_world.started.size(), started ? 1 : 0);
        if (started) {
            // Only the end of the path is compared, so the folder the program lies in does not
            // matter.
            QVERIFY(m_world.started.constFirst().endsWith(QLatin1String("/velmora")));
            QCOMPARE(m_timer->nextStart(), m_now.addSecs(offset));
        }
        // A start suspends the checks for the pause; without one they go on. The two results are
        // therefore exact opposites here.
        QCOMPARE(m_timer->isChecking(), !started);
    }

    // The six minutes count from the start less the pre-roll, and the player is kept running to
    // the end plus the post-roll: the item's own options, else those of the defaults row.
    void rollsOfTheOptionsWidenTheSpan_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("own"); // own pre-roll index, -1 for no own row
        QTest::addColumn<int>("defaults"); // the defaults row's pre-roll index, -1 for none
        QTest::addColumn<int>("lead"); // the pre-roll that applies, seconds
        QTest::addColumn<bool>("started");
        // Ten minutes of own pre-roll: 960 s ahead is six minutes before its recording starts.
        QTest::newRow("own 10 min, 960 s ahead") << 960 << 6 << -1 << 600 << true;
        QTest::newRow("own 10 min, 961 s ahead") << 961 << 6 << -1 << 600 << false;
        // The own row replaces the defaults row and is not added to it: 960 - 600 leaves 360 s and
        // starts, while the defaults' 60 s would leave 900 s.
        QTest::newRow("own 10 min over the defaults' 1 min") << 960 << 6 << 1 << 600 << true;
        QTest::newRow("defaults 5 min, 660 s ahead") << 660 << -1 << 5 << 300 << true;
        QTest::newRow("defaults 5 min, 661 s ahead") << 661 << -1 << 5 << 300 << false;
        // Index 0 is an own row that asks for no pre-roll, unlike -1, where no own row exists. It
        // still hides the defaults: 660 - 0 is beyond 360, so nothing starts.
        QTest::newRow("own none over the defaults' 5 min") << 660 << 0 << 5 << 0 << false;
        QTest::newRow("no options at all, 360 s ahead") << 360 << -1 << -1 << 0 << true;
    }
    // nextStart() is compared in the rows without a start too: 961 s ahead with 600 s of lead
    // gives 361 s. The smallest difference in the table is 360, so the floor of 35 never applies
    // here; secondsToNextRecording() covers it.
    void rollsOfTheOptionsWidenTheSpan()
    {
        QFETCH(int, offset);
        QFETCH(int, own);
        QFETCH(int, defaults);
        QFETCH(int, lead);
        QFETCH(bool, started);
        // The returned id ties the item's own options to it, while options stored under id 0 are
        // the defaults row.
        const int id = m_store->plan(m_now, offset, 3600);
        if (own >= 0)
            m_store->options(id, own, 0);
        if (defaults >= 0)
            m_store->options(0, defaults, 0);
        makeTimer();
        m_timer->slotCheckForStart();
        QCOMPARE(m_world.started.size(), started ? 1 : 0);
        QCOMPARE(m_timer->nextStart(), m_now.addSecs(offset - lead));
        // A sleeping machine is woken for the same moment.
        QCOMPARE(VelmoraTimer::getSecsToNextRecording(), qMax(35, offset - lead));
    }

    void postRollKeepsThePlayerRunning_data()
    {
        QTest::addColumn<int>("own"); // own post-roll index, -1 for no own row
        QTest::addColumn<int>("defaults");
        QTest::addColumn<int>("ended"); // seconds since the broadcast's planned end
        QTest::addColumn<bool>("started");
        QTest::newRow("own 15 min, 900 s after the end") << 7 << -1 << 900 << true;
        QTest::newRow("own 15 min, 901 s after the end") << 7 << -1 << 901 << false;
        QTest::newRow("defaults 1 min, 60 s after the end") << -1 << 1 << 60 << true;
        QTest::newRow("defaults 1 min, 61 s after the end") << -1 << 1 << 61 << false;
    }
    void postRollKeepsThePlayerRunning()
    {
        QFETCH(int, own);
        QFETCH(int, defaults);
        QFETCH(int, ended);
        QFETCH(bool, started);
        // Places the end of the broadcast `ended` seconds in the past. For 900 the start is 4500 s
        // ago and the end 900 s ago, so a post-roll of 15 minutes runs out exactly now and still
        // counts; 901 misses it by a second.
        const int id = m_store->plan(m_now, -3600 - ended, 3600);
        if (own >= 0)
            m_store->options(id, 0, own);
        if (defaults >= 0)
            m_store->options(0, 0, defaults);
        makeTimer();
        m_timer->slotCheckForStart();
        QCOMPARE(m_world.started.size(), started ? 1 : 0);
    }

    // The rows go in unsorted, and the one with the earliest date ended 6600 s ago. It must be
    // skipped, or it would hide the item 200 s ahead, which is near enough to start the player.
    void earliestPendingRowCounts()
    {
        m_store->plan(m_now, 3000, 600);
        m_store->plan(m_now, -7200, 600); // over long ago
        m_store->plan(m_now, 200, 600);
        makeTimer();
        m_timer->slotCheckForStart();
        QCOMPARE(m_timer->nextStart(), m_now.addSecs(200));
        QCOMPARE(m_world.started.size(), 1);
    }

    void runningRecordingStartsAgainAfterThePause()
    {
        // The clock stands still while real time passes, so the broadcast is still two minutes old
        // when the second start is due.
        m_store->plan(m_now, -120, 3600);
        // The pause is counted in the check's ticks, which a loaded machine delivers late: the
        // bounds on what follows the pause are generous.
        makeTimer(20, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(m_world.started.size(), 1, 5000);
        QVERIFY(!m_timer->isChecking());
        // The user closes the player at once: nothing happens during the pause …
        QTest::qWait(300);
        QCOMPARE(m_world.started.size(), 1);
        // … and the next check after it starts the player again.
        QTRY_COMPARE_WITH_TIMEOUT(m_world.started.size(), 2, 30000);
    }

    void runningPlayerIsNotStartedButThePauseHolds()
    {
        m_store->plan(m_now, 60, 3600);
        m_world.playerPresent = true;
        makeTimer(20, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_timer->isChecking(), 5000);
        QTest::qWait(300);
        QVERIFY(!m_timer->isChecking());
        // With a check every 20 ms, the 300 ms above would have brought several more probes if
        // finding the player had not begun the pause.
        QCOMPARE(m_world.presenceProbes, 1);
        QVERIFY(m_world.started.isEmpty());
        // The checks resume after the pause (and find the player again at once, so the window
        // in which they run is too short to watch): the presence is asked again.
        QTRY_VERIFY_WITH_TIMEOUT(m_world.presenceProbes >= 2, 30000);
        QVERIFY(m_world.started.isEmpty());
    }

    // A recording that is near or already running gives 35, the smallest wait reported. 0 is kept
    // for "nothing planned", so the two cases stay apart.
    void secondsToNextRecording_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("secs");
        QTest::newRow("20 s ahead") << 20 << 1 << 35;
        QTest::newRow("an hour ahead") << 3600 << 1 << 3600;
        QTest::newRow("running") << -600 << 1 << 35;
        QTest::newRow("none planned") << 3600 << 2 << 0;
    }

    void secondsToNextRecording()
    {
        QFETCH(int, offset);
        QFETCH(int, status);
        QFETCH(int, secs);
        m_store->plan(m_now, offset, 3600, status);
        makeTimer();
        QCOMPARE(VelmoraTimer::getSecsToNextRecording(), secs);
    }

    // The word is looked for anywhere in the text and without regard to case, so "Quitting."
    // matches, but its letters have to be adjacent.
    void messages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("quits");
        QTest::newRow("quit") << QStringLiteral("quit") << true;
        QTest::newRow("capitals") << QStringLiteral("QUIT now") << true;
        QTest::newRow("inside a word") << QStringLiteral("please Quitting.") << true;
        QTest::newRow("shutdown") << QStringLiteral("shutdown") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("split") << QStringLiteral("qu it") << false;
    }

    void messages()
    {
        QFETCH(QString, message);
        QFETCH(bool, quits);
        makeTimer();
        m_timer->OnExternCall(message);
        QCOMPARE(m_timer->quitRequested(), quits);
        QCOMPARE(m_world.quits, quits ? 1 : 0);
    }

    void missingDatabaseIsReportedOnce()
    {
        // The folder "absent" does not exist, so the database cannot be opened there. The
        // constructor itself reports this and asks to quit, before any check has run.
        const QString path = m_store->folder() + QStringLiteral("/absent/vl_db.db");
        makeTimer(5000, 60000, path);
        QCOMPARE(m_world.notices.size(), 1);
        QVERIFY2(
            m_world.notices.constFirst().startsWith(
                QStringLiteral("Fehler beim Öffnen der Datenbank (") + path + QLatin1Char(')')),
            qPrintable(m_world.notices.constFirst()));
        QVERIFY(m_timer->quitRequested());
        QCOMPARE(m_world.quits, 1);
        // Later calls have to cope with the database that is not open: they report nothing more,
        // give 0 seconds and leave no file behind.
        m_timer->slotCheckForStart();
        QCOMPARE(VelmoraTimer::getSecsToNextRecording(), 0);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(m_world.notices.size(), 1);
    }

    void startsWithLoginItemAndInstallCheck()
    {
        // The version check never answers: the install check steps in after its delay.
        versioncheck_returned = false;
        // Blocks the version check until it is released below. The constructor returns all the
        // same, so the check cannot be running on this thread. The lambda holds the semaphore by
        // reference, and so the test waits for the check's return before it goes on.
        QSemaphore release;
        VelmoraTimer::Environment env = environment(5000, 60000, m_store->path());
        env.checkVersion = [&release] { release.acquire(); };
        env.installCheckMs = 50;
        m_timer = std::make_unique<VelmoraTimer>(env);
        QCOMPARE(m_world.autostarts, 1);
        QCOMPARE(gTimer, m_timer.get());
        QTRY_COMPARE_WITH_TIMEOUT(m_world.installs, 1, 2000);
        release.release();
        QTRY_VERIFY(versioncheck_returned);
        m_timer.reset();
        QCOMPARE(gTimer, nullptr);

        // A check that answered leaves the install check nothing to do.
        env.checkVersion = [] {};
        m_timer = std::make_unique<VelmoraTimer>(env);
        // Three times the install delay of 50 ms, long enough for a second install to show up in
        // the count.
        QTest::qWait(150);
        QCOMPARE(m_world.installs, 1);
    }

    void playerPresenceIsItsSocket()
    {
        // mac_player_da() goes by this global name at each call, so changing it changes which
        // instance is looked for. The old name is put back at the end for the tests that follow.
        const QString saved = player_name;
        player_name = QStringLiteral("presence-Player");
        QVERIFY(!mac_player_da());
        {
            // Lives in a scope of its own, so that its end can be seen as the player's end right
            // after it.
            SingleInstance player(player_name);
            QCOMPARE(player.claim(), SingleInstance::Role::Primary);
            QSignalSpy received(&player, &SingleInstance::messageReceived);
            QVERIFY(mac_player_da());
            // Runs the event loop, so that a message sent by the question would have arrived
            // before the count is read.
            QTest::qWait(100);
            // Asking leaves no message behind in the player.
            QCOMPARE(received.size(), 0);
            // The timer helper's own instance is not the player.
            player_name = QStringLiteral("presence-PlayerTimer");
            QVERIFY(!mac_player_da());
            player_name = QStringLiteral("presence-Player");
        }
        QVERIFY(!mac_player_da());
        player_name = saved;
    }

    void readsAStoreNobodyHasOpen()
    {
        m_store->plan(m_now, 100, 600);
        m_store->closeWriter();
        // SQLite removes the write-ahead log when the last connection closes. Its absence shows
        // that the timer will be the first to open the file again.
        QVERIFY(!QFileInfo::exists(m_store->path() + QStringLiteral("-wal")));
        makeTimer();
        QVERIFY(!m_timer->quitRequested());
        m_timer->slotCheckForStart();
        QCOMPARE(m_world.started.size(), 1);
        QVERIFY(m_world.notices.isEmpty());
    }

    void readsWhileThePlayerWrites()
    {
        Database player(m_store->folder() + QStringLiteral("/player.db"));
        QVERIFY(player.isOpen());
        QSqlDatabase writer = player.connection();
        makeTimer(5000, 60000, player.fileName());

        QSqlQuery q(writer);
        // IMMEDIATE takes the write lock at once, so the lock is already held when the check
        // reads.
        QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        q.prepare(
            QStringLiteral("insert into pdb_sendungen (datum, dauer, status) values (?, 3600, 1)"));
        q.addBindValue(PlayerHelpers::getStringTime(m_now.addSecs(100)));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // The open write transaction neither blocks the check nor shows through.
        QElapsedTimer clock;
        clock.start();
        m_timer->slotCheckForStart();
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(m_world.started.isEmpty());
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
        // The same timer finds the row now that it is committed, so a check does not work from
        // what an earlier one read.
        m_timer->slotCheckForStart();
        QCOMPARE(m_world.started.size(), 1);
        // Dropped here because the local database would otherwise close before cleanup() gets to
        // the timer.
        m_timer.reset();
    }

private:
    // The callbacks capture the fixture and not a World, so they go on working after init() has
    // replaced m_world. The version check returns at once and the install delay is a minute, which
    // keeps the install step out of tests that are not about it.
    VelmoraTimer::Environment environment(int checkMs, int pauseMs, const QString &path)
    {
        VelmoraTimer::Environment env;
        env.startDetached = [this](const QString &program) {
            m_world.started << program;
            return true;
        };
        env.playerRunning = [this] {
            ++m_world.presenceProbes;
            return m_world.playerPresent;
        };
        env.notice = [this](const QString &text) { m_world.notices << text; };
        env.quitApplication = [this] { ++m_world.quits; };
        env.autostart = [this] { ++m_world.autostarts; };
        env.checkVersion = [] {};
        env.installHelper = [this] { ++m_world.installs; };
        env.databasePath = path;
        env.checkIntervalMs = checkMs;
        env.pauseMs = pauseMs;
        env.installCheckMs = 60000;
        return env;
    }

    // The default interval of an hour means that no check comes by itself during a test; those
    // that want ticks pass a short one. An empty path stands for the store of the current test.
    void makeTimer(int checkMs = 3600000, int pauseMs = 60000, QString path = QString())
    {
        if (path.isEmpty())
            path = m_store->path();
        m_timer = std::make_unique<VelmoraTimer>(environment(checkMs, pauseMs, path));
    }

    // Members are destroyed in reverse order, so the timer goes before the store and the store
    // before the folders. m_world and m_now go even earlier, which is harmless because cleanup()
    // has dropped the timer by then.
    QTemporaryDir m_runtime;
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<TimerTestStore> m_store;
    std::unique_ptr<VelmoraTimer> m_timer;
    QDateTime m_now;
    World m_world;
};

VELMORA_TEST_MAIN(TestVelmoraTimer)
#include "tst_velmoratimer.moc"
