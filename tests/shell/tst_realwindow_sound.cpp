// The volume in the real main window, heard at the sound server: loud material, decoded by the
// engine and played through the window's own speaker into the test command's null sink, is
// never cut at full scale, at the default position or above it.

#include "../playback/SoundServerKit.h"
#include "../playback/SpeakerFeed.h"
#include "AudioFixtures.h"
#include "Gallery.h"
#include "PlayerWindowKit.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "playback/PlayerControl.h"
#include "playback/cWavOutput.h"
#include "recording/cSendung.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/Volume.h"

#include <QtEndian>

#include <cmath>

using namespace velmora::test;

namespace
{

constexpr int kRate = 44100;
// -1.3 dBFS: loud, but within full scale at the source.
const double kToneAmplitude = std::pow(10.0, -1.3 / 20.0);

// A RIFF/WAVE file of 16-bit stereo samples: 440 Hz left, 660 Hz right, at `amplitude`.
QByteArray loudWav(double seconds, double amplitude)
{
    const int frames = int(seconds * kRate);
    QByteArray samples(frames * 4, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(samples.data());
    for (int n = 0; n < frames; ++n) {
        for (int c = 0; c < 2; ++c) {
            const double f = c == 0 ? 440.0 : 660.0;
            const auto v =
                qint16(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * f * n / kRate)));
            qToLittleEndian<qint16>(v, out + 4 * n + 2 * c);
        }
    }
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        uchar b[4];
        qToLittleEndian<quint32>(v, b);
        wav.append(reinterpret_cast<const char *>(b), 4);
    };
    const auto u16 = [&wav](quint16 v) {
        uchar b[2];
        qToLittleEndian<quint16>(v, b);
        wav.append(reinterpret_cast<const char *>(b), 2);
    };
    wav += "RIFF";
    u32(quint32(36 + samples.size()));
    wav += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    wav += "data";
    u32(quint32(samples.size()));
    return wav + samples;
}

} // namespace

class RealWindowSoundTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    Player *m_player = nullptr;
    PlayerControl *m_control = nullptr;
    QTemporaryDir m_files;
    QString m_loud;
    int m_nextBroadcast = 9500;

    // Plays the loud file as a stored recording and records the sink while it plays: the
    // share of samples at full scale, and the loudest sample.
    void playAndMeasure(double *clippedShare, float *peak)
    {
        const int id = ++m_nextBroadcast;
        QVERIFY(m_kit.exec(QStringLiteral("insert or replace into pdb_sendungen (id, channel_id, "
                                          "status, datum, dauer, sendung_name) values (?, 0, 2, "
                                          "'2026-12-01T10:00:00', 8, 'Laut')"),
            {id}));
        cSendung *item = Database::instance()->GetSendung(id, false);
        QVERIFY(item);
        item->SetPlaylist({m_loud});
        speakertest::PulseProbe monitor;
        QVERIFY(monitor.connected());
        m_control->playSendung(id, nullptr, nullptr, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
        // Only what is loud enough to be the tone counts: the start and end are silence. The
        // window plays from its own event loop, which runs while the sink is heard, until two
        // seconds of the tone have come (a loaded machine starts the sound late).
        const auto isLoud = [](float v) { return std::fabs(v) > 0.05f; };
        const qint64 enough = 2 * 2 * kRate * 9 / 10;
        size_t counted = 0;
        qint64 loudSoFar = 0;
        const std::vector<float> heard = monitor.recordUntil(
            "test_null.monitor",
            [&](const std::vector<float> &samples) {
                for (; counted < samples.size(); ++counted)
                    loudSoFar += isLoud(samples[counted]) ? 1 : 0;
                return loudSoFar >= enough;
            },
            30000, [] { QCoreApplication::processEvents(); });
        m_control->OnStopButton();
        QTRY_COMPARE(m_control->getStatus(), int(PlayerControl::Stopped));
        qint64 loud = 0;
        qint64 clipped = 0;
        float highest = 0.0f;
        for (float v : heard) {
            const float a = std::fabs(v);
            highest = std::max(highest, a);
            if (isLoud(v))
                ++loud;
            if (a >= 0.99f)
                ++clipped;
        }
        QVERIFY2(loud >= enough, qPrintable(QString::number(loud)));
        *clippedShare = double(clipped) / double(loud);
        *peak = highest;
    }

    // Listens to the sink until `frames` frames in a row are loud (or, for `loud` false,
    // silent), at most `timeoutMs`; the window plays from its own event loop meanwhile. Loud and
    // silent go by the peak of every hundredth of a second.
    static bool hearRun(bool loud, size_t frames, int timeoutMs)
    {
        speakertest::PulseProbe monitor;
        if (!monitor.connected())
            return false;
        constexpr size_t block = kRate / 100;
        size_t counted = 0;
        size_t run = 0;
        bool found = false;
        monitor.recordUntil(
            "test_null.monitor",
            [&](const std::vector<float> &samples) {
                for (; (counted + block) * 2 <= samples.size(); counted += block) {
                    float peak = 0.0f;
                    for (size_t i = counted * 2; i < (counted + block) * 2; ++i)
                        peak = std::max(peak, std::fabs(samples[i]));
                    // The tone is far above the one, nothing is far below the other.
                    const bool matches = loud ? peak > 0.05f : peak < 0.002f;
                    run = matches ? run + block : 0;
                    if (run >= frames)
                        found = true;
                }
                return found;
            },
            timeoutMs, [] { QCoreApplication::processEvents(); });
        return found;
    }

    void clickBarButton(int id)
    {
        Button *button = m_player->mainView->GetButton(id);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!speakertest::PulseProbe().connected()) {
            if (speakertest::audioRequired())
                QFAIL("no sound server answers");
            QSKIP("no sound server answers");
        }
        QVERIFY(m_files.isValid());
        m_loud = m_files.filePath(QStringLiteral("laut.wav"));
        QVERIFY(AudioFixtures::writeFile(m_loud, loudWav(8.0, kToneAmplitude)));
        m_kit.prepare(this);
        if (QTest::currentTestFailed())
            return;
        m_kit.installMainHosts();
        m_kit.showWindow();
        if (QTest::currentTestFailed())
            return;
        m_player = m_kit.player;
        m_control = PlayerControl::instance();
        QCOMPARE(m_control->speaker(), m_player->speaker);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isExternReady(), 10000);
    }

    void noPositionClips_data()
    {
        QTest::addColumn<int>("volume");
        QTest::newRow("default position") << int(PlayerControl::kDefaultVolume);
        QTest::newRow("full") << 100;
    }

    // At the default position the tone plays at its own level; above it the peaks are turned
    // down below full scale, never cut flat.
    void noPositionClips()
    {
        QFETCH(int, volume);
        m_player->mainView->volumeSlider()->setValue(volume);
        double clipped = 1.0;
        float peak = 0.0f;
        playAndMeasure(&clipped, &peak);
        if (QTest::currentTestFailed())
            return;
        qInfo("volume %d: %.2f %% of the tone's samples at full scale, peak %.3f", volume,
            100.0 * clipped, double(peak));
        QCOMPARE(clipped, 0.0);
        QVERIFY2(peak <= cEquilizer::LimitCeiling + 0.002f, qPrintable(QString::number(peak)));
        if (volume == PlayerControl::kDefaultVolume) {
            // The source's own level.
            QVERIFY2(std::fabs(peak - kToneAmplitude) < 0.02, qPrintable(QString::number(peak)));
        }
    }

    void pausedStreamAddressFallsSilent_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("live stream") << true;
        QTest::newRow("file on a web server") << false;
    }

    // A stream address opened from a link: the pause button silences the sink for as long as
    // the pause lasts, and a second press plays again.
    void pausedStreamAddressFallsSilent()
    {
        QFETCH(bool, live);
        const EncodedAudio tone = AudioFixtures::encodeMp3(live ? 4.0 : 40.0);
        QVERIFY(tone.ok);
        StreamServer server(180000);
        StreamServer::Response answer = StreamServer::Response::audio(tone.bytes);
        answer.maxMs = 150000;
        if (live) {
            answer.endless = true;
            answer.bytesPerSecond = 16000;
        }
        server.setRoute("/strom.mp3", answer);
        m_player->OnExternCall(QStringLiteral("vlradio|CUSTOMURL|") +
            server.url("/strom.mp3").toString() + QStringLiteral("|x|Mein Strom"));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_control->getPlayTyp(), int(PlayerControl::StreamAddress), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
        QVERIFY2(hearRun(true, kRate / 2, 30000), "the stream is not heard");

        clickBarButton(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::Paused));
        QVERIFY(m_player->mainView->GetButton(PlayerControl::PauseButton)
                    ->state()
                    .testFlag(ButtonSelected));
        // What the sink had been given plays out, then a second and a half of silence.
        QVERIFY2(hearRun(false, kRate * 3 / 2, 15000), "the paused stream is still heard");

        clickBarButton(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::Playing));
        QVERIFY2(hearRun(true, kRate / 2, 30000), "the stream is not heard after the pause");
        m_control->OnStopButton();
        QTRY_COMPARE(m_control->getStatus(), int(PlayerControl::Stopped));
    }
};

VELMORA_TEST_MAIN(RealWindowSoundTest)
#include "tst_realwindow_sound.moc"
