/*
 * Plays stations and local files through the whole channel player, with a stream server on this
 * machine in place of the internet. A test sets routes on the server, builds a channel from their
 * addresses, starts the engine in a Rig and waits for the status numbers the engine reports from
 * its own thread; the server's request counts then show which streams were tried. The encoded MP3
 * and the service environment are made once and shared. Where a Rig is used it is declared last,
 * so the engine has ended before the server, channel, speaker or folder it uses is destroyed.
 */
#include "AudioFixtures.h"
#include "ChannelPlayerKit.h"
#include "ServiceTestEnvironment.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "playback/CAudioPlay.h"
#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStreamPlayerMac.h"
#include "playback/cWavOutput.h"
#include "playback/engine/MAC_HTTPRead.h"
#include "service/cInternet.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <utility>

using namespace velmora::test;

namespace
{

// The real stream player, with a shorter wait before a silent stream counts as stalled.
class LoopbackChannelPlayer : public cChannelPlayer
{
public:
    // The limit is just stored here and reaches the HTTP reader in createStreamPlayer. A virtual
    // call from the base constructor would not get to that override, so the stream player has to
    // be created after construction.
    explicit LoopbackChannelPlayer(int idleLimitMs)
        : cChannelPlayer(false)
        , m_idleLimitMs(idleLimitMs)
    {
    }

protected:
    cStreamPlayer *createStreamPlayer() override
    {
        auto *player = new cStreamPlayerMac();
        // Set before the player is handed over, so the limit already holds for its first
        // connection.
        player->m_audioPlay->mHttpRead->setIdleLimitMs(m_idleLimitMs);
        return player;
    }

private:
    int m_idleLimitMs;
};

} // namespace

// The channel player on the real engine against the loopback stream server: stations whose
// streams fail, stall or point to playlists, local files that appear late, and stops during
// a connection attempt.
class ChannelPlayerStreamTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceTestEnvironment> env;
    EncodedAudio mp3;
    ChannelRows channels {2000};

    // The order of the addresses matters: the tests expect the player to try them from first to
    // last and count requests on that basis.
    std::unique_ptr<cChannel> channelWith(const QList<QUrl> &urls)
    {
        QStringList addresses;
        for (const QUrl &url : urls)
            addresses << url.toString();
        return channels.with(addresses);
    }

    // The body holds two seconds, about 32000 bytes, so a stallAfter of 48000 is reached only
    // because the stream is endless. At 32000 bytes a second that point comes after 1.5 seconds of
    // sending, with three seconds of sound delivered.
    StreamServer::Response live(qint64 stallAfter = -1) const
    {
        StreamServer::Response r = StreamServer::Response::audio(mp3.bytes);
        r.endless = true;
        r.bytesPerSecond = 16000 * 2; // twice real time: 128 kbit/s is 16000 bytes a second
        r.stallAfter = stallAfter;
        r.maxMs = 15000;
        return r;
    }

    struct Rig {
        LoopbackChannelPlayer *engine;
        std::unique_ptr<EngineReports> reports;
        explicit Rig(int idleLimitMs = 1500)
            : engine(new LoopbackChannelPlayer(idleLimitMs))
            , reports(std::make_unique<EngineReports>(engine))
        {
        }
        // This body runs before the members are destroyed, so the reports still exist while the
        // engine ends. A test that releases the engine itself must leave a null pointer here, or
        // it would be released a second time.
        ~Rig()
        {
            if (engine)
                releaseAndWaitForEnd(engine, 15000);
        }
    };

