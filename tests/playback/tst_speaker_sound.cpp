/*
 * Plays audio through cWavOutput into a running sound server and checks what arrives there. One
 * test drives the whole engine with an MP3 from a local HTTP server and measures how long playing
 * takes. The other two feed a tone straight to the speaker from a second thread while the main
 * thread records the null sink's monitor. Feeding and recording have to overlap in time, and the
 * results are checked after the feeding thread has ended.
 */
#include "TestMain.h"

#include "AudioFixtures.h"
#include "SoundServerKit.h"
#include "SpeakerFeed.h"
#include "StreamServer.h"

#include "playback/CAudioPlay.h"
#include "playback/cWavOutput.h"
#include "playback/engine/MAC_HTTPRead.h"
#include "store/Database.h"

#include <QSignalSpy>
#include <QThread>

#include <memory>

using namespace speakertest;

// Against the sound server the test command starts (a null sink "test_null" as default sink).
class SpeakerSoundTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void streamServedAtFullSpeedPlaysInRealTime();
    void toneReachesTheServer();
    void mutedSpeakerIsSilentAtTheServer();
};

void SpeakerSoundTest::initTestCase()
{
    // A failure or skip here keeps the tests below from running, so they can count on a server;
    // audioRequired() decides which of the two it is.
    if (!PulseProbe().connected()) {
        if (audioRequired())
            QFAIL("no sound server answers");
        QSKIP("no sound server answers");
    }
    openSpeakerStore();
}

void SpeakerSoundTest::streamServedAtFullSpeedPlaysInRealTime()
{
    using velmora::test::StreamServer;
    const velmora::test::EncodedAudio mp3 = velmora::test::AudioFixtures::encodeMp3(5.0);
    QVERIFY(mp3.ok);
    StreamServer server;
    server.setRoute("/five.mp3", StreamServer::Response::audio(mp3.bytes));

    Owner owner;
    CAudioPlay engine(&owner);
    owner.setEngine(&engine);
    cWavOutput speaker;
    engine.Reset();
    engine.SetOutputDevice(&speaker);
    QVERIFY(engine.mHttpRead->OpenURL(server.url("/five.mp3").toEncoded().constData(), 1));
    engine.mBroadcast = true;
    engine.start();
    QTRY_VERIFY_WITH_TIMEOUT(owner.endedMs() >= 0, 20000);
    QVERIFY(speaker.usesSoundServer());

    const double expectedMs = 1000.0 * double(mp3.decodedFrames()) / mp3.sampleRate;
    const double playedMs = double(owner.endedMs());
    qInfo("first chunk to the end: %.0f ms for %.0f ms of audio", playedMs, expectedMs);
    // The MP3 is not paced by its server, so the speaker has to hold the engine back. For 5000 ms
    // of audio, 4500 to 5500 ms may pass; an engine running ahead of the sound would end much
    // sooner.
    QVERIFY2(std::fabs(playedMs - expectedMs) <= 0.1 * expectedMs,
        qPrintable(QStringLiteral("%1 ms for %2 ms of audio").arg(playedMs).arg(expectedMs)));
    // The played time went up to the stream's length, one report per chunk.
    QCOMPARE(owner.lastTime(), 4);
    QVERIFY(engine.wait(5000));
    engine.RemoveOutputDevice(&speaker);
}

void SpeakerSoundTest::toneReachesTheServer()
{
    cWavOutput speaker;
    QSignalSpy changes(&speaker, &cWavOutput::SoundServerChanged);
    PcmSource source;
    speaker.Init();
    PulseProbe monitor;
    QVERIFY(monitor.connected());
    std::unique_ptr<QThread> engineThread(QThread::create([&] {
        source.feedTone(speaker, 1000.0, 0.5, 3 * sampleRate / 2, 8192);
        speaker.WaitForDeviceFinished();
    }));
    engineThread->start();
    // record() blocks, which is why feeding needs its own thread. 2.5 s are recorded for 1.5 s of
    // tone, leaving room for a late start.
    const std::vector<float> heard = monitor.record("test_null.monitor", 2.5, 6000);
    QVERIFY(engineThread->wait(5000));
    QVERIFY(speaker.usesSoundServer());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);

    // Somewhere in the recording lies half a second of the tone at the level it was played.
    const size_t frames = heard.size() / 2;
    QVERIFY(frames >= size_t(2 * sampleRate));
    double best = 0.0;
    size_t bestAt = 0;
    // Windows of half a second move on by a tenth, so wherever the tone begins, one of them falls
    // wholly inside it.
    for (size_t at = 0; at + sampleRate / 2 <= frames; at += sampleRate / 10) {
        const double a = toneAmplitude(heard, 1000.0, at, at + sampleRate / 2);
        if (a > best) {
            best = a;
            bestAt = at;
        }
    }
    QVERIFY2(std::fabs(best - 0.5) < 0.05, qPrintable(QString::number(best)));
    // Nothing else but the tone: its power is (nearly) all of the signal's.
    const double rms = channelRms(heard, bestAt, bestAt + sampleRate / 2);
    // A sine of amplitude 0.5 has an RMS of about 0.354, so 0.334 to 0.374 passes.
    QVERIFY2(std::fabs(rms - 0.5 / std::sqrt(2.0)) < 0.02, qPrintable(QString::number(rms)));
    for (size_t i = 2 * bestAt; i < 2 * (bestAt + sampleRate / 2); i += 2)
        QCOMPARE(heard[i], heard[i + 1]);
}

void SpeakerSoundTest::mutedSpeakerIsSilentAtTheServer()
{
    cWavOutput speaker;
    speaker.m_equilizer.m_mute = true;
    LevelReceiver receiver;
    speaker.m_eventReceiver = &receiver;
    PcmSource source;
    speaker.Init();
    PulseProbe monitor;
    QVERIFY(monitor.connected());
    int chunks = 0;
    std::unique_ptr<QThread> engineThread(QThread::create([&] {
        chunks = source.feedTone(speaker, 1000.0, 0.5, sampleRate, 8192);
        speaker.WaitForDeviceFinished();
    }));
    engineThread->start();
    const std::vector<float> heard = monitor.record("test_null.monitor", 1.5, 5000);
    QVERIFY(engineThread->wait(5000));
    QVERIFY(speaker.usesSoundServer());
    // At least half a second of stereo, so that an empty recording cannot pass for silence.
    QVERIFY(heard.size() >= size_t(sampleRate));
    QVERIFY(channelRms(heard, 0, heard.size() / 2) < 1e-4);
    // Levels arrive as posted events, which wait until this thread delivers them.
    QCoreApplication::sendPostedEvents(&receiver);
    QCOMPARE(receiver.levels.size(), chunks);
    // Levels are taken in spite of the mute: the last one is above zero while the server hears
    // nothing.
    QVERIFY(receiver.levels.last().at(4) > 0);
}

VELMORA_TEST_MAIN(SpeakerSoundTest)
#include "tst_speaker_sound.moc"
