#include "ChannelPlayerKit.h"
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "playback/ApplicationClosing.h"
#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"

#include <memory>

using namespace velmora::test;

// The channel player's own rules, played through a stream player whose outcomes the test
// decides: stream choice, the status relay with its reconnects, the buffering switch, the time
// relay and the reference count.
class ChannelPlayerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceTestEnvironment> env;
    ChannelRows channels {500};
    using Rig = ScriptedRig;

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<ServiceTestEnvironment>();
        cChannelPlayer::setRetryPauses([](int) { return 20; });
    }
    void cleanupTestCase() { cChannelPlayer::setRetryPauses(nullptr); }

    // --- stream choice and reconnects -----------------------------------------------------------

    void firstPlayUsesTheBestStream()
    {
        auto channel = channels.with({"ok:best", "ok:second"});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(channel.get()));
        QCOMPARE(rig.reports->statuses, (QList<int> {6, 0}));
        QCOMPARE(rig.opened(), QStringList {"ok:best"});
        QCOMPARE(rig.engine->m_akt_stream_count, 1);
    }

    void streamAddressIsTrimmed()
    {
        auto channel = channels.with({"  ok:padded \t"});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(channel.get()));
        QCOMPARE(rig.opened(), QStringList {"ok:padded"});
    }

    void failuresBeforeAStartMoveOnUntilAStreamPlays()
    {
        auto channel = channels.with({"fail:a", "fail:b", "ok:c"});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayChannel(channel.get());
        QVERIFY(rig.reports->waitFor(0));
        rig.reports->settle();
        QCOMPARE(rig.reports->statuses, (QList<int> {6, 11, 11, 0}));
        QCOMPARE(rig.opened(), (QStringList {"fail:a", "fail:b", "ok:c"}));
    }

    // A station that never comes back is tried for as long as it is played, one attempt per
    // pause, each reported once; a stop ends the attempts.
    void deadStationIsTriedOncePerPauseUntilStopped()
    {
        QList<int> asked;
        cChannelPlayer::setRetryPauses([&asked](int attempt) {
            asked << attempt;
            return 20;
        });
        auto channel = channels.with({"fail:a", "fail:b"});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayChannel(channel.get());
        QVERIFY(rig.reports->waitForCount(11, 6));
        const QList<int> beforeStop = rig.reports->statuses;
        rig.engine->stop_playing();
        rig.reports->settle();
        cChannelPlayer::setRetryPauses([](int) { return 20; });
        const int attempts = int(rig.reports->statuses.count(11));
        // An attempt under way at the stop ends with its own report instead of a retry.
        QVERIFY2(rig.opened().size() == attempts || rig.opened().size() == attempts + 1,
            qPrintable(
                QStringLiteral("%1 opened, %2 retries").arg(rig.opened().size()).arg(attempts)));
        QCOMPARE(asked.mid(0, 6), (QList<int> {1, 2, 3, 4, 5, 6}));
        QCOMPARE(rig.opened().mid(0, 4), (QStringList {"fail:a", "fail:b", "fail:a", "fail:b"}));
        for (int code : {0, 3, 4})
            QVERIFY2(!beforeStop.contains(code), qPrintable(QString::number(code)));
        QVERIFY(!rig.reports->statuses.contains(0));
    }

    void afterAStartTheNextFailureSwitchesAgainAndWraps()
    {
        auto channel = channels.with({"ok:a", "ok:b", "ok:c"});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayChannel(channel.get());
        QVERIFY(rig.reports->waitForCount(0, 1));
        for (int round = 2; round <= 4; ++round) {
            reportFromStreamPlayer(rig.engine, 2);
            QVERIFY(rig.reports->waitForCount(0, round));
        }
        QCOMPARE(rig.opened(), (QStringList {"ok:a", "ok:b", "ok:c", "ok:a"}));
        QCOMPARE(rig.reports->statuses, (QList<int> {6, 0, 11, 0, 11, 0, 11, 0}));
    }

    void failureWhileRecordingRestartsTheSameStream()
    {
        auto channel = channels.with({"ok:a", "ok:b"});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(channel.get()));
        QVERIFY(rig.startRecording());
        reportFromStreamPlayer(rig.engine, 3);
        QVERIFY(rig.reports->waitForCount(0, 2));
        QCOMPARE(rig.opened(), (QStringList {"ok:a", "ok:a"}));
        QCOMPARE(rig.engine->m_akt_stream_count, 1);
        QVERIFY(rig.reports->statuses.contains(11));
        QVERIFY(!rig.reports->statuses.contains(8));
    }

    void failureWhileTheStreamPlayerStillTriesIsSwallowed()
    {
        auto channel = channels.with({"ok:a", "ok:b"});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(channel.get()));
        reportFromStreamPlayer(rig.engine, 3, true);
        rig.reports->settle();
        QCOMPARE(rig.reports->statuses, (QList<int> {6, 0}));
        QCOMPARE(rig.opened(), QStringList {"ok:a"});
    }

    void otherSourcesNeverReconnect_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("injected");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("address fails") << "url"
                                       << "fail:x" << -1 << QList<int> {4};
        QTest::newRow("address ends") << "url"
                                      << "ok:x" << 2 << QList<int> {0, 2};
        QTest::newRow("file ends") << "file"
                                   << "ok:f" << 2 << QList<int> {0, 2};
        QTest::newRow("growing file fails") << "stream"
                                            << "ok:g" << 3 << QList<int> {0, 3};
    }
    void otherSourcesNeverReconnect()
    {
        QFETCH(QString, kind);
        QFETCH(QString, source);
        QFETCH(int, injected);
        QFETCH(QList<int>, expected);
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        if (kind == QLatin1String("url"))
            rig.engine->PlayUrl(source);
        else if (kind == QLatin1String("file"))
            rig.engine->PlayLocalFile(source);
        else
            rig.engine->PlayLocalStream(source);
        QVERIFY(rig.reports->waitFor(expected.first()));
        if (injected >= 0)
            reportFromStreamPlayer(rig.engine, injected);
        rig.reports->settle();
        QCOMPARE(rig.reports->statuses, expected);
        QCOMPARE(rig.opened(), QStringList {source});
    }

    void failedLocalFileIsTriedOnceMoreThenEndsTheEngine()
    {
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QElapsedTimer clock;
        clock.start();
        rig.engine->PlayLocalFile(QStringLiteral("missing"));
        QVERIFY(rig.reports->waitFor(3, 5000));
        QVERIFY(clock.elapsed() >= 900);
        QCOMPARE(rig.opened(), (QStringList {"missing", "missing"}));
        QVERIFY(rig.engine->wait(5000));
        // A later play request starts nothing.
        rig.engine->PlayUrl(QStringLiteral("ok:late"));
        rig.reports->settle();
        QCOMPARE(rig.reports->statuses, QList<int> {3});
    }

    void stopBeforeAFailureRelaysItAndStopsTheRecording()
    {
        auto channel = channels.with({"ok:a", "ok:b"});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(channel.get()));
        QVERIFY(rig.startRecording());
        rig.engine->stop_playing();
        reportFromStreamPlayer(rig.engine, 3);
        QVERIFY(rig.reports->waitFor(8));
        QCOMPARE(rig.reports->statuses.mid(3), (QList<int> {3, 8}));
        QCOMPARE(rig.opened(), QStringList {"ok:a"});
        // A stop is final.
        rig.engine->PlayChannel(channel.get());
        rig.reports->settle();
        QCOMPARE(rig.opened(), QStringList {"ok:a"});
    }

    void channelWithoutStreamsReportsConnectingOnly()
    {
        auto channel = channels.with({});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayChannel(channel.get());
        rig.reports->settle();
        QCOMPARE(rig.reports->statuses, QList<int> {6});
        QVERIFY(rig.opened().isEmpty());
    }

    void reconnectWithoutAChannelIsAPlayError()
    {
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayChannel(nullptr);
        rig.reports->settle();
        QCOMPARE(rig.reports->statuses, QList<int> {3});
    }

    // --- buffering ------------------------------------------------------------------------------

    void bufferingTooOftenSwitchesStreams_data()
    {
        QTest::addColumn<QList<int>>("gapsMs");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("switches");
        QTest::newRow("0 s, 20 s, 25 s") << QList<int> {0, 20000, 5000} << false << true;
        QTest::newRow("last gap 9999 ms") << QList<int> {0, 20000, 9999} << false << true;
        QTest::newRow("last gap 10000 ms") << QList<int> {0, 20000, 10000} << false << false;
        QTest::newRow("12 s apart") << QList<int> {0, 12000, 12000, 12000} << false << false;
        QTest::newRow("two reports only") << QList<int> {0, 100} << false << false;
        QTest::newRow("close together while recording")
            << QList<int> {0, 100, 100, 100} << true << false;
    }
    void bufferingTooOftenSwitchesStreams()
    {
        QFETCH(QList<int>, gapsMs);
        QFETCH(bool, recording);
        QFETCH(bool, switches);
        auto channel = channels.with({"ok:a", "ok:b"});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(channel.get()));
        if (recording) {
            QVERIFY(rig.startRecording());
        }
        for (int gap : gapsMs) {
            rig.clock.advance(gap);
            reportFromStreamPlayer(rig.engine, 5, true);
        }
        rig.reports->settle();
        QCOMPARE(rig.reports->statuses.count(5), gapsMs.size());
        QCOMPARE(rig.opened().contains(QStringLiteral("ok:b")), switches);
        QVERIFY(!rig.reports->statuses.contains(11));
    }

    void bufferingCountStartsAfreshAfterTheSwitch()
    {
        auto channel = channels.with({"ok:a", "ok:b", "ok:c"});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(channel.get()));
        for (int i = 0; i < 3; ++i) {
            rig.clock.advance(1000);
            reportFromStreamPlayer(rig.engine, 5, true);
        }
        QVERIFY(rig.reports->waitForCount(0, 2));
        // Two more close reports are not yet too many for the new stream.
        for (int i = 0; i < 2; ++i) {
            rig.clock.advance(1000);
            reportFromStreamPlayer(rig.engine, 5, true);
        }
        rig.reports->settle();
        QCOMPARE(rig.opened(), (QStringList {"ok:a", "ok:b"}));
    }

    // --- time relay -----------------------------------------------------------------------------

    void firstTimeAboveZeroOfEachStreamReports10()
    {
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        for (int t : {0, 0, 1, 2, 0, 1}) {
            onEngineThread(
                rig.engine, [t](cStreamPlayer *player) { Q_EMIT player->TimeChanged(t, 0); });
        }
        QTRY_COMPARE(rig.reports->times, (QList<int> {0, 0, 1, 2, 0, 1}));
        rig.reports->settle();
        QCOMPARE(rig.reports->statuses.count(10), 2);
    }

    // --- references -----------------------------------------------------------------------------

    void thirdReleaseAfterTwoAddRefsIsTheLast()
    {
        auto *engine = new ScriptedChannelPlayer(false);
        QPointer<cChannelPlayer> watch(engine);
        QVERIFY(startEngine(engine));
        QCOMPARE(engine->AddRef(), 2);
        QCOMPARE(engine->AddRef(), 3);
        QCOMPARE(engine->Release(), 2);
        QCOMPARE(engine->Release(), 1);
        QVERIFY(!engine->stopRequested());
        QCOMPARE(engine->Release(), 0);
        QVERIFY(engine->stopRequested());
        QVERIFY(QTest::qWaitFor([&] { return watch.isNull(); }, 3000));
    }

    void engineThatNeverRanIsDeletedAfterItsLastRelease()
    {
        QPointer<cChannelPlayer> watch(new ScriptedChannelPlayer(false));
        QCOMPARE(watch->Release(), 0);
        QVERIFY(QTest::qWaitFor([&] { return watch.isNull(); }, 3000));
    }

    void endedEngineIsDeletedInTheGuiThreadAfterItsThreadFinished()
    {
        auto *engine = new ScriptedChannelPlayer(false);
        QPointer<cChannelPlayer> watch(engine);
        std::atomic<bool> finished {false};
        // Direct: noted on the engine thread as it ends, before the deletion can be queued.
        connect(
            engine, &QThread::finished, engine, [&finished] { finished = true; },
            Qt::DirectConnection);
        bool onGuiThread = false;
        bool threadEnded = false;
        int deletions = 0;
        connect(
            engine, &QObject::destroyed, this,
            [&](QObject *) {
                ++deletions;
                onGuiThread = QThread::currentThread() == qApp->thread();
                threadEnded = finished.load();
            },
            Qt::DirectConnection);
        QVERIFY(startEngine(engine));
        QVERIFY(releaseAndWaitForEnd(engine));
        QVERIFY(QTest::qWaitFor([&] { return watch.isNull(); }, 3000));
        QCOMPARE(deletions, 1);
        QVERIFY(onGuiThread);
        QVERIFY(threadEnded);
    }

    void nothingIsRelayedOnceTheCountIsZero()
    {
        auto *engine = new ScriptedChannelPlayer(false);
        QPointer<cChannelPlayer> watch(engine);
        EngineReports reports(engine);
        QVERIFY(startEngine(engine));
        // A recording clock without a device keeps the released engine waiting.
        engine->m_recordingTimed = true;
        QCOMPARE(engine->Release(), 0);
        for (int code : {0, 1, 3, 5, 6, 11})
            reportFromStreamPlayer(engine, code);
        reports.settle();
        QVERIFY(reports.statuses.isEmpty());
        QVERIFY(!watch.isNull());
        engine->m_recordingTimed = false;
        QVERIFY(QTest::qWaitFor([&] { return watch.isNull(); }, 3000));
    }

    void applicationEndStopsAndEndsTheRecording()
    {
        auto channel = channels.with({"ok:a"});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(channel.get()));
        QVERIFY(rig.startRecording());
        ApplicationClosing::instance()->announce();
        QVERIFY(rig.reports->waitFor(8));
        QVERIFY(rig.engine->stopRequested());
        QVERIFY(!rig.engine->streamPlayer()->m_recording);
    }
};

VELMORA_TEST_MAIN(ChannelPlayerTest)
#include "tst_channelplayer.moc"
