/*
 * Plays a steady tone into a speaker while its sound server is killed, restarted, frozen and
 * resumed, and checks that playback moves to silence and back on its own. TonePlayer feeds the
 * speaker from a second thread, ServerAddress directs it to a private server, and toneAtServer()
 * listens on the server's side. The address has to be set before the speaker is built, and the
 * player has to end before the speaker goes, which the order of the locals ensures.
 */
#include "TestMain.h"

#include "SoundServerKit.h"
#include "SpeakerFeed.h"

#include "playback/CAudioPlay.h"
#include "playback/cWavOutput.h"
#include "store/Database.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <memory>

using namespace speakertest;

namespace
{

// Plays a 1 kHz tone into the speaker on a thread of its own, as an engine would, until stopped.
class TonePlayer
{
public:
    // The speaker is opened on the calling thread before the feeding thread exists. The loop has
    // no timing of its own: the speaker blocks it when its queue is full.
    explicit TonePlayer(cWavOutput &speaker)
        : m_speaker(speaker)
    {
        m_speaker.SetCPlay(&m_engine);
        m_speaker.Init();
        m_thread.reset(QThread::create([this] {
            while (!m_source.mStop)
                m_source.feedTone(m_speaker, 1000.0, 0.5, 8192, 8192);
        }));
        m_thread->start();
    }
    ~TonePlayer() { stop(); }

    // DeInit() comes after the wait, when the thread has normally ended. False means the thread
    // was still running after five seconds.
    bool stop()
    {
        m_source.mStop = true;
        const bool ended = m_thread->wait(5000);
        m_speaker.DeInit();
        return ended;
    }
    int playedSeconds() const { return m_owner.lastTime(); }

private:
    cWavOutput &m_speaker;
    Owner m_owner;
    CAudioPlay m_engine {&m_owner};
    PcmSource m_source;
    std::unique_ptr<QThread> m_thread;
};

// Points the speaker's sound server at an address for the life of the object.
class ServerAddress
{
public:
    explicit ServerAddress(const QByteArray &address)
        : m_previous(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", address);
    }
    ~ServerAddress()
    {
        if (m_previous.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", m_previous);
    }

private:
    QByteArray m_previous;
};

double toneAtServer(const QByteArray &address)
{
    // The monitor of a PulseAudio sink carries what is played to it. Samples are interleaved
    // stereo, so half their count is the number of frames.
    const std::vector<float> heard = PulseProbe(address).record("test_null.monitor", 0.5, 3000);
    return toneAmplitude(heard, 1000.0, 0, heard.size() / 2);
}

QList<bool> announcements(const QSignalSpy &spy)
{
    QList<bool> values;
    for (const QList<QVariant> &call : spy)
        values.append(call.at(0).toBool());
    return values;
}

} // namespace

class SpeakerFailoverTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedServerHandsOverToSilenceAndBack();
    void frozenServerIsLeftWithinTheHandOverLimit();
};

void SpeakerFailoverTest::initTestCase()
{
    // Without PulseAudio the tests here are skipped, unless audio is required, when its absence
    // counts as a failure.
    if (!PrivateSoundServer::installed()) {
        if (audioRequired())
            QFAIL("pulseaudio is not installed");
        QSKIP("pulseaudio is not installed");
    }
    openSpeakerStore();
}

void SpeakerFailoverTest::killedServerHandsOverToSilenceAndBack()
{
    PrivateSoundServer server;
    QVERIFY(server.start());
    ServerAddress address(server.address());
    cWavOutput speaker;
    QSignalSpy changes(&speaker, &cWavOutput::SoundServerChanged);
    TonePlayer player(speaker);
    QTRY_VERIFY_WITH_TIMEOUT(speaker.usesSoundServer(), 5000);
    QTest::qWait(500);
    QVERIFY(toneAtServer(server.address()) > 0.3);

    QElapsedTimer clock;
    server.kill();
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!speaker.usesSoundServer(), 3000);
    QVERIFY2(clock.elapsed() <= 2000, qPrintable(QString::number(clock.elapsed())));

    // Time goes on at the pace of playback.
    const int before = player.playedSeconds();
    QTest::qWait(3000);
    const int advanced = player.playedSeconds() - before;
    QVERIFY2(advanced >= 2 && advanced <= 4, qPrintable(QString::number(advanced)));

    // PULSE_SERVER is not changed, so the server has to come back at the same address, and the
    // speaker has to find it without a new Init() from the test.
    QVERIFY(server.start());
    QTRY_VERIFY_WITH_TIMEOUT(speaker.usesSoundServer(), 10000);
    QTest::qWait(300);
    QVERIFY(toneAtServer(server.address()) > 0.3);

    QVERIFY(player.stop());
    // The full history is compared, so a brief change back and forth would fail too, and closing
    // the speaker must add no announcement.
    QCOMPARE(announcements(changes), (QList<bool> {true, false, true}));
}

void SpeakerFailoverTest::frozenServerIsLeftWithinTheHandOverLimit()
{
    PrivateSoundServer server;
    QVERIFY(server.start());
    ServerAddress address(server.address());
    cWavOutput speaker;
    QSignalSpy changes(&speaker, &cWavOutput::SoundServerChanged);
    TonePlayer player(speaker);
    QTRY_VERIFY_WITH_TIMEOUT(speaker.usesSoundServer(), 5000);
    QTest::qWait(500);

    QElapsedTimer clock;
    // A frozen server keeps its connection open, so unlike a kill the loss shows just by the lack
    // of progress.
    server.pause(true);
    clock.start();
    // The queued audio and the two seconds without progress, then silence.
    QTRY_VERIFY_WITH_TIMEOUT(!speaker.usesSoundServer(), 5000);
    QVERIFY2(clock.elapsed() <= 3500, qPrintable(QString::number(clock.elapsed())));
    const int before = player.playedSeconds();
    QTest::qWait(2000);
    QVERIFY(player.playedSeconds() - before >= 1);

    server.pause(false);
    QTRY_VERIFY_WITH_TIMEOUT(speaker.usesSoundServer(), 10000);
    QVERIFY(player.stop());
    QCOMPARE(announcements(changes), (QList<bool> {true, false, true}));
}

VELMORA_TEST_MAIN(SpeakerFailoverTest)
#include "tst_speaker_failover.moc"
