#include "AudioFixtures.h"
#include "ChannelPlayerKit.h"
#include "EngineTestKit.h"
#include "ServiceTestEnvironment.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "playback/CAudioPlay.h"
#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStreamPlayerMac.h"
#include "playback/engine/MAC_HTTPRead.h"
#include "service/cInternet.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <atomic>
#include <memory>

using namespace velmora::test;

namespace
{

// The real stream player, with a shorter wait before a silent stream counts as stalled.
class LoopbackEngine : public cChannelPlayer
{
public:
    LoopbackEngine()
        : cChannelPlayer(false)
    {
    }

protected:
    cStreamPlayer *createStreamPlayer() override
    {
        auto *player = new cStreamPlayerMac();
        player->m_audioPlay->mHttpRead->setIdleLimitMs(1500);
        return player;
    }
};

// A recording writer that counts the stream bytes it is given.
class CountingWriter : public cOutputDevice
{
public:
    CountingWriter() { m_dataKey = KeyPackets; }
    void AddData() override { bytes += m_dataSize; }
    void SetCPlay(CAudioPlay *) override { }
    void Init() override { }
    void Reset() override { }
    void WaitForDeviceFinished() override { }
    std::atomic<qint64> bytes {0};
};

constexpr int kTestPauseMs = 200;

} // namespace

