/*
 * Drives the recording clock by hand: a test sets the injected time, arms planned broadcasts,
 * calls OnTimer() for a single tick, then checks the start and stop entries, the stored status and
 * the engines made. The clock is a singleton, and the store, notices and power control are shared
 * too, so a test works on fresh ids and init() resets the counters and default options in between.
 * EngineFactoryScope picks the engine: the silent one leaves an item connecting, the scripted one
 * lets it record. Connecting and stopping finish through the event loop, which is why many checks
 * wait instead of comparing at once. Slot order matters, because the tick-logging test needs a
 * clock that has not ticked yet.
 */
#include "HostSlots.h"

#include "../playback/ChannelPlayerKit.h"
#include "RecordingKit.h"
#include "TestMain.h"

#include "RecordedReports.h"

#include "recording/PowerControl.h"

#include <QSignalSpy>

using namespace velmora::test;

namespace
{

// Tests compare against times on this fixed day, so results do not depend on the computer's real
// date. Tests that need distance from the others add days to it.
const QDate kDay(2030, 3, 1);

QDateTime at(int h, int m, int s = 0)
{
    return QDateTime(kDay, QTime(h, m, s));
}

// Global because a Qt message handler is a plain function pointer and cannot carry a capture or an
// object.
QStringList g_clockLines;

// Keeps the list-size lines and drops every other message while it is installed, so it must be
// taken out again soon after use.
void keepClockLines(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.contains(QLatin1String("RecordingControl: liste start")))
        g_clockLines << text;
}

// Counts requests to switch off instead of carrying them out, so the shutdown paths can run to
// their end on a working computer.
class KeptPower : public PowerControl
{
public:
    int shutdowns = 0;
    void SystemShutdown() override { ++shutdowns; }
};

} // namespace