private Q_SLOTS:
    // When this function fails, Qt Test runs none of the tests, which is why they use the MP3
    // without checking it again. The retry pause is 100 ms whatever argument it is asked with, so
    // the tests spend little time between attempts.
    void initTestCase()
    {
        env = std::make_unique<ServiceTestEnvironment>();
        cInternet::setTransferTimeout(3000);
        cChannelPlayer::setRetryPauses([](int) { return 100; });
        mp3 = AudioFixtures::encodeMp3(2.0);
        QVERIFY(mp3.ok);
    }

    void missingStreamSwitchesToTheNextAndAStallSwitchesAgain()
    {
        StreamServer server;
        server.setRoute("/a", StreamServer::Response::page(404, "gone"));
        server.setRoute("/b", live(48000));
        server.setRoute("/c", live());
        auto channel = channelWith({server.url("/a"), server.url("/b"), server.url("/c")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayChannel(channel.get());
        QVERIFY(rig.reports->waitFor(1, 15000));
        // The single 11 belongs to /a. The stream /b sends for about 1.5 seconds and is given up
        // after another 1.5 seconds of silence, so these three checks have about three seconds
        // before the next switch can disturb them.
        QCOMPARE(rig.reports->statuses.count(11), 1);
        QCOMPARE(server.requestCount("/b"), 1);
        QCOMPARE(server.requestCount("/c"), 0);
        // /b stops sending after three seconds of sound; the engine gives it up and moves on.
        QVERIFY(rig.reports->waitForCount(11, 2, 20000));
        // The first 1 was reported for /b, so the start of /c shows as a count of two.
        QVERIFY(rig.reports->waitForCount(1, 2, 15000));
        QCOMPARE(server.requestCount("/c"), 1);
        QCOMPARE(rig.engine->streamPlayer()->currentUrl(), server.url("/c").toString());
    }

    void failuresBeforeAStartMoveThroughTheStreamsUntilOnePlays()
    {
        StreamServer server;
        server.setRoute("/a", StreamServer::Response::page(404, "gone"));
        server.setRoute("/b", StreamServer::Response::page(404, "gone too"));
        server.setRoute("/c", live());
        auto channel = channelWith({server.url("/a"), server.url("/b"), server.url("/c")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayChannel(channel.get());
        QVERIFY(rig.reports->waitFor(1, 15000));
        // One 11 for each dead stream, so two before /c plays.
        QCOMPARE(rig.reports->statuses.count(11), 2);
        QVERIFY(!rig.reports->statuses.contains(4));
        // Each dead stream asked once: an error answer is no playlist to fetch.
        QCOMPARE(server.requestCount("/a"), 1);
        QCOMPARE(server.requestCount("/b"), 1);
        QCOMPARE(server.requestCount("/c"), 1);
    }

    void stationBehindAPlaylistRedirectPlays()
    {
        StreamServer server;
        // A playlist entry needs the full address, and the server can give that only at run time.
        const QByteArray stream = server.url("/stream").toEncoded();
        server.setRoute("/station", StreamServer::Response::redirect("/list.pls"));
        server.setRoute("/list.pls",
            StreamServer::Response::page(200,
                "[playlist]\r\nFile1=" + stream + "\r\nNumberOfEntries=1\r\n", "audio/x-scpls"));
        server.setRoute("/stream", live());
        auto channel = channelWith({server.url("/station")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayChannel(channel.get());
        QVERIFY(rig.reports->waitFor(1, 15000));
        // Getting to the stream through a redirect and a playlist is no change of stream, so it
        // must not be reported as one.
        QVERIFY(!rig.reports->statuses.contains(11));
        QCOMPARE(server.requestCount("/stream"), 1);
    }

    void eachStreamReportsItsFirstPlayingSecond()
    {
        StreamServer server;
        // 40000 bytes are 2.5 seconds of sound, enough for the first playing second to pass before
        // /a goes quiet.
        server.setRoute("/a", live(40000));
        server.setRoute("/b", live());
        auto channel = channelWith({server.url("/a"), server.url("/b")});
        // Declared before the rig so that it outlives the engine even when a check fails and the
        // test returns without reaching RemoveOutputDevice.
        cWavOutput speaker(cWavOutput::SilentRoute);
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->streamPlayer()->SetOutputDevice(&speaker);
        rig.engine->PlayChannel(channel.get());
        QVERIFY(rig.reports->waitForCount(10, 1, 15000));
        QVERIFY(rig.reports->waitFor(11, 20000));
        QVERIFY(rig.reports->waitForCount(10, 2, 15000));
        // The wait is met by two or more; this rules out a third report.
        QCOMPARE(rig.reports->statuses.count(10), 2);
        rig.engine->RemoveOutputDevice(&speaker);
    }

    void stoppingARecordingKeepsThePlayingTimeRunning()
    {
        StreamServer server;
        server.setRoute("/a", live());
        auto channel = channelWith({server.url("/a")});
        cWavOutput speaker(cWavOutput::SilentRoute);
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->streamPlayer()->SetOutputDevice(&speaker);
        rig.engine->PlayChannel(channel.get());
        QVERIFY(rig.reports->waitFor(1, 15000));
        rig.engine->StartRecording(new NullDevice);
        QVERIFY(rig.reports->waitFor(7));
        QVERIFY(rig.reports->waitForCount(10, 1, 15000));
        // value() gives 0 for an empty list, where last() would not be allowed. Once this wait has
        // succeeded the list has an entry, so the later calls of last() are valid.
        QVERIFY(QTest::qWaitFor(
            [&] { return rig.reports->times.value(rig.reports->times.size() - 1) >= 1; }, 10000));
        // The recording writer goes; the speaker plays on, and so does its time.
        onEngineThread(rig.engine, [](cStreamPlayer *player) { player->StopRecording(); });
        QVERIFY(rig.reports->waitFor(8));
        const int timeAtStop = rig.reports->times.last();
        // Two more seconds are asked for, so a report already on its way at the stop cannot pass
        // for running time: with 4 at the stop, the wait ends at 6.
        QVERIFY2(
            QTest::qWaitFor([&] { return rig.reports->times.last() >= timeAtStop + 2; }, 10000),
            qPrintable(
                QStringLiteral("%1 after %2").arg(rig.reports->times.last()).arg(timeAtStop)));
        // One stream, one first playing second.
        QCOMPARE(rig.reports->statuses.count(10), 1);
        rig.engine->RemoveOutputDevice(&speaker);
    }

    // The station's server drops the connection; the reconnect's listening row holds the time
    // the new connection took, which is far less than the time since the station started.
    void reconnectAfterADropIsTimedOnItsOwn()
    {
        StreamServer server;
        StreamServer::Response dropping = live();
        // 160000 bytes at 32000 a second. The first connection therefore lasts about five seconds,
        // far longer than a reconnect on the same machine takes.
        dropping.closeAfter = 16000 * 2 * 5; // five seconds at the server's pace
        server.setRoute("/a", dropping);
        auto channel = channelWith({server.url("/a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayChannel(channel.get());
        QVERIFY(rig.reports->waitFor(0, 15000));
        QElapsedTimer firstConnection;
        firstConnection.start();
        QVERIFY(rig.reports->waitFor(11, 20000));
        const qint64 firstMs = firstConnection.elapsed();
        QVERIFY(rig.reports->waitForCount(0, 2, 15000));
        QTest::qWait(1500); // a listening period long enough for a row
        // The engine is ended before the query so that the row of the second listening period is
        // written. The exchange leaves null in the rig, whose destructor then has nothing to
        // release.
        QVERIFY(releaseAndWaitForEnd(std::exchange(rig.engine, nullptr), 15000));
        QCOMPARE(server.requestCount("/a"), 2);

        QSqlQuery q(Database::instance()->connection());
        q.prepare(QStringLiteral(
            "select durationconnect from listen_time where stream_id = ? order by rowid"));
        q.addBindValue(channel->id * 10);
        QVERIFY(q.exec());
        QList<int> connectTimes;
        while (q.next())
            connectTimes << q.value(0).toInt();
        QCOMPARE(connectTimes.size(), 2);
        // A time counted from the start of the station would include the whole first connection
        // and so be at least firstMs. Rows come in rowid order, which makes the second one the
        // reconnect.
        QVERIFY2(connectTimes.at(1) >= 0 && connectTimes.at(1) < firstMs,
            qPrintable(QStringLiteral("%1 ms for the reconnect, %2 ms for the first connection")
                           .arg(connectTimes.at(1))
                           .arg(firstMs)));
    }

    void localFileThatAppearsInTimeIsPlayedOnTheRetry_data()
    {
        QTest::addColumn<bool>("growing");
        QTest::addColumn<int>("appearsAfterMs");
        QTest::addColumn<int>("earliestMs");
        // The file is there well before the retry, and the earliest time lies just under the
        // pause: 900 of 1000 ms here, 4800 of 5000 ms in the next row. A start before that would
        // mean the player had not waited for its retry.
        QTest::newRow("file, retry after 1 s") << false << 300 << 900;
        QTest::newRow("growing file, retry after 5 s") << true << 1500 << 4800;
    }
    void localFileThatAppearsInTimeIsPlayedOnTheRetry()
    {
        QFETCH(bool, growing);
        QFETCH(int, appearsAfterMs);
        QFETCH(int, earliestMs);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("late.mp3"));
        const QByteArray bytes = mp3.bytes;
        // Armed before the engine starts, so a slow start cannot make the file later in relation
        // to the clock below. The lambda holds its own copies of the path and the bytes.
        QTimer::singleShot(
            appearsAfterMs, this, [path, bytes] { AudioFixtures::writeFile(path, bytes); });
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QElapsedTimer clock;
        clock.start();
        if (growing)
            rig.engine->PlayLocalStream(path);
        else
            rig.engine->PlayLocalFile(path);
        QVERIFY(rig.reports->waitFor(0, 10000));
        QVERIFY2(clock.elapsed() >= earliestMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!rig.reports->statuses.contains(3));
    }

    void localFileThatNeverAppearsEndsTheEngine()
    {
        QTemporaryDir dir;
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayLocalFile(dir.filePath(QStringLiteral("never.mp3")));
        QVERIFY(rig.reports->waitFor(3, 5000));
        // The engine has to end by itself here; nothing has released it yet.
        QVERIFY(rig.engine->wait(5000));
        QCOMPARE(rig.reports->statuses, QList<int> {3});
    }

    void releaseDuringAConnectionAttemptEndsPromptly()
    {
        StreamServer server;
        StreamServer::Response silent;
        silent.status = 0; // takes the request and never answers
        silent.maxMs = 15000;
        server.setRoute("/mute", silent);
        // No Rig, because the test watches the engine's own destruction through the QPointer. The
        // idle limit of 12 seconds and the server's 15 lie far above the 3 seconds allowed below,
        // so neither can be what ends the attempt in time.
        auto *engine = new LoopbackChannelPlayer(12000);
        QPointer<cChannelPlayer> watch(engine);
        EngineReports reports(engine);
        QVERIFY(startEngine(engine));
        engine->PlayUrl(server.url("/mute").toString());
        // Status 6 comes before any answer from the server, so the release falls into the
        // connection attempt.
        QVERIFY(reports.waitFor(6));
        QElapsedTimer clock;
        clock.start();
        engine->Release();
        QVERIFY(QTest::qWaitFor([&] { return watch.isNull(); }, 10000));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }
};

VELMORA_TEST_MAIN(ChannelPlayerStreamTest)
#include "tst_channelplayer_stream.moc"
