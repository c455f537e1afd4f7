// A start with the catalogue in place and a play command handed over before the event loop runs,
// as a link or a desktop entry starts the program: the real main window (real hosts, shipped
// skin plug-in, German catalogue) plays the station once its start-up has ended, while the
// service's start-up exchanges (catalogue, ratings, top lists, listening figures) are still
// waiting for their answers: those run beside the playing, not before it.

#include "../playback/CountingSpeaker.h"
#include "AudioFixtures.h"
#include "PlayerWindowKit.h"
#include "ServiceDouble.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "playback/PlayerControl.h"
#include "shell/Player.h"
#include "store/Database.h"

using namespace velmora::test;

namespace
{

// The requests of the start-up exchanges that fill the lists beside the catalogue.
const char *const kStartupExchanges[] = {"UpdateDB", "UpdateChannel", "UpdateSenderRating",
    "UpdatePodRating", "UpdateListen", "UpdatePodListen", "UpdateTopsender"};

} // namespace

class RealWindowWarmStartTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    CountingSpeaker m_speaker;
    StreamServer m_server {600000};
    EncodedAudio m_mp3;
    static constexpr int kStation = 701;

    int requestsOf(const QString &root) const
    {
        int count = 0;
        for (const ServiceRequest &request : m_kit.service.requests())
            if (request.root == root)
                ++count;
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_mp3 = AudioFixtures::encodeMp3(6.0);
        QVERIFY(m_mp3.ok);
        StreamServer::Response live = StreamServer::Response::audio(m_mp3.bytes, "audio/mpeg");
        live.endless = true;
        live.bytesPerSecond = 16000;
        live.maxMs = 120000;
        m_server.setRoute("/live.mp3", live);
        m_kit.prepare(this);
        if (QTest::currentTestFailed())
            return;
        m_kit.installMainHosts();
        // The catalogue of an earlier run.
        QVERIFY(m_kit.exec(
            QStringLiteral("insert or replace into rdb_stations (id, name) values (?, 'Warm')"),
            {kStation}));
        QVERIFY(m_kit.exec(QStringLiteral("insert or replace into rdb_channels (id, station_id, "
                                          "name, changetime) values (?, ?, 'Live', '')"),
            {kStation, kStation}));
        QVERIFY(m_kit.exec(QStringLiteral("insert into rdb_streams (id, channel_id, url, "
                                          "format_id, quality) values (?, ?, ?, 3, 100)"),
            {kStation * 10, kStation, m_server.url("/live.mp3").toString()}));
        // The service takes the start-up exchanges and never answers them in this test.
        for (const char *root : kStartupExchanges)
            m_kit.service.onRequest(QString::fromLatin1(root), ServiceAnswer::noAnswer());
    }

    void queuedPlayCommandDoesNotWaitForTheStartupExchanges()
    {
        Player *player = Player::instance();
        m_kit.bindWindow(player);
        player->setScreenArea([] { return QRect(0, 0, 1600, 1200); });
        player->setQuit([] {});
        QSignalSpy shown(player, &Player::shownAtStart);
        QVERIFY(player->init());
        // As main.cpp hands the command line over: after init, before the event loop runs.
        player->OnExternCall(QStringLiteral("vlradio://|channelid|%1| ").arg(kStation));
        QVERIFY(shown.wait(10000));
        PlayerControl::instance()->setSpeaker(&m_speaker);
        QTRY_VERIFY_WITH_TIMEOUT(player->isExternReady(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(requestsOf(QStringLiteral("UpdateDB")) > 0, 15000);
        // The station plays and is heard while the exchanges are still open.
        QTRY_COMPARE_WITH_TIMEOUT(
            PlayerControl::instance()->getStatus(), int(PlayerControl::Playing), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_speaker.chunks > 3, 15000);
        QCOMPARE(PlayerControl::instance()->channelId(), kStation);
    }
};

VELMORA_TEST_MAIN(RealWindowWarmStartTest)
#include "tst_realwindow_warmstart.moc"