// The recording clock on an injected time: when planned broadcasts go on it, when they start and
// stop, what a user's stop changes, the count before the computer is switched off, failed
// connections, and which planned broadcasts overlap.
class RecordingClockTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    KeptNotices m_notices;
    KeptPower m_power;
    // Never reset between tests, so no two planned broadcasts share an id. The overlap tests also
    // derive their day from it.
    int m_nextId = 5000;

    RecordingControl *clock() { return RecordingControl::instance(); }

    // A planned broadcast on the loopback station, airing 20:00 to 21:00.
    int plan(const QDateTime &datum = at(20, 0), int dauer = 3600, int status = 1)
    {
        const int id = m_nextId++;
        addBroadcast(*m_store, id,
            {{"channel_id", 77}, {"datum", stamp(datum)}, {"dauer", dauer}, {"status", status},
                {"sendung_name", "Nachtmix"}});
        return id;
    }

    // Callers rely on getting the same live object each time: they change a field through one call
    // and poll status through the next.
    cSendung *item(int id) { return Database::instance()->GetSendung(id); }

    // Arms `id`, lets the clock tick at its start and waits until it records.
    bool startRecordingAt(int id, const QDateTime &start)
    {
        // The time is set before arming, so the new start entry is already due at the single tick
        // below.
        ServiceClock::setNow(start);
        item(id)->StartTimer();
        clock()->OnTimer();
        // Two waits, because the status and the stop entry are not assumed to appear together. A
        // test that moved the time on before the stop entry existed would tick past nothing. A
        // timeout returns false and does not fail by itself, so callers wrap the call in QVERIFY.
        return QTest::qWaitFor([&] { return item(id)->status == cSendung::RecordingNow; }, 10000) &&
            QTest::qWaitFor([&] { return ids(clock()->stopEntries()).contains(id); }, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The store comes first, since the station added at the end of this function is written
        // into it.
        m_store = std::make_unique<StoreInstance>();
        // Replaced engines follow after 20 ms, well inside the default five seconds of the QTRY
        // macros.
        cChannelPlayer::setRetryPauses([](int) { return 20; });
        // From here on a tick happens only where a test calls OnTimer(). A running timer would add
        // ticks of its own and upset the counts.
        clock()->timer()->stop();
        // Both receivers are handed over by address and are members of the test object, so they
        // live as long as the tests that trigger them.
        RecordingNotices::install(&m_notices);
        PowerControl::install(&m_power);
        addStation(*m_store, 77, QStringLiteral("Testradio"), {QStringLiteral("ok:live")});
    }

    // QtTest calls this before each data row as well, not just before each test function.
    void init()
    {
        m_notices.titles.clear();
        m_notices.countdowns.clear();
        m_power.shutdowns = 0;
        // Id 0 holds the default options. Writing a fresh Options there removes the pre-roll that
        // a row of arming() may have left behind.
        setOptions(*m_store, 0, Options());
    }

    // The retry pauses and the injected time are settings of the whole process, so they are taken
    // back here.
    void cleanupTestCase()
    {
        cChannelPlayer::setRetryPauses(nullptr);
        ServiceClock::setNow(QDateTime());
        resetModelSlots();
    }

    // Runs first, while the clock has not ticked yet in this program.
    void ticksLogTheListSizesFirstThenEveryHundred()
    {
        // Fifty days ahead keeps the item on the start list through all the ticks, which gives the
        // expected sizes of one start entry and no stop entry.
        const int id = plan(at(20, 0).addDays(50));
        ServiceClock::setNow(at(18, 0));
        item(id)->StartTimer();
        QList<int> logged;
        const QtMessageHandler previous = qInstallMessageHandler(keepClockLines);
        // 201 ticks are the fewest that reach the third log line: they are numbered 0 to 200, and
        // lines are expected at 0, 100 and 200.
        for (int tick = 0; tick < 201; ++tick) {
            const qsizetype before = g_clockLines.size();
            clock()->OnTimer();
            if (g_clockLines.size() > before)
                logged << tick;
        }
        // Restored before the first comparison, because a failing QCOMPARE returns at once and
        // would leave the filter swallowing later messages.
        qInstallMessageHandler(previous);
        QCOMPARE(logged, (QList<int> {0, 100, 200}));
        QVERIFY2(g_clockLines.first().contains(QLatin1String("liste start 1 liste stop 0")),
            qPrintable(g_clockLines.first()));
        forget(id);
    }

    // --- arming ---------------------------------------------------------------------------------

    void arming_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("defaultPre");
        // Pre-roll and post-roll are step numbers, not minutes: in these rows 5 gives 5 minutes, 6
        // gives 10 and 9 gives 60. A value of -1 means that no options of its own are stored for
        // the item.
        QTest::addColumn<int>("ownPre");
        QTest::addColumn<int>("ownPost");
        // True loads the item's own options before arming. False arms it with the defaults, and
        // the entry has to move when its own options are loaded later.
        QTest::addColumn<bool>("ownLoadedFirst");
        QTest::addColumn<QDateTime>("armedAt");
        QTest::addColumn<QDateTime>("stopAt");
        QTest::addColumn<QDateTime>("startAfterOwnOptions");
        QTest::addColumn<bool>("startsOnNextTick");

        // An invalid time is what the test expects from entryTime() when the item is not on the
        // start list.
        const QDateTime none;
        QTest::newRow("ahead, no extensions")
            << at(18, 0) << 0 << -1 << -1 << false << at(20, 0) << at(21, 0) << at(20, 0) << false;
        QTest::newRow("own 60 min before, 10 min after: 19:00 to 21:10")
            << at(18, 0) << 0 << 9 << 6 << true << at(19, 0) << at(21, 10) << at(19, 0) << false;
        // The default step 5 first arms the item at 19:55. Its own step 9 then moves the entry to
        // 19:00, while its own post-roll of 0 leaves the stop at 21:00.
        QTest::newRow("defaults first, then its own pre-roll")
            << at(18, 0) << 5 << 9 << 0 << false << at(19, 55) << at(21, 0) << at(19, 0) << false;
        // The entry keeps the planned 20:00 although it is already 20:30. Being in the past, it is
        // due at the next tick.
        QTest::newRow("armed late starts on the next tick")
            << at(20, 30) << 0 << -1 << -1 << false << at(20, 0) << at(21, 0) << at(20, 0) << true;
        // The limit is inclusive: a stop at 21:00:00 can still be armed at 21:00:00, and the next
        // row shows that one second later it cannot.
        QTest::newRow("stop exactly now is still armed")
            << at(21, 0) << 0 << -1 << -1 << false << at(20, 0) << at(21, 0) << at(20, 0) << true;
        QTest::newRow("stop passed: nothing armed")
            << at(21, 0, 1) << 0 << -1 << -1 << false << none << none << none << false;
    }
    void arming()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, defaultPre);
        QFETCH(int, ownPre);
        QFETCH(int, ownPost);
        QFETCH(bool, ownLoadedFirst);
        QFETCH(QDateTime, armedAt);
        QFETCH(QDateTime, stopAt);
        QFETCH(QDateTime, startAfterOwnOptions);
        QFETCH(bool, startsOnNextTick);
        // The silent engine leaves the item connecting, so the checks after the tick see only what
        // the clock itself did.
        EngineFactoryScope engines([] { return new SilentChannelPlayer(true); });
        Options defaults;
        defaults.anfang = defaultPre;
        // The defaults have to be in the store before arming, because StartTimer() works out the
        // start time from them when the item's own options are not loaded.
        setOptions(*m_store, 0, defaults);
        const int id = plan();
        if (ownPre >= 0) {
            Options own;
            own.anfang = ownPre;
            own.ende = ownPost;
            setOptions(*m_store, id, own);
        }
        ServiceClock::setNow(now);
        cSendung *s = item(id);
        QVERIFY(s);
        if (ownLoadedFirst)
            s->RefreshSettings();
        s->StartTimer();

        QCOMPARE(entryTime(clock()->startEntries(), id), armedAt);
        // For the row whose stop has passed there is no entry to follow any further. Arming is
        // refused without touching the planned status.
        if (!armedAt.isValid()) {
            QCOMPARE(s->status, 1);
            return;
        }
        QCOMPARE(s->m_stop, stopAt);
        // A list painter asks for the shut-down option: the item's own options are loaded and its
        // entry follows them.
        s->GetRunterfahrenNachAufnahme();
        QCOMPARE(entryTime(clock()->startEntries(), id), startAfterOwnOptions);

        clock()->OnTimer();
        // Checked straight after the tick without waiting: the engine exists and the start entry
        // is gone by the time OnTimer() returns.
        QCOMPARE(Database::instance()->GetChannelPlayer(id) != nullptr, startsOnNextTick);
        QCOMPARE(ids(clock()->startEntries()).contains(id), !startsOnNextTick);
        QCOMPARE(engines.made(), startsOnNextTick ? 1 : 0);
        forget(id);
    }

    void twoDueInOneTickBothStart()
    {
        EngineFactoryScope engines([] { return new SilentChannelPlayer(true); });
        const int first = plan(at(20, 0));
        const int second = plan(at(20, 0, 30));
        const int later = plan(at(20, 5));
        ServiceClock::setNow(at(19, 0));
        // Armed from latest to earliest, so the next check proves that the start list is ordered
        // by time and not by the order of arming.
        for (int id : {later, second, first})
            item(id)->StartTimer();
        QCOMPARE(ids(clock()->startEntries()), (QList<int> {first, second, later}));

        QSignalSpy ticks(clock(), &RecordingControl::ticked);
        // At 20:01 the starts at 20:00:00 and 20:00:30 are both due and the one at 20:05 is not.
        // The tick must not stop after the first due entry.
        ServiceClock::setNow(at(20, 1));
        clock()->OnTimer();
        QCOMPARE(ticks.count(), 1);
        QCOMPARE(engines.made(), 2);
        QVERIFY(Database::instance()->GetChannelPlayer(first));
        QVERIFY(Database::instance()->GetChannelPlayer(second));
        QCOMPARE(ids(clock()->startEntries()), QList<int> {later});
        for (int id : {first, second, later})
            forget(id);
    }

    void reArmingAConnectingItemStartsNoSecondEngine()
    {
        EngineFactoryScope engines([] { return new SilentChannelPlayer(true); });
        const int id = plan();
        ServiceClock::setNow(at(20, 0));
        item(id)->StartTimer();
        clock()->OnTimer();
        QCOMPARE(engines.made(), 1);
        cChannelPlayer *engine = Database::instance()->GetChannelPlayer(id);
        QVERIFY(engine);

        // The twelve-hourly check arms every planned item again while this one connects.
        item(id)->StartTimer();
        // An item that already has an engine gets no new start entry. With one, the next tick
        // would start it a second time.
        QVERIFY(clock()->startEntries().isEmpty());
        clock()->OnTimer();
        // Asking directly for a start also succeeds while an engine exists, but it keeps that
        // engine, as the count and the pointer below show.
        QVERIFY(item(id)->StartRecording());
        QCOMPARE(engines.made(), 1);
        QCOMPARE(Database::instance()->GetChannelPlayer(id), engine);
        forget(id);
    }

    void planning_data()
    {
        QTest::addColumn<int>("sendungId");
        QTest::addColumn<QStringList>("reports");
        // The report joins the sendung_id of the row with the vorschau_id 815 that the test writes
        // into the store. With a sendung_id of 0 nothing is reported.
        QTest::newRow("guide broadcast is reported") << 4711 << QStringList {"planned 4711 815"};
        QTest::newRow("manual recording is not") << 0 << QStringList();
    }
    void planning()
    {
        QFETCH(int, sendungId);
        QFETCH(QStringList, reports);
        RecordedReports sent;
        ServiceReports::install(&sent);
        // Starts as a guide entry with status 0, so the later status 1 can only come from
        // DoRecording().
        const int id = plan(at(20, 0), 3600, 0);
        // The row is changed before the test first asks for the item, so that the loaded object
        // carries both ids.
        m_store->exec(QStringLiteral("update pdb_sendungen set sendung_id = ?, vorschau_id = 815 "
                                     "where id = ?"),
            {sendungId, id});
        ServiceClock::setNow(at(18, 0));
        cSendung *s = item(id);
        s->DoRecording();
        // The receiver is a local variable. It is removed before the checks, since a failing one
        // would return and leave a dangling pointer installed.
        ServiceReports::install(nullptr);
        QCOMPARE(s->status, 1);
        QCOMPARE(
            m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = ?"), {id})
                .toInt(),
            1);
        QCOMPARE(entryTime(clock()->startEntries(), id), at(20, 0));
        QCOMPARE(sent.reports, reports);
        // Cancelled: off the clock and no longer planned.
        s->AbortTimer(true);
        QVERIFY(!ids(clock()->startEntries()).contains(id));
        QCOMPARE(
            m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = ?"), {id})
                .toInt(),
            0);
    }

    // --- while recording ------------------------------------------------------------------------

    void optionsChangedWhileRecordingMoveOnlyTheStop()
    {
        EngineFactoryScope engines([] { return new ScriptedChannelPlayer(true); });
        const int id = plan();
        QVERIFY(startRecordingAt(id, at(20, 0)));
        QCOMPARE(entryTime(clock()->stopEntries(), id), at(21, 0));

        Options own;
        // Step 9 is 60 minutes on either side. The start has already happened and stays at 20:00,
        // while the stop moves from 21:00 to 22:00 and the writer keeps running.
        own.anfang = 9;
        own.ende = 9;
        setOptions(*m_store, id, own);
        item(id)->RefreshSettings();
        QCOMPARE(item(id)->m_start, at(20, 0));
        QCOMPARE(entryTime(clock()->stopEntries(), id), at(22, 0));
        QVERIFY(item(id)->m_outputDevice);
        item(id)->OnStopRecordTimer();
        QTRY_VERIFY(!Database::instance()->GetChannelPlayer(id));
    }

    void stops_data()
    {
        QTest::addColumn<bool>("byClock");
        QTest::addColumn<int>("runterfahren");
        QTest::addColumn<bool>("countdown");
        QTest::newRow("clock, stay on") << true << 0 << false;
        // The only row with a count: shutting down needs both the option and a stop made by the
        // clock. A user who stops by hand is at the computer.
        QTest::newRow("clock, shut down") << true << 1 << true;
        QTest::newRow("user, stay on") << false << 0 << false;
        QTest::newRow("user, shut down") << false << 1 << false;
    }
    void stops()
    {
        QFETCH(bool, byClock);
        QFETCH(int, runterfahren);
        QFETCH(bool, countdown);
        EngineFactoryScope engines([] { return new ScriptedChannelPlayer(true); });
        const int id = plan();
        Options own;
        own.runterfahren = runterfahren;
        // Stored before the item is armed and started, so the option is in place when the
        // recording ends.
        setOptions(*m_store, id, own);
        QVERIFY(startRecordingAt(id, at(20, 0)));
        cSendung *s = item(id);
        // The scripted stream carries no sound: write the part the writer would have written.
        const QStringList files = s->GetPlaylist();
        QCOMPARE(files.size(), 1);
        QVERIFY(writePart(files.first()));

        // Matters for the user's stop, which leaves a length of 1800 seconds. The clock's branch
        // moves straight on to 21:00 and gets the full 3600.
        ServiceClock::setNow(at(20, 30));
        if (byClock) {
            ServiceClock::setNow(at(21, 0));
            clock()->OnTimer();
        } else {
            QVERIFY(s->OnStopRecordTimer());
            // The stop entry goes at once, before the engine has finished closing. A later tick
            // therefore cannot stop the item a second time.
            QVERIFY(clock()->stopEntries().isEmpty());
        }
        QTRY_COMPARE(s->status, int(cSendung::Recorded));
        QCOMPARE(s->dauer, byClock ? 3600 : 1800);
        QCOMPARE(
            m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = ?"), {id})
                .toInt(),
            2);
        QTRY_VERIFY(!Database::instance()->GetChannelPlayer(id));
        if (!byClock) {
            // The planned stop is gone: nothing happens when its time comes.
            ServiceClock::setNow(at(21, 0));
            clock()->OnTimer();
            QTest::qWait(50);
        }
        QCOMPARE(m_notices.countdowns.size(), countdown ? 1 : 0);
        if (countdown) {
            QVERIFY(m_notices.countdowns.first());
            QCOMPARE(m_notices.countdowns.first()->secondsLeft(), ShutdownCountdown::kStartSeconds);
            m_notices.countdowns.first()->cancel();
        }
        // Longer than the delay between the end of a count and the request, so a cancel that did
        // not take effect would show up as a shutdown.
        QTest::qWait(150);
        QCOMPARE(m_power.shutdowns, 0);
    }

    // "Shut down after the recording" waits while another recording runs or is about to start,
    // and counts down after the last one.
    void shutdownWaitsForTheLastRecording_data()
    {
        QTest::addColumn<QTime>("otherStart"); // the other recording, an hour long
        QTest::addColumn<bool>("countdownAtOnce");
        // The first recording ends at 21:00. The other one is then running since 20:30, due in 3
        // minutes, or due in 10 minutes. Only the last is far enough away for the count to begin
        // at once.
        QTest::newRow("another one records") << QTime(20, 30) << false;
        QTest::newRow("another one starts within six minutes") << QTime(21, 3) << false;
        QTest::newRow("another one starts later") << QTime(21, 10) << true;
    }
    void shutdownWaitsForTheLastRecording()
    {
        QFETCH(QTime, otherStart);
        QFETCH(bool, countdownAtOnce);
        EngineFactoryScope engines([] { return new ScriptedChannelPlayer(true); });
        const int first = plan(at(20, 0), 3600);
        Options own;
        own.runterfahren = 1;
        setOptions(*m_store, first, own);
        const QDateTime otherBegin(kDay, otherStart);
        const int other = plan(otherBegin, 3600);
        QVERIFY(startRecordingAt(first, at(20, 0)));
        // Without sound in its file the recording would end as a guide entry, and the wait for
        // Recorded below would time out.
        QVERIFY(writePart(item(first)->GetPlaylist().value(0)));
        // An overlapping recording has to be running before the first one ends. A later one is
        // only armed, and its start entry is what holds back the shutdown.
        if (otherBegin <= at(21, 0)) {
            QVERIFY(startRecordingAt(other, otherBegin));
            QVERIFY(writePart(item(other)->GetPlaylist().value(0)));
        } else {
            item(other)->StartTimer();
        }

        ServiceClock::setNow(at(21, 0));
        clock()->OnTimer();
        QTRY_COMPARE(item(first)->status, int(cSendung::Recorded));
        QTRY_VERIFY(!Database::instance()->GetChannelPlayer(first));
        // One more tick once the first engine is gone: in the waiting rows the clock must still
        // hold back the count.
        clock()->OnTimer();
        QCOMPARE(m_notices.countdowns.size(), countdownAtOnce ? 1 : 0);
        // The wish to shut down is either turned into a count or kept as pending, never both.
        QCOMPARE(clock()->shutdownPending(), !countdownAtOnce);
        if (!countdownAtOnce) {
            if (otherBegin > at(21, 0)) {
                // At 21:03 the pending shutdown meets a recording that really starts. It must go
                // on waiting instead of beginning the count.
                ServiceClock::setNow(otherBegin);
                clock()->OnTimer();
                QTRY_COMPARE(item(other)->status, int(cSendung::RecordingNow));
                QVERIFY(writePart(item(other)->GetPlaylist().value(0)));
                QCOMPARE(m_notices.countdowns.size(), 0);
            }
            // The other one ends: then the count begins.
            ServiceClock::setNow(otherBegin.addSecs(3600));
            clock()->OnTimer();
            QTRY_COMPARE(item(other)->status, int(cSendung::Recorded));
            // The clock's own timer is stopped, so the condition ticks it by hand each time it is
            // polled until the pending shutdown becomes a count.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    clock()->OnTimer();
                    return !m_notices.countdowns.isEmpty();
                },
                5000));
            QCOMPARE(m_notices.countdowns.size(), 1);
            QVERIFY(!clock()->shutdownPending());
        }
        QVERIFY(m_notices.countdowns.first());
        m_notices.countdowns.first()->cancel();
        QTest::qWait(ShutdownCountdown::kRequestDelayMs + 50);
        QCOMPARE(m_power.shutdowns, 0);
        forget(first);
        forget(other);
    }

    // A recording that starts while the count runs keeps the computer on; the count comes back
    // once it has ended.
    void recordingStartedDuringTheCountKeepsTheComputerOn()
    {
        EngineFactoryScope engines([] { return new ScriptedChannelPlayer(true); });
        ServiceClock::setNow(at(20, 0));
        // Nothing records and nothing is about to start, so the count begins inside this call
        // without a tick.
        clock()->shutdownAfterRecordings();
        QCOMPARE(m_notices.countdowns.size(), 1);
        // A countdown deletes itself when it is done, so a guarded pointer is used for it.
        QPointer<ShutdownCountdown> count = m_notices.countdowns.first();
        QVERIFY(count);
        const int id = plan(at(20, 0), 600);
        QVERIFY(startRecordingAt(id, at(20, 0)));
        QSignalSpy finished(count.data(), &ShutdownCountdown::finished);
        // Speeded up only now, with the recording already running. Earlier, the count could have
        // reached 0 before there was a recording to protect.
        count->setTickMs(1);
        QVERIFY(finished.wait(2000));
        // False means that the count ended without asking for a shutdown. The wish is not lost: it
        // becomes pending again.
        QCOMPARE(finished.first().first().toBool(), false);
        QTest::qWait(ShutdownCountdown::kRequestDelayMs + 50);
        QCOMPARE(m_power.shutdowns, 0);
        QVERIFY(clock()->shutdownPending());
        // Takes the recording away, so that the ticks below find nothing left to wait for and
        // bring up the second count.
        forget(id);
        QVERIFY(QTest::qWaitFor(
            [&] {
                clock()->OnTimer();
                return m_notices.countdowns.size() == 2;
            },
            5000));
        m_notices.countdowns.last()->cancel();
    }

    // A station outage on the anchor of a repeat rule fails that airing only: the rule, its
    // options and its other airings stay.
    void failedAnchorKeepsItsRule_data()
    {
        QTest::addColumn<bool>("unreachable"); // else: it connected, but no audio came
        QTest::newRow("three failed connections") << true;
        QTest::newRow("a stop that found no audio") << false;
    }
    void failedAnchorKeepsItsRule()
    {
        QFETCH(bool, unreachable);
        EngineFactoryScope engines([] { return new ScriptedChannelPlayer(true); });
        const int anchor = plan(at(20, 0), 3600);
        Options own;
        own.anfang = 2;
        setOptions(*m_store, anchor, own);
        // Makes the first airing the anchor of a repeat rule. Its own options are stored
        // beforehand, and the checks at the end look for options kept under the rule.
        const int rule =
            cSendung::AddPeriodicalRecording(anchor, cSendung::ManualRepeat, 0, 0, QString(), 0);
        QVERIFY(rule > 0);
        // The second airing is a week later and is tied to the rule by hand. It stays on the start
        // list throughout, so its loss could only come from the anchor's failure.
        const int copy = plan(at(20, 0).addDays(7), 3600);
        QVERIFY(
            m_store->exec(QStringLiteral("insert into pdb_group_recording "
                                         "(periodical_recording_id, sendungen_id) values (?, ?)"),
                {rule, copy}));
        ServiceClock::setNow(at(19, 0));
        item(copy)->StartTimer();

        if (unreachable) {
            addStation(*m_store, 78, QStringLiteral("Stumm"), {QStringLiteral("down:live")});
            QVERIFY(m_store->exec(
                QStringLiteral("update pdb_sendungen set channel_id = 78 where id = ?"), {anchor}));
            // The item is already loaded, so changing its row is not enough. The object needs the
            // new station as well, or it would still connect to the working one.
            item(anchor)->channel_id = 78;
            ServiceClock::setNow(at(20, 0));
            item(anchor)->StartTimer();
            clock()->OnTimer();
            // Tried during the airing, given up once it is over.
            ServiceClock::setNow(at(22, 0));
            QTRY_COMPARE(item(anchor)->status, int(cSendung::GuideEntry));
            QTRY_VERIFY(!Database::instance()->GetChannelPlayer(anchor));
        } else {
            // No file part is written here on purpose: the stop finds no audio, and the item falls
            // back to a guide entry instead of becoming Recorded.
            QVERIFY(startRecordingAt(anchor, at(20, 0)));
            ServiceClock::setNow(at(21, 0));
            clock()->OnTimer();
            QTRY_COMPARE(item(anchor)->status, int(cSendung::GuideEntry));
        }
        QCOMPARE(
            m_store
                ->scalar(QStringLiteral("select status from pdb_sendungen where id = ?"), {anchor})
                .toInt(),
            0);
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select count(*) from pdb_periodical_recording "
                                             "where id = ?"),
                         {rule})
                     .toInt(),
            1);
        // A rule's options share the table with those of single broadcasts and are keyed by the
        // negated rule id: rule 12 would be looked up as -12.
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select count(*) from pdb_recording_settings "
                                             "where sendungen_id = ?"),
                         {-rule})
                     .toInt(),
            1);
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select count(*) from pdb_group_recording where "
                                             "periodical_recording_id = ? and sendungen_id = ?"),
                         {rule, copy})
                     .toInt(),
            1);
        // The failure must not spread along the rule: the other airing is still planned and still
        // on the clock.
        QCOMPARE(item(copy)->status, int(cSendung::Planned));
        QVERIFY(ids(clock()->startEntries()).contains(copy));
        forget(anchor);
        forget(copy);
    }

    void writerErrorStopsTheTimedRecording_data()
    {
        QTest::addColumn<bool>("audioWritten");
        QTest::addColumn<int>("status");
        QTest::newRow("with audio: recorded") << true << 2;
        QTest::newRow("nothing written: not recorded") << false << 0;
    }
    void writerErrorStopsTheTimedRecording()
    {
        QFETCH(bool, audioWritten);
        QFETCH(int, status);
        EngineFactoryScope engines([] { return new ScriptedChannelPlayer(true); });
        const int id = plan();
        QVERIFY(startRecordingAt(id, at(20, 0)));
        cSendung *s = item(id);
        const QStringList files = s->GetPlaylist();
        QCOMPARE(files.size(), 1);
        if (audioWritten)
            QVERIFY(writePart(files.first()));
        // The guarded pointer turns null when the writer is deleted, which the checks below use to
        // tell deletion from a mere reset of the item's own pointer.
        QPointer<cOutputDevice> writer = s->m_outputDevice;
        QVERIFY(writer);
        // Raises the writer's error by hand. The recording has to end then, although its planned
        // stop at 21:00 has not been reached.
        Q_EMIT writer->Error(2);
        QTRY_VERIFY(!Database::instance()->GetChannelPlayer(id));
        QCOMPARE(s->status, status);
        // Exactly one notice, whether or not audio had been written.
        QCOMPARE(m_notices.titles, QStringList {QStringLiteral("TEXT_POPUP_FILE_ERROR_TITEL")});
        QVERIFY(writer.isNull());
        QVERIFY(!s->m_outputDevice);
        // Only files with sound keep a row.
        QCOMPARE(fileRows(*m_store, id).size(), audioWritten ? 1 : 0);
        // A report of the deleted writer still on its way changes nothing.
        s->OnFileSizeChanged();
        QCOMPARE(fileRows(*m_store, id).size(), audioWritten ? 1 : 0);
        forget(id);
    }

    void countdown_data()
    {
        // The number of ticks after the first value shown, with -1 for no cancel. The count shows
        // 30 before its first tick, so a cancel after 10 ticks leaves 20 as the last value.
        QTest::addColumn<int>("cancelAfterTicks");
        QTest::addColumn<int>("shutdowns");
        QTest::addColumn<int>("lastShown");
        QTest::newRow("runs out") << -1 << 1 << 0;
        QTest::newRow("cancelled at 20") << 10 << 0 << 20;
        QTest::newRow("cancelled at once") << 0 << 0 << 30;
    }
    void countdown()
    {
        QFETCH(int, cancelAfterTicks);
        QFETCH(int, shutdowns);
        QFETCH(int, lastShown);
        // Created without a parent and never deleted here: the count removes itself when it is
        // done, and the guarded pointer below is how the test notices.
        auto *count = new ShutdownCountdown();
        QPointer<ShutdownCountdown> watch(count);
        count->setTickMs(2);
        QList<int> shown;
        QList<bool> results;
        // Starts at -1, so the later comparison with 0 also fails if finished() was never emitted.
        int shutdownsAtFinish = -1;
        connect(count, &ShutdownCountdown::secondsLeftChanged, this, [&](int s) {
            shown << s;
            // Cancels from inside the count's own signal, so cancel() has to work while the count
            // is still reporting a value. For 10 ticks this is the eleventh value, 20.
            if (cancelAfterTicks >= 0 && shown.size() == cancelAfterTicks + 1)
                count->cancel();
        });
        connect(count, &ShutdownCountdown::finished, this, [&](bool requested) {
            results << requested;
            shutdownsAtFinish = m_power.shutdowns;
        });
        count->start();
        QTRY_VERIFY(watch.isNull());
        // The list must hold a single entry: finished() comes once, with true only if the count
        // ran out.
        QCOMPARE(results, QList<bool> {shutdowns == 1});
        QCOMPARE(shown.last(), lastShown);
        QCOMPARE(shown.first(), 30);
        // The request comes 100 ms after the count reached 0, not at once.
        QCOMPARE(shutdownsAtFinish, 0);
        // Waits past the request delay in the cancelled rows too, to show that no late request
        // follows.
        QTest::qWait(ShutdownCountdown::kRequestDelayMs + 100);
        QCOMPARE(m_power.shutdowns, shutdowns);
    }

    // --- failed connections ---------------------------------------------------------------------

    void failedStarts_data()
    {
        QTest::addColumn<QList<int>>("reports");
        QTest::addColumn<bool>("afterTheEnd");
        QTest::addColumn<bool>("cancelled");
        // Includes the engine made by the first tick. Three failures with code 4 make 1 + 3 = 4,
        // while 11, 11, 4 makes 1 + 1 = 2, because a reconnect keeps its engine.
        QTest::addColumn<int>("engines");
        // During the airing every report is one more attempt: an engine that gave up (3, 4) is
        // replaced after a pause, reconnects (11) are the engine's own.
        QTest::newRow("404 three times") << QList<int> {4, 4, 4} << false << false << 4;
        QTest::newRow("11, 11, 404") << QList<int> {11, 11, 4} << false << false << 2;
        QTest::newRow("many reconnects") << QList<int> {11, 11, 11, 11, 11} << false << false << 1;
        QTest::newRow("still connecting") << QList<int> {6, 10} << false << false << 1;
        // Once the airing is over, the next failure gives the recording up.
        QTest::newRow("11 after the end") << QList<int> {11} << true << true << 1;
        QTest::newRow("404 after the end") << QList<int> {4} << true << true << 1;
    }
    void failedStarts()
    {
        QFETCH(QList<int>, reports);
        QFETCH(bool, afterTheEnd);
        QFETCH(bool, cancelled);
        QFETCH(int, engines);
        // The silent engine adds no reports of its own, so the item sees just the codes from the
        // row.
        EngineFactoryScope factory([] { return new SilentChannelPlayer(true); });
        const int id = plan();
        ServiceClock::setNow(at(20, 0));
        cSendung *s = item(id);
        s->StartTimer();
        clock()->OnTimer();
        // 23:00 is well past the end at 21:00. It is set after the start, so the item is already
        // connecting when its airing ends.
        if (afterTheEnd)
            ServiceClock::setNow(at(23, 0));
        for (int code : reports) {
            // Hands the code straight to the item, the way into its handling of connection reports
            // that needs no real stream.
            s->WaitForReadyForRecording(code);
            // An engine that gave up is replaced after the pause.
            if (code == 3 || code == 4)
                QTRY_VERIFY(cancelled || Database::instance()->GetChannelPlayer(id));
        }
        QCOMPARE(factory.made(), engines);
        // While attempts go on, the item stays planned. It becomes a guide entry again only once
        // it is given up.
        QCOMPARE(s->status, cancelled ? 0 : 1);
        QCOMPARE(Database::instance()->GetChannelPlayer(id) == nullptr, cancelled);
        QCOMPARE(
            m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = ?"), {id})
                .toInt(),
            cancelled ? 0 : 1);
        QVERIFY(fileRows(*m_store, id).isEmpty());
        forget(id);
    }

    // --- overlaps -------------------------------------------------------------------------------

    void collisions_data()
    {
        QTest::addColumn<int>("otherStartBeforeEnd");
        QTest::addColumn<int>("otherStatus");
        QTest::addColumn<int>("ownStatus");
        QTest::addColumn<bool>("collides");
        QTest::newRow("back to back") << 0 << 1 << 1 << false;
        // The other one starts 3541 seconds into the hour and so overlaps by 59 seconds, which is
        // tolerated. From 60 seconds on it counts as a collision.
        QTest::newRow("59 s before the end") << 59 << 1 << 1 << false;
        QTest::newRow("60 s before the end") << 60 << 1 << 1 << true;
        QTest::newRow("60 s, other recording now") << 60 << 3 << 1 << true;
        QTest::newRow("60 s, other only a guide entry") << 60 << 0 << 1 << false;
        QTest::newRow("60 s, other recorded") << 60 << 2 << 1 << false;
        QTest::newRow("inside") << 1800 << 1 << 1 << true;
        QTest::newRow("own item a guide entry") << 1800 << 1 << 0 << false;
    }
    void collisions()
    {
        QFETCH(int, otherStartBeforeEnd);
        QFETCH(int, otherStatus);
        QFETCH(int, ownStatus);
        QFETCH(bool, collides);
        // A day of its own, away from the other tests' plans.
        const QDateTime start = at(20, 0).addDays(100 + m_nextId);
        // Both items get an hour, and the second starts the given number of seconds before the
        // first one ends.
        const int own = plan(start, 3600, ownStatus);
        const int other = plan(start.addSecs(3600 - otherStartBeforeEnd), 3600, otherStatus);
        QCOMPARE(item(own)->hasCollision(), collides);
        // Asked from the other side: only a planned or running item counts as the other one.
        const bool overlapping = otherStartBeforeEnd >= 60;
        // The two sides can differ. With the other item already recorded (status 2) and the own
        // one planned, the own item has no collision, but the recorded one still reports one.
        QCOMPARE(item(other)->hasCollision(), overlapping && ownStatus == 1 && otherStatus != 0);
    }

    void collisionAnswerIsKeptUntilRecordingsChange()
    {
        // The growing id gives this test an empty day, so the first answer is surely no.
        const QDateTime start = at(20, 0).addDays(100 + m_nextId);
        const int own = plan(start);
        QVERIFY(!item(own)->hasCollision());
        // Goes straight into the store, 30 minutes into the first item, without telling the
        // database object. The kept answer is therefore out of date, but still given.
        const int other = plan(start.addSecs(1800));
        QVERIFY(!item(own)->hasCollision()); // cached
        // Announcing a change in one item also drops the kept answer of the other, so the next
        // question finds the overlap.
        Database::instance()->RecordingChanged(other);
        QVERIFY(item(own)->hasCollision());
    }

    void cloudItemCollidesExactlyInItsOverlapState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("collides");
        QTest::newRow("14 overlap") << 14 << true;
        QTest::newRow("4 planned") << 4 << false;
        QTest::newRow("15 planned with overlap") << 15 << false;
    }
    void cloudItemCollidesExactlyInItsOverlapState()
    {
        QFETCH(int, status);
        QFETCH(bool, collides);
        cSendung cloud;
        cloud.m_isCloud = true;
        cloud.status = status;
        // A kept local answer of yes, which a cloud item must ignore: statuses 4 and 15 still
        // report no collision, and only 14 does.
        cloud.m_collision = 1;
        QCOMPARE(cloud.hasCollision(), collides);
    }

private:
    // Writes 4096 non-zero bytes over the recording's file, so that the stop finds audio. It
    // returns false if the file cannot be opened or the write falls short. The file closes on
    // return, so the data is there before the test stops the recording.
    static bool writePart(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        return file.write(QByteArray(4096, '\x55')) == 4096;
    }
};

// The moc file is included after this line because the Q_OBJECT class is declared in a source file
// and not in a header.
VELMORA_TEST_MAIN(RecordingClockTest)
#include "tst_recordingclock.moc"