// What the engine does when a stream server misbehaves the way real ones do: a source that goes
// away for a while, a mount that answers 404 behind a playlist, a stream of a format the program
// does not play, an answer that is no playlist, and metadata the program did not ask for.
class StreamFaultsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceTestEnvironment> env;
    EncodedAudio mp3;
    ChannelRows channels {3000};

    std::unique_ptr<cChannel> channelWith(const QList<QUrl> &urls)
    {
        QStringList addresses;
        for (const QUrl &url : urls)
            addresses << url.toString();
        return channels.with(addresses);
    }

    StreamServer::Response live() const
    {
        StreamServer::Response r = StreamServer::Response::audio(mp3.bytes);
        r.endless = true;
        r.bytesPerSecond = 16000 * 2; // twice real time: 128 kbit/s is 16000 bytes a second
        r.maxMs = 60000;
        r.keepSent = false;
        return r;
    }

    struct Rig {
        LoopbackEngine *engine = new LoopbackEngine;
        std::unique_ptr<EngineReports> reports = std::make_unique<EngineReports>(engine);
        ~Rig() { releaseAndWaitForEnd(engine, 15000); }
    };

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<ServiceTestEnvironment>();
        cInternet::setTransferTimeout(3000);
        mp3 = AudioFixtures::encodeMp3(2.0);
        QVERIFY(mp3.ok);
        cChannelPlayer::setRetryPauses([](int) { return kTestPauseMs; });
    }
    void cleanupTestCase() { cChannelPlayer::setRetryPauses(nullptr); }

    void pausesGrowToTheirLimit()
    {
        cChannelPlayer::setRetryPauses(nullptr);
        QList<int> playing;
        QList<int> recording;
        for (int attempt = 1; attempt <= 8; ++attempt) {
            playing << cChannelPlayer::retryPauseMs(attempt);
            recording << cChannelPlayer::retryPauseMs(attempt, true);
        }
        cChannelPlayer::setRetryPauses([](int) { return kTestPauseMs; });
        QCOMPARE(playing, (QList<int> {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
        QCOMPARE(recording, (QList<int> {1000, 2000, 4000, 4000, 4000, 4000, 4000, 4000}));
    }

    // An own station behind a PLS whose entries are mounts that are down: every attempt asks
    // the playlist and each mount once, and the streak never counts as started.
    void deadPlaylistEntryIsAskedOncePerAttempt_data()
    {
        QTest::addColumn<int>("entries");
        QTest::newRow("one dead entry") << 1;
        QTest::newRow("three dead entries") << 3;
    }
    void deadPlaylistEntryIsAskedOncePerAttempt()
    {
        QFETCH(int, entries);
        StreamServer server;
        QByteArray list = "[playlist]\n";
        for (int i = 1; i <= entries; ++i)
            list += "File" + QByteArray::number(i) + "=" +
                server.url("/down" + QByteArray::number(i) + ".mp3").toEncoded() + "\n";
        list += "NumberOfEntries=" + QByteArray::number(entries) + "\n";
        server.setRoute("/list.pls", StreamServer::Response::page(200, list, "audio/x-scpls"));
        auto channel = channelWith({server.url("/list.pls")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayChannel(channel.get());
        QVERIFY(rig.reports->waitForCount(11, 5, 20000));
        const int attempts = int(rig.reports->statuses.count(11));
        const int lists = server.requestCount("/list.pls");
        int mounts = 0;
        for (int i = 1; i <= entries; ++i) {
            const int asked = server.requestCount("/down" + QByteArray::number(i) + ".mp3");
            QVERIFY2(asked <= attempts + 1, qPrintable(QString::number(asked)));
            mounts += asked;
        }
        QVERIFY2(lists <= 2 * (attempts + 1) && mounts <= entries * (attempts + 1),
            qPrintable(QStringLiteral("%1 attempts: %2 playlist and %3 mount requests")
                           .arg(attempts)
                           .arg(lists)
                           .arg(mounts)));
        QVERIFY(!rig.reports->statuses.contains(0));
        QVERIFY(!rig.reports->statuses.contains(3));
        QVERIFY(!rig.reports->statuses.contains(4));
        QVERIFY(rig.engine->streamLost());
    }

    void sourceThatGoesAwayForAWhileIsPlayedAgain_data()
    {
        QTest::addColumn<bool>("station");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<int>("downStatus");
        QTest::newRow("station, mount answers 404") << true << false << 404;
        QTest::newRow("station recording, mount answers 404") << true << true << 404;
        QTest::newRow("station recording, server restarts") << true << true << 0;
        QTest::newRow("stream address, mount answers 404") << false << false << 404;
        QTest::newRow("stream address recording, server restarts") << false << true << 0;
    }
    void sourceThatGoesAwayForAWhileIsPlayedAgain()
    {
        QFETCH(bool, station);
        QFETCH(bool, recording);
        QFETCH(int, downStatus);
        StreamServer server;
        server.setRoute("/live", live());
        // A second stream the station would move to outside a recording.
        server.setRoute("/other", live());
        auto channel = channelWith({server.url("/live"), server.url("/other")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        if (station)
            rig.engine->PlayChannel(channel.get());
        else
            rig.engine->PlayUrl(server.url("/live").toString(), true);
        QVERIFY(rig.reports->waitForCount(0, 1, 15000));
        auto *writer = new CountingWriter;
        if (recording) {
            rig.engine->StartRecording(writer);
            QVERIFY(rig.reports->waitFor(7));
            QVERIFY(QTest::qWaitFor([&] { return writer->bytes > 0; }, 10000));
        } else {
            delete writer;
            writer = nullptr;
        }
        // Long enough for several attempts to find the source gone.
        server.takeDown("/live", 10 * kTestPauseMs, downStatus);
        server.takeDown("/other", 10 * kTestPauseMs, downStatus);
        QVERIFY(rig.reports->waitFor(11, 15000));
        QVERIFY(rig.reports->waitForCount(0, 2, 20000));
        const int attempts = int(rig.reports->statuses.count(11));
        QVERIFY(attempts >= 1);
        const int requests = server.requestCount("/live") + server.requestCount("/other");
        // The first connection, one per attempt that found the source gone, the one that found
        // it back.
        QVERIFY2(requests <= attempts + 1,
            qPrintable(QStringLiteral("%1 requests for %2 attempts").arg(requests).arg(attempts)));
        QVERIFY(!rig.engine->streamLost());
        for (int code : {2, 3, 4, 8})
            QVERIFY2(!rig.reports->statuses.contains(code), qPrintable(QString::number(code)));
        if (recording) {
            // The same writer goes on with the stream that came back.
            QCOMPARE(rig.engine->streamPlayer()->RecordingDevice(), writer);
            const qint64 before = writer->bytes;
            QVERIFY(QTest::qWaitFor([&] { return writer->bytes > before + 16000; }, 10000));
            if (station)
                QCOMPARE(rig.engine->m_akt_stream_count, 1);
        }
    }

    void formatNotPlayedEndsAtOnce_data()
    {
        QTest::addColumn<bool>("station");
        QTest::addColumn<bool>("secondStream");
        QTest::addColumn<bool>("wave");
        QTest::newRow("stream address") << false << false << false;
        QTest::newRow("station") << true << false << false;
        QTest::newRow("station with an MP3 stream after it") << true << true << false;
        QTest::newRow("stream address of WAVE samples no decoder takes") << false << false << true;
    }
    void formatNotPlayedEndsAtOnce()
    {
        QFETCH(bool, station);
        QFETCH(bool, secondStream);
        QFETCH(bool, wave);
        StreamServer server;
        StreamServer::Response ogg =
            StreamServer::Response::audio(AudioFixtures::ogg(20000), "application/ogg");
        ogg.endless = true;
        ogg.maxMs = 10000;
        if (wave) {
            // 20-bit samples in 5-byte frames: recognised, but nothing decodes them.
            QByteArray w = AudioFixtures::wav(1.0);
            auto *h = reinterpret_cast<uchar *>(w.data());
            qToLittleEndian<quint16>(5, h + 32);
            qToLittleEndian<quint16>(20, h + 34);
            ogg = StreamServer::Response::audio(w, "audio/wav");
        }
        server.setRoute("/ogg", ogg);
        server.setRoute("/mp3", live());
        QList<QUrl> streams {server.url("/ogg")};
        if (secondStream)
            streams << server.url("/mp3");
        auto channel = channelWith(streams);
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        if (station)
            rig.engine->PlayChannel(channel.get());
        else
            rig.engine->PlayUrl(server.url("/ogg").toString(), true);
        if (secondStream) {
            QVERIFY(rig.reports->waitFor(0, 15000));
            QCOMPARE(rig.reports->statuses.count(11), 1);
            QCOMPARE(server.requestCount("/mp3"), 1);
        } else {
            QVERIFY(rig.reports->waitFor(4, 15000));
            rig.reports->settle(4 * kTestPauseMs);
            QCOMPARE(rig.reports->statuses.last(), 4);
            QVERIFY(!rig.reports->statuses.contains(11));
            QVERIFY(!rig.reports->statuses.contains(0));
        }
        QCOMPARE(server.requestCount("/ogg"), 1);
    }

    void answerThatIsNoPlaylistGivesNoEntries_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("XSPF") << QByteArray("<?xml version=\"1.0\"?>\n<playlist version=\"1\">\n"
                                            "<trackList>\n<track>\n<title>A</title>\n"
                                            "</track>\n</trackList>\n</playlist>\n")
                              << QByteArray("application/xspf+xml");
        QTest::newRow("RSS") << QByteArray("<?xml version=\"1.0\"?>\n<rss>\n<channel>\n"
                                           "<title>News</title>\nlorem ipsum and/or dolor\n"
                                           "</channel>\n</rss>\n")
                             << QByteArray("application/rss+xml");
        QTest::newRow("web page without doctype")
            << QByteArray("<head>\n<title>Radio</title>\n</head>\nWelcome to our radio.\n")
            << QByteArray("text/html");
    }
    void answerThatIsNoPlaylistGivesNoEntries()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        StreamServer server;
        server.setRoute("/station", StreamServer::Response::page(200, body, type));
        auto channel = channelWith({server.url("/station")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayChannel(channel.get());
        QVERIFY(rig.reports->waitForCount(11, 2, 15000));
        QStringList entries {QStringLiteral("unread")};
        onEngineThread(rig.engine, [&](cStreamPlayer *player) { entries = player->m_playlist; });
        QVERIFY2(entries.isEmpty(), qPrintable(entries.join(QLatin1Char('|'))));
        // Per attempt the address as a stream and as a playlist, nothing else.
        const int attempts = int(rig.reports->statuses.count(11));
        QVERIFY(server.requestCount("/station") <= 2 * (attempts + 1));
    }

    void metadataBlocksAreTakenOutOfTheStream_data()
    {
        QTest::addColumn<bool>("icy");
        QTest::addColumn<int>("metaInt");
        QTest::newRow("ICY 200, every 8192 bytes") << true << 8192;
        QTest::newRow("ICY 200, every 1000 bytes") << true << 1000;
        QTest::newRow("HTTP/1.0, every 16000 bytes") << false << 16000;
        QTest::newRow("ICY 200 without metaint") << true << 0;
    }
    void metadataBlocksAreTakenOutOfTheStream()
    {
        QFETCH(bool, icy);
        QFETCH(int, metaInt);
        StreamServer server;
        StreamServer::Response r = StreamServer::Response::audio(mp3.bytes);
        r.icy = icy;
        r.icyMetaInt = metaInt;
        r.icyTitle = "Artist - A title long enough for two blocks of sixteen";
        server.setRoute("/s", r);
        CaptureDevice packets(cOutputDevice::KeyPackets);
        EngineRig rig;
        rig.engine->SetOutputDevice(&packets);
        QVERIFY(rig.play(server.url("/s")));
        QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
        QVERIFY(rig.finish());
        QVERIFY(!packets.bytes().contains("StreamTitle"));
        QCOMPARE(packets.bytes(), mp3.bytes);
        rig.engine->RemoveOutputDevice(&packets);
    }
};

VELMORA_TEST_MAIN(StreamFaultsTest)
#include "tst_streamfaults.moc"
