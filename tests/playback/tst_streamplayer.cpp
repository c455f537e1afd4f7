#include "AudioFixtures.h"
#include "ServiceTestEnvironment.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "playback/CAudioPlay.h"
#include "playback/StreamPlayerOwner.h"
#include "playback/cOutputDevice.h"
#include "playback/cStreamPlayer.h"
#include "playback/cStreamPlayerMac.h"
#include "playback/engine/MAC_HTTPRead.h"
#include "service/cInternet.h"

#include <QElapsedTimer>
#include <QPointer>

#include <atomic>
#include <memory>
#include <thread>

using namespace velmora::test;

namespace
{

// Keeps every report of a player in the test's thread (engine-thread reports arrive queued).
class Reports : public QObject
{
public:
    explicit Reports(cStreamPlayer *player)
    {
        connect(player, &cStreamPlayer::StatusChanged, this, [this](int s) { statuses.append(s); });
        connect(
            player, &cStreamPlayer::BitrateChanged, this, [this](int b) { bitrates.append(b); });
        connect(player, &cStreamPlayer::NextPlaylistItem, this, [this] { ++nextItems; });
    }
    bool waitFor(int status, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return statuses.contains(status); }, ms);
    }
    // The last report once nothing new arrived for `quietMs`.
    int settle(int quietMs = 600, int ms = 20000)
    {
        QElapsedTimer total;
        total.start();
        int seen = -1;
        QElapsedTimer quiet;
        quiet.start();
        while (total.elapsed() < ms) {
            if (statuses.size() != seen) {
                seen = int(statuses.size());
                quiet.restart();
            } else if (quiet.elapsed() >= quietMs) {
                break;
            }
            QTest::qWait(20);
        }
        return statuses.isEmpty() ? -1 : statuses.last();
    }

    QList<int> statuses;
    QList<int> bitrates;
    int nextItems = 0;
};

class FakeOwner : public StreamPlayerOwner
{
public:
    std::atomic<bool> stop {false};
    bool stopRequested() const override { return stop; }
};

// A recording device that only counts what the engine does with it.
class CountingDevice : public cOutputDevice
{
public:
    explicit CountingDevice(std::atomic<int> *deinits = nullptr)
        : m_deinits(deinits)
    {
        m_dataKey = KeyPackets;
    }
    void AddData() override { ++chunks; }
    void SetCPlay(CAudioPlay *) override { }
    void Init() override { }
    void Reset() override { }
    void WaitForDeviceFinished() override { }
    void DeInit() override
    {
        if (m_deinits)
            ++*m_deinits;
    }
    std::atomic<int> chunks {0};

private:
    std::atomic<int> *m_deinits;
};

QByteArray pls(const QList<QByteArray> &entries)
{
    QByteArray text("[playlist]\n");
    for (int i = 0; i < entries.size(); ++i)
        text += "File" + QByteArray::number(i + 1) + "=" + entries.at(i) + "\nTitle" +
            QByteArray::number(i + 1) + "=Radio\n";
    return text + "NumberOfEntries=" + QByteArray::number(entries.size()) + "\n";
}

} // namespace

class StreamPlayerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceTestEnvironment> env;
    EncodedAudio mp3;
    EncodedAudio aac;
    EncodedAudio shortMp3;

    StreamServer::Response liveStream(const QByteArray &bytes) const
    {
        StreamServer::Response r = StreamServer::Response::audio(bytes);
        r.endless = true;
        r.bytesPerSecond = 16000 * 4;
        r.maxMs = 8000;
        return r;
    }
    std::unique_ptr<cStreamPlayerMac> makePlayer(int idleLimitMs = 3000)
    {
        auto player = std::make_unique<cStreamPlayerMac>();
        player->m_audioPlay->mHttpRead->setIdleLimitMs(idleLimitMs);
        return player;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<ServiceTestEnvironment>();
        cInternet::setTransferTimeout(3000);
        mp3 = AudioFixtures::encodeMp3(2.0);
        aac = AudioFixtures::encodeAdts(2.0, 48000, 1, 64);
        shortMp3 = AudioFixtures::encodeMp3(0.3);
        QVERIFY(mp3.ok);
        QVERIFY(aac.ok);
        QVERIFY(shortMp3.ok);
    }

    // --- engine codes ---------------------------------------------------------------------------

    void engineCodeIsMapped_data()
    {
        QTest::addColumn<int>("engineCode");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("nextItems");
        QTest::addColumn<bool>("activeAfter");
        QTest::newRow("0 read loop ended") << 0 << QList<int> {} << 1 << true;
        QTest::newRow("1 source ended") << 1 << QList<int> {} << 1 << true;
        QTest::newRow("6 connecting") << 6 << QList<int> {6} << 0 << true;
        QTest::newRow("8 reading") << 8 << QList<int> {1} << 0 << true;
        QTest::newRow("9 undecodable") << 9 << QList<int> {3} << 0 << false;
        QTest::newRow("unknown code") << 42 << QList<int> {} << 0 << true;
    }
    void engineCodeIsMapped()
    {
        QFETCH(int, engineCode);
        QFETCH(QList<int>, statuses);
        QFETCH(int, nextItems);
        QFETCH(bool, activeAfter);
        cStreamPlayer player;
        Reports reports(&player);
        player.m_active = true;
        player.m_attempts = 2;
        player.HandleEngineStatus(engineCode);
        QCOMPARE(reports.statuses, statuses);
        QCOMPARE(reports.nextItems, nextItems);
        QCOMPARE(bool(player.m_active), activeAfter);
        QCOMPARE(player.m_attempts, engineCode == 9 ? 0 : 2);
    }

    void undecodableStreamLetsTheNextStartCountAfresh()
    {
        cStreamPlayer player;
        Reports reports(&player);
        QVERIFY(player.PlayUrl(QStringLiteral("http://127.0.0.1:1/a"), true));
        QVERIFY(player.PlayUrl(QStringLiteral("http://127.0.0.1:1/b"), false));
        QVERIFY(player.PlayUrl(QStringLiteral("http://127.0.0.1:1/c"), false));
        QVERIFY(!player.PlayUrl(QStringLiteral("http://127.0.0.1:1/d"), false));
        player.HandleEngineStatus(9);
        QVERIFY(player.PlayUrl(QStringLiteral("http://127.0.0.1:1/e"), false));
    }

    void onlyTheFirstBitrateOfASourceIsPassedOn()
    {
        cStreamPlayer player;
        Reports reports(&player);
        player.SetBitrate(128);
        player.SetBitrate(96);
        QCOMPARE(reports.bitrates, QList<int> {128});
        QCOMPARE(player.bitrate(), 128);
    }

    void bufferProgressFollowsTheEngineAndActivity()
    {
        cStreamPlayer bare;
        bare.m_active = false;
        QCOMPARE(bare.getBufferProgress(), 0);
        auto player = makePlayer();
        QCOMPARE(player->getBufferProgress(), -1);
        player->m_active = true;
        QCOMPARE(player->getBufferProgress(), 0);
    }

    // --- recording device -----------------------------------------------------------------------

    void stopRecordingWithoutDeviceReportsNothing()
    {
        auto player = makePlayer();
        Reports reports(player.get());
        player->StopRecording();
        QVERIFY(reports.statuses.isEmpty());
    }

    void recordingDeviceIsAttachedReportedAndDeleted()
    {
        auto player = makePlayer();
        Reports reports(player.get());
        std::atomic<int> deinits {0};
        QPointer<CountingDevice> device = new CountingDevice(&deinits);
        player->StartRecording(device);
        QVERIFY(player->IsRecording());
        QCOMPARE(player->RecordingDevice(), static_cast<cOutputDevice *>(device.data()));
        QCOMPARE(player->m_audioPlay->deviceCount(), 1);
        player->StopRecording();
        QCOMPARE(reports.statuses, (QList<int> {7, 8}));
        QVERIFY(device.isNull());
        QCOMPARE(deinits.load(), 1);
        QCOMPARE(player->m_audioPlay->deviceCount(), 0);
        QVERIFY(!player->IsRecording());
    }

    void secondRecordingDeviceReplacesTheFirst()
    {
        auto player = makePlayer();
        QPointer<CountingDevice> first = new CountingDevice;
        QPointer<CountingDevice> second = new CountingDevice;
        player->StartRecording(first);
        player->StartRecording(second);
        QVERIFY(first.isNull());
        QCOMPARE(player->m_audioPlay->deviceCount(), 1);
        player.reset();
        QVERIFY(second.isNull());
    }

    void recordingKeepsItsDeviceAcrossAStreamChange()
    {
        StreamServer server;
        server.setRoute("/a", liveStream(mp3.bytes));
        server.setRoute("/b", liveStream(mp3.bytes));
        auto player = makePlayer();
        Reports reports(player.get());
        auto *device = new CountingDevice;
        player->StartRecording(device);
        QVERIFY(player->PlayUrl(server.url("/a").toString(), true));
        QTRY_VERIFY_WITH_TIMEOUT(device->chunks > 0, 10000);
        QVERIFY(player->PlayUrl(server.url("/b").toString(), true));
        const int before = device->chunks;
        QTRY_VERIFY_WITH_TIMEOUT(device->chunks > before, 10000);
        QCOMPARE(player->m_audioPlay->deviceCount(), 1);
        player->StopRecording();
    }

    // --- direct streams -------------------------------------------------------------------------

    void directStreamPlaysAndKeepsItsFigures_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("kbits");
        QTest::newRow("mp3") << "mp3"
                             << "MP3" << 44100 << 2 << 128;
        QTest::newRow("aac") << "aac"
                             << "AAC" << 48000 << 1 << 0;
    }
    void directStreamPlaysAndKeepsItsFigures()
    {
        QFETCH(QString, codec);
        QFETCH(QString, format);
        QFETCH(int, sampleRate);
        QFETCH(int, channels);
        QFETCH(int, kbits);
        StreamServer server;
        const QByteArray &bytes = codec == QLatin1String("aac") ? aac.bytes : mp3.bytes;
        server.setRoute("/live", liveStream(bytes));
        auto player = makePlayer();
        Reports reports(player.get());
        QVERIFY(player->PlayUrl(server.url("/live").toString(), true));
        QVERIFY(reports.waitFor(1));
        QCOMPARE(reports.statuses.mid(0, 3), (QList<int> {6, 0, 1}));
        QCOMPARE(player->formatText(), format);
        QCOMPARE(player->sampleRate(), sampleRate);
        QCOMPARE(player->channelCount(), channels);
        if (kbits > 0)
            QCOMPARE(player->bitrate(), kbits);
        QCOMPARE(player->currentUrl(), server.url("/live").toString());
        QCOMPARE(server.requestCount("/live"), 1);
    }

    void eachNewSourcePassesOnItsOwnBitrate()
    {
        StreamServer server;
        const EncodedAudio low = AudioFixtures::encodeMp3(2.0, 44100, 2, 64);
        QVERIFY(low.ok);
        server.setRoute("/high", liveStream(mp3.bytes));
        server.setRoute("/low", liveStream(low.bytes));
        auto player = makePlayer();
        Reports reports(player.get());
        QVERIFY(player->PlayUrl(server.url("/high").toString(), true));
        QTRY_COMPARE_WITH_TIMEOUT(reports.bitrates, QList<int> {128}, 10000);
        QVERIFY(player->PlayUrl(server.url("/low").toString(), true));
        QTRY_COMPARE_WITH_TIMEOUT(reports.bitrates, (QList<int> {128, 64}), 10000);
        QCOMPARE(player->bitrate(), 64);
    }

    void openPhaseEndsSoonAfterAnAbort()
    {
        StreamServer server;
        StreamServer::Response silent;
        silent.status = 0; // accepts and says nothing
        silent.maxMs = 15000;
        server.setRoute("/mute", silent);
        auto player = makePlayer(12000);
        cStreamPlayerMac *raw = player.get();
        std::thread aborter([raw] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            raw->RequestAbort();
        });
        QElapsedTimer clock;
        clock.start();
        const bool opened = player->PlayStream(server.url("/mute").toString());
        const qint64 took = clock.elapsed();
        aborter.join();
        QVERIFY(!opened);
        QVERIFY2(took < 5000, qPrintable(QString::number(took)));
    }

    // --- playlists ------------------------------------------------------------------------------

    void playlistBehindRedirectPlays_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("pls") << pls({"@/stream"}) << QByteArray("audio/x-scpls");
        QTest::newRow("m3u") << QByteArray("#EXTM3U\n#EXTINF:-1,Radio\n@/stream\n")
                             << QByteArray("audio/x-mpegurl");
        QTest::newRow("asx") << QByteArray("<asx version=\"3.0\"><entry><ref href=\"@/stream\"/>"
                                           "<ref href=\"@/fallback\"/></entry></asx>")
                             << QByteArray("video/x-ms-asf");
        QTest::newRow("relative m3u entry")
            << QByteArray("#EXTM3U\r\n../stream\r\n") << QByteArray("audio/x-mpegurl");
        // An address as users type it: "http://" goes in front. The server stands in as the
        // proxy, so the name is never looked up.
        QTest::newRow("www. address") << pls({"@/stream"}) << QByteArray("www.");
    }
    void playlistBehindRedirectPlays()
    {
        QFETCH(QByteArray, playlist);
        QFETCH(QByteArray, type);
        StreamServer server;
        const QByteArray origin = server.url("").toEncoded();
        playlist.replace("@", origin);
        const bool www = type == "www.";
        const QByteArray host = www ? QByteArray("http://www.velmora.invalid") : QByteArray();
        struct ProxyGuard {
            bool on;
            ~ProxyGuard()
            {
                if (on)
                    ServiceTestEnvironment::setProxy(false);
            }
        } proxy {www};
        if (www) {
            ServiceTestEnvironment::setProxy(true, QStringLiteral("127.0.0.1"), server.port());
            type = "audio/x-scpls";
        }
        server.setRoute(host + "/station", StreamServer::Response::redirect("/lists/now"));
        server.setRoute(host + "/lists/now", StreamServer::Response::page(200, playlist, type));
        server.setRoute("/stream", liveStream(mp3.bytes));
        auto player = makePlayer();
        Reports reports(player.get());
        const QString start =
            www ? QStringLiteral("www.velmora.invalid/station") : server.url("/station").toString();
        QVERIFY(player->PlayUrl(start, true));
        QVERIFY(reports.waitFor(1));
        QCOMPARE(server.requestCount("/stream"), 1);
        QCOMPARE(server.requestCount("/fallback"), 0);
        QCOMPARE(player->m_playlist.size(), 1);
        QCOMPARE(player->m_playlistIndex, 1);
        QCOMPARE(player->currentUrl(), server.url("/stream").toString());
    }

    void unplayablePlaylistEndsInItsStatus_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected");
        QTest::newRow("html page")
            << 200 << QByteArray("<!DOCTYPE html>\n<html><body>gone</body></html>") << 3;
        QTest::newRow("empty list") << 200 << QByteArray("#EXTM3U\n") << 3;
        QTest::newRow("not found") << 404 << QByteArray("not here") << 4;
        QTest::newRow("server error") << 500 << QByteArray("oops") << 4;
        QTest::newRow("only local and odd schemes")
            << 200 << QByteArray("file:///etc/passwd\nmms://old.test/x\n") << 4;
    }
    void unplayablePlaylistEndsInItsStatus()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        StreamServer server;
        server.setRoute("/list", StreamServer::Response::page(httpStatus, body, "text/plain"));
        auto player = makePlayer();
        Reports reports(player.get());
        QVERIFY(player->PlayUrl(server.url("/list").toString(), true));
        QCOMPARE(reports.settle(), expected);
        QVERIFY(!player->m_active);
        QVERIFY(!reports.statuses.contains(1));
    }

    void oversizedPlaylistFollowsItsLocation_data()
    {
        // A download cut at the playlist limit is no playlist; a Location header on it may
        // still name the stream.
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<int>("expected");
        QTest::newRow("no Location") << QByteArray() << 4;
        QTest::newRow("Location of a stream") << QByteArray("@/stream") << 1;
        QTest::newRow("Location that does not play") << QByteArray("@/gone") << 4;
    }
    void oversizedPlaylistFollowsItsLocation()
    {
        QFETCH(QByteArray, location);
        QFETCH(int, expected);
        StreamServer server;
        location.replace("@", server.url("").toEncoded());
        StreamServer::Response huge =
            StreamServer::Response::page(200, AudioFixtures::junk(260000), "text/plain");
        huge.location = location;
        server.setRoute("/huge", huge);
        server.setRoute("/stream", liveStream(mp3.bytes));
        auto player = makePlayer();
        Reports reports(player.get());
        QVERIFY(player->PlayUrl(server.url("/huge").toString(), true));
        QCOMPARE(reports.settle(), expected);
        QCOMPARE(player->m_active, expected == 1);
        QCOMPARE(server.requestCount("/stream"), expected == 1 ? 1 : 0);
        if (expected == 1)
            QCOMPARE(player->currentUrl(), QString::fromLatin1(location));
    }

    void silentPlaylistServerEndsWithinTheTransferTimeout()
    {
        StreamServer server;
        StreamServer::Response silent;
        silent.status = 0;
        silent.maxMs = 15000;
        server.setRoute("/list", silent);
        auto player = makePlayer(1000);
        Reports reports(player.get());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(player->PlayUrl(server.url("/list").toString(), true));
        QVERIFY(reports.waitFor(4, 12000));
        QVERIFY(clock.elapsed() < 12000);
    }

    void fourEntriesUseUpTheThreeAttempts()
    {
        StreamServer server;
        const QByteArray origin = server.url("").toEncoded();
        QList<QByteArray> entries;
        for (int i = 1; i <= 4; ++i) {
            const QByteArray path = "/e" + QByteArray::number(i);
            server.setRoute(path, StreamServer::Response::audio(shortMp3.bytes));
            entries.append(origin + path);
        }
        server.setRoute("/list", StreamServer::Response::page(200, pls(entries), "audio/x-scpls"));
        auto player = makePlayer();
        Reports reports(player.get());
        QVERIFY(player->PlayUrl(server.url("/list").toString(), true));
        QCOMPARE(reports.settle(1000), 3);
        QCOMPARE(server.requestCount("/e1"), 1);
        QCOMPARE(server.requestCount("/e2"), 1);
        QCOMPARE(server.requestCount("/e3"), 1);
        QCOMPARE(server.requestCount("/e4"), 0);
        QVERIFY(!player->m_active);
    }

    void newStartAfterAPlaylistContinuesWithItsFirstEntry()
    {
        StreamServer server;
        const QByteArray origin = server.url("").toEncoded();
        server.setRoute("/one", StreamServer::Response::audio(shortMp3.bytes));
        server.setRoute("/two", StreamServer::Response::audio(shortMp3.bytes));
        server.setRoute("/list",
            StreamServer::Response::page(
                200, pls({origin + "/one", origin + "/two"}), "audio/x-scpls"));
        server.setRoute("/direct", StreamServer::Response::audio(shortMp3.bytes));
        auto player = makePlayer();
        Reports reports(player.get());
        QVERIFY(player->PlayUrl(server.url("/list").toString(), true));
        QCOMPARE(reports.settle(1000), 2);
        QCOMPARE(server.requestCount("/one"), 1);
        QCOMPARE(server.requestCount("/two"), 1);
        reports.statuses.clear();
        QVERIFY(player->PlayUrl(server.url("/direct").toString(), true));
        QCOMPARE(reports.settle(1000), 2);
        QCOMPARE(server.requestCount("/direct"), 1);
        QCOMPARE(server.requestCount("/one"), 2);
    }

    void ownerStopEndsThePlaylistWithoutTryingEntries()
    {
        StreamServer server;
        const QByteArray origin = server.url("").toEncoded();
        server.setRoute("/stream", liveStream(mp3.bytes));
        server.setRoute(
            "/list", StreamServer::Response::page(200, pls({origin + "/stream"}), "audio/x-scpls"));
        FakeOwner owner;
        auto player = makePlayer();
        player->m_owner = &owner;
        Reports reports(player.get());
        QVERIFY(player->PlayUrl(server.url("/list").toString(), true));
        connect(player.get(), &cStreamPlayer::NewPlaylist, this, [&] { owner.stop = true; });
        QCOMPARE(reports.settle(), 3);
        QCOMPARE(server.requestCount("/stream"), 0);
    }

    void stopEndsWithoutMovingToTheNextEntry()
    {
        StreamServer server;
        const QByteArray origin = server.url("").toEncoded();
        server.setRoute("/a", liveStream(mp3.bytes));
        server.setRoute("/b", liveStream(mp3.bytes));
        server.setRoute("/list",
            StreamServer::Response::page(
                200, pls({origin + "/a", origin + "/b"}), "audio/x-scpls"));
        auto player = makePlayer();
        Reports reports(player.get());
        QVERIFY(player->PlayUrl(server.url("/list").toString(), true));
        QVERIFY(reports.waitFor(1));
        player->StopPlaying();
        QCOMPARE(reports.settle(), 2);
        QCOMPARE(server.requestCount("/b"), 0);
        QVERIFY(!player->m_active);
    }

    void lateDownloadOfAnEarlierStartIsIgnored()
    {
        StreamServer server;
        const QByteArray origin = server.url("").toEncoded();
        StreamServer::Response slow =
            StreamServer::Response::page(200, pls({origin + "/old"}), "audio/x-scpls");
        slow.chunkBytes = 8;
        slow.intervalMs = 150; // the list takes more than a second to arrive
        server.setRoute("/slowlist", slow);
        server.setRoute("/old", liveStream(mp3.bytes));
        server.setRoute("/new", liveStream(mp3.bytes));
        auto player = makePlayer();
        Reports reports(player.get());
        QVERIFY(player->PlayUrl(server.url("/slowlist").toString(), true));
        QVERIFY(player->PlayUrl(server.url("/new").toString(), true));
        QVERIFY(reports.waitFor(1));
        QTest::qWait(3500);
        QCOMPARE(server.requestCount("/old"), 0);
        QCOMPARE(player->currentUrl(), server.url("/new").toString());
    }

    void notAnHttpAddressIsNeverFetched()
    {
        auto player = makePlayer();
        Reports reports(player.get());
        QVERIFY(player->PlayUrl(QStringLiteral("file:///etc/passwd"), true));
        QCOMPARE(reports.settle(), 4);
        QVERIFY(player->m_playlist.isEmpty());
    }
};

VELMORA_TEST_MAIN(StreamPlayerTest)
#include "tst_streamplayer.moc"
