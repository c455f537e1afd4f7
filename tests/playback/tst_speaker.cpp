/*
 * Feeds generated tones to a cWavOutput and checks what comes out: the samples left in m_data, the
 * level events posted to a receiver, the played time told to the owner, and how long playback
 * takes by the clock. Chunks pass from a PcmSource to the speaker, through its equaliser and on to
 * a back end. Most tests use a silent route that does not wait; those about waiting use one that
 * takes chunks at playing speed. Posted events have to be delivered by hand before they can be
 * counted.
 */
#include "TestMain.h"

#include "SpeakerFeed.h"

#include "playback/CAudioPlay.h"
#include "playback/cWavOutput.h"
#include "store/Database.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstring>
#include <memory>

using namespace speakertest;

namespace
{

// Builds the stored form of the equaliser: comma-separated values, all at the flat 180 but for one
// band. bandValues(2, 360) gives 180,180,360,180 and so on.
QString bandValues(int band, int value)
{
    QStringList parts;
    for (int j = 0; j < cEquilizer::BandCount; ++j)
        parts << QString::number(j == band ? value : 180);
    return parts.join(QLatin1Char(','));
}

} // namespace

class SpeakerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void levelEventForEveryChunk_data();
    void levelEventForEveryChunk();
    void noEventsWithoutReceiver();
    void flatEqualiserPlaysSamplesUnchanged();
    void mutePlaysZerosWhileLevelsGoOn();
    void volumeAndLimitReachThePlayedSamples();
    void playedTimeIsReportedForEveryChunk();
    void storedBandsAreLoadedAndFollowChanges();
    void unusableFormatStaysSilentUntilInit();
    void tornFrameIsNotPlayed();
    void silentRoutePacesInRealTime();
    void stopEndsTheWaitAtOnce();
    void detachWaitsForTheChunkInHand();
    void missingServerPlaysSilentlyInRealTime();
};

void SpeakerTest::initTestCase()
{
    openSpeakerStore();
}

// Clears the stored bands, so that a speaker built by the next test starts flat;
// flatEqualiserPlaysSamplesUnchanged() compares bytes and depends on it.
void SpeakerTest::cleanup()
{
    Database::instance()->SetDBSettings(QStringLiteral("EQ_VALUES"), QString(), true);
}

void SpeakerTest::levelEventForEveryChunk_data()
{
    QTest::addColumn<int>("chunkFrames");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<QString>("bands");
    QTest::addColumn<float>("gain");
    QTest::newRow("largest chunks") << 8192 << 0.5 << QString() << 1.0f;
    QTest::newRow("small chunks") << 512 << 0.5 << QString() << 1.0f;
    QTest::newRow("odd chunk size") << 1153 << 0.25 << QString() << 1.0f;
    // Boosted and amplified past full scale: the levels still end at 100.
    QTest::newRow("loud, boosted") << 4096 << 1.0 << bandValues(4, 360) << 2.0f;
}

// Levels are counted against the number of chunks feedTone() reports, as 44100 frames do not
// divide evenly by the chunk sizes in the table.
void SpeakerTest::levelEventForEveryChunk()
{
    QFETCH(int, chunkFrames);
    QFETCH(double, amplitude);
    QFETCH(QString, bands);
    QFETCH(float, gain);

    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    speaker.m_equilizer.setBandValues(bands);
    speaker.m_equilizer.m_gain = gain;
    LevelReceiver receiver;
    speaker.m_eventReceiver = &receiver;
    PcmSource source;
    speaker.Init();
    const int chunks = source.feedTone(speaker, 1000.0, amplitude, 44100, chunkFrames);
    // The events are posted, not delivered directly, and no event loop runs here, so the receiver
    // gets them at this call.
    QCoreApplication::sendPostedEvents(&receiver);

    QCOMPARE(receiver.levels.size(), chunks);
    for (const QList<int> &levels : receiver.levels) {
        QCOMPARE(levels.size(), 10);
        for (int level : levels)
            QVERIFY2(level >= 0 && level <= 100, qPrintable(QString::number(level)));
    }
    // A 1 kHz tone lights the 1 kHz band.
    QVERIFY(receiver.levels.last().at(4) > 0);
    // Full scale times a gain of 2 and a band boost of about 7.9 is far above 1, so the level must
    // stop at 100 exactly.
    if (gain > 1.0f)
        QCOMPARE(receiver.levels.last().at(4), 100);
}

// A receiver that exists but is not attached must get nothing, and attaching it later brings no
// events for chunks already played: the second feed is one chunk, so one event arrives.
void SpeakerTest::noEventsWithoutReceiver()
{
    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    LevelReceiver bystander;
    PcmSource source;
    speaker.Init();
    source.feedTone(speaker, 440.0, 0.5, 8192, 4096);
    QCoreApplication::sendPostedEvents();
    QVERIFY(bystander.levels.isEmpty());

    // Set later (the level display appears after the window), events follow from then on.
    speaker.m_eventReceiver = &bystander;
    source.feedTone(speaker, 440.0, 0.5, 4096, 4096);
    QCoreApplication::sendPostedEvents(&bystander);
    QCOMPARE(bystander.levels.size(), 1);
}

void SpeakerTest::flatEqualiserPlaysSamplesUnchanged()
{
    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    PcmSource source;
    speaker.Init();
    // 4096 bytes of stereo float: 512 frames.
    std::vector<float> samples = source.tone(440.0, 0.7, 512);
    samples[1] = -0.3f; // left and right differ, so a swap would show
    source.feed(speaker, samples.data(), 512);
    QCOMPARE(speaker.m_dataSize, 4096u);
    // Were both the same buffer, the comparison below would compare it with itself and prove
    // nothing.
    QVERIFY(speaker.m_data != reinterpret_cast<const char *>(samples.data()));
    QVERIFY(std::memcmp(speaker.m_data, samples.data(), 4096) == 0);
}

// Levels and played time must go on while the samples are zero, so the levels have to be taken
// from the sound before it is silenced.
void SpeakerTest::mutePlaysZerosWhileLevelsGoOn()
{
    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    speaker.m_equilizer.setBandValues(bandValues(3, 300));
    speaker.m_equilizer.m_mute = true;
    LevelReceiver receiver;
    speaker.m_eventReceiver = &receiver;
    PcmSource source;
    Owner owner;
    CAudioPlay engine(&owner);
    speaker.SetCPlay(&engine);
    speaker.Init();

    for (int chunk = 0; chunk < 4; ++chunk) {
        const std::vector<float> samples = source.tone(600.0, 0.5, 4096);
        source.feed(speaker, samples.data(), 4096);
        const float *played = reinterpret_cast<const float *>(speaker.m_data);
        for (int i = 0; i < 2 * 4096; ++i)
            QCOMPARE(played[i], 0.0f);
    }
    QCoreApplication::sendPostedEvents(&receiver);
    QCOMPARE(receiver.levels.size(), 4);
    QVERIFY(receiver.levels.last().at(3) > 0);
    QCOMPARE(owner.times().size(), 4);

    speaker.m_equilizer.m_mute = false;
    const std::vector<float> samples = source.tone(600.0, 0.5, 4096);
    source.feed(speaker, samples.data(), 4096);
    const float *played = reinterpret_cast<const float *>(speaker.m_data);
    float highest = 0.0f;
    for (int i = 0; i < 2 * 4096; ++i)
        highest = std::max(highest, std::fabs(played[i]));
    // The tone itself peaks at 0.5, so a higher peak shows that the band boost is applied and not
    // just that the mute is gone.
    QVERIFY(highest > 0.5f);
}

void SpeakerTest::volumeAndLimitReachThePlayedSamples()
{
    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    PcmSource source;
    speaker.Init();
    std::vector<float> samples(2 * 4, 0.0f);
    samples[0] = 1.0f;
    samples[1] = -1.0f;
    samples[2] = 0.25f;
    samples[3] = -0.25f;
    speaker.m_equilizer.m_gain = 0.5f; // below unity nothing needs limiting
    source.feed(speaker, samples.data(), 4);
    const float *played = reinterpret_cast<const float *>(speaker.m_data);
    QCOMPARE(played[0], 0.5f);
    QCOMPARE(played[3], -0.125f);

    // Doubled, the first frame reaches 2 and has to be limited. The second would reach 0.5 by
    // itself; the reduction still in force leaves it near 0.25, hence the bounds 0.2 and 0.3
    // below.
    speaker.m_equilizer.m_gain = 2.0f;
    source.feed(speaker, samples.data(), 4);
    played = reinterpret_cast<const float *>(speaker.m_data);
    // The peak is turned down to the ceiling, not cut at full scale ...
    QVERIFY(std::fabs(played[0] - cEquilizer::LimitCeiling) < 1e-6f);
    QVERIFY(std::fabs(played[1] + cEquilizer::LimitCeiling) < 1e-6f);
    // ... and what follows it stays turned down alike, in both channels.
    QVERIFY2(played[2] > 0.2f && played[2] < 0.3f, qPrintable(QString::number(played[2])));
    // One reduction serves both channels; separate ones would shift the sound to one side.
    QCOMPARE(played[3], -played[2]);
}

void SpeakerTest::playedTimeIsReportedForEveryChunk()
{
    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    PcmSource source;
    source.mDurationSeconds = 12.9;
    Owner owner;
    CAudioPlay engine(&owner);
    speaker.SetCPlay(&engine);
    speaker.Init();
    // 2.5 s in 0.25 s chunks: the time before each chunk, in whole seconds, truncated.
    source.feedTone(speaker, 440.0, 0.3, 110250, 11025);
    // Chunk 4, counting from 0, starts at 4 x 0.25 = 1.0 s and gives 1; chunk 7 starts at 1.75 s
    // and still gives 1.
    const QList<int> expected {0, 0, 0, 0, 1, 1, 1, 1, 2, 2};
    QCOMPARE(owner.times(), expected);
    QCOMPARE(owner.lastMax(), 12);
}

void SpeakerTest::storedBandsAreLoadedAndFollowChanges()
{
    Database *db = Database::instance();
    QVERIFY(db->SetDBSettings(QStringLiteral("EQ_VALUES"), bandValues(2, 360), true));
    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    // A value of 360 means +18 dB, a factor of 10^(18/20) = 7.943; 0 means -18 dB, or 0.126; 180
    // leaves the band at 1.
    QVERIFY(std::fabs(speaker.m_equilizer.bandGain(2) - 7.943282f) < 1e-4f);
    QVERIFY(speaker.m_equilizer.isActive());

    QVERIFY(db->SetDBSettings(QStringLiteral("EQ_VALUES"), bandValues(7, 0), true));
    // Stored, but not announced yet: nothing changes.
    QVERIFY(std::fabs(speaker.m_equilizer.bandGain(2) - 7.943282f) < 1e-4f);
    db->EQSettingsChanged();
    QCOMPARE(speaker.m_equilizer.bandGain(2), 1.0f);
    QVERIFY(std::fabs(speaker.m_equilizer.bandGain(7) - 0.125893f) < 1e-5f);

    // Fewer than ten values: flat.
    QVERIFY(db->SetDBSettings(QStringLiteral("EQ_VALUES"), QStringLiteral("0,0,0"), true));
    db->EQSettingsChanged();
    // Nothing of a short list is used: the first three bands are not cut, and band 7 loses its
    // earlier cut.
    for (int j = 0; j < cEquilizer::BandCount; ++j)
        QCOMPARE(speaker.m_equilizer.bandGain(j), 1.0f);
}

void SpeakerTest::unusableFormatStaysSilentUntilInit()
{
    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    LevelReceiver receiver;
    speaker.m_eventReceiver = &receiver;
    PcmSource source;
    // The source now describes its data as 16-bit integers, a format the speaker refuses: m_format
    // stays null and chunks give no events.
    source.mDataFormat[MAC_Streamer::KeyPcm].mFormatFlags = AudioFormatFlag::IsSignedInteger;
    source.mDataFormat[MAC_Streamer::KeyPcm].mBitsPerChannel = 16;
    speaker.Init();
    source.feedTone(speaker, 440.0, 0.5, 8192, 4096);
    QCoreApplication::sendPostedEvents(&receiver);
    QVERIFY(receiver.levels.isEmpty());
    QVERIFY(speaker.m_format == nullptr);

    // Even once the source is fine, the speaker waits for its next Init().
    source.mDataFormat[MAC_Streamer::KeyPcm] = engineOutputFormat();
    source.feedTone(speaker, 440.0, 0.5, 4096, 4096);
    QCoreApplication::sendPostedEvents(&receiver);
    QVERIFY(receiver.levels.isEmpty());

    // DeInit() ends the refusal: this test makes no further Init() call, and with the next chunk
    // the format is read again and one event follows.
    speaker.DeInit();
    source.feedTone(speaker, 440.0, 0.5, 4096, 4096);
    QCoreApplication::sendPostedEvents(&receiver);
    QCOMPARE(receiver.levels.size(), 1);
    QVERIFY(speaker.m_format != nullptr);
    QCOMPARE(speaker.m_format->mChannelsPerFrame, 2u);
}

void SpeakerTest::tornFrameIsNotPlayed()
{
    cWavOutput speaker(cWavOutput::SilentRoute);
    LevelReceiver receiver;
    speaker.m_eventReceiver = &receiver;
    PcmSource source;
    speaker.Init();
    std::vector<float> samples = source.tone(440.0, 0.5, 600);
    // Set by hand instead of through feed(), since that counts in whole frames. AddData() works
    // from the stream, the sample pointer and the byte count.
    speaker.m_streamer = &source;
    speaker.m_data = reinterpret_cast<const char *>(samples.data());
    speaker.m_dataSize = 4100; // 512 frames and 4 stray bytes
    speaker.AddData();
    speaker.m_dataSize = 3; // less than a frame
    speaker.AddData();
    speaker.WaitForDeviceFinished();
    // Both chunks were taken as chunks; the stray bytes never reached the back end.
    QCoreApplication::sendPostedEvents(&receiver);
    QCOMPARE(receiver.levels.size(), 2);
    QVERIFY(receiver.levels.first().at(2) > 0);
    QVERIFY(speaker.m_format != nullptr);
}

void SpeakerTest::silentRoutePacesInRealTime()
{
    cWavOutput speaker(cWavOutput::SilentRoute);
    QSignalSpy serverChanges(&speaker, &cWavOutput::SoundServerChanged);
    PcmSource source;
    speaker.Init();
    QElapsedTimer clock;
    clock.start();
    // Two seconds of sound less the 0.56 s that may queue means the last hand-over is due after
    // about 1.44 s, and the end of playback after about 2 s.
    source.feedTone(speaker, 440.0, 0.5, 2 * sampleRate, 8192);
    const qint64 handedOver = clock.elapsed();
    speaker.WaitForDeviceFinished();
    const qint64 played = clock.elapsed();
    // Three chunks (0.56 s) may wait; the rest is taken at the pace of playback.
    QVERIFY2(handedOver >= 1300 && handedOver <= 1900, qPrintable(QString::number(handedOver)));
    QVERIFY2(played >= 1900 && played <= 2500, qPrintable(QString::number(played)));
    QVERIFY(!speaker.usesSoundServer());
    // A route chosen to be silent is no loss of the sound server.
    QCOMPARE(serverChanges.size(), 0);
}

void SpeakerTest::stopEndsTheWaitAtOnce()
{
    cWavOutput speaker(cWavOutput::SilentRoute);
    PcmSource source;
    speaker.Init();
    source.feedTone(speaker, 440.0, 0.5, 3 * 8192, 8192);
    source.mStop = true;
    QElapsedTimer clock;
    clock.start();
    // Played to its end the queue would last about 0.56 s, so returning within 200 ms shows that
    // the stop flag cuts the wait short.
    speaker.WaitForDeviceFinished();
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));

    // A hand-over blocked on a full queue gives up too.
    source.mStop = false;
    speaker.DeInit();
    source.feedTone(speaker, 440.0, 0.5, 3 * 8192, 8192);
    source.mStop = true;
    clock.restart();
    source.feedTone(speaker, 440.0, 0.5, 8192, 8192);
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
}

void SpeakerTest::detachWaitsForTheChunkInHand()
{
    cWavOutput speaker(cWavOutput::SilentRoute);
    PcmSource source;
    speaker.Init();
    // The queue is full: the next chunk waits about one chunk's length inside AddData().
    source.feedTone(speaker, 440.0, 0.5, 3 * 8192, 8192);
    std::atomic<bool> started {false};
    std::unique_ptr<QThread> engineThread(QThread::create([&] {
        started = true;
        source.feedTone(speaker, 440.0, 0.5, 8192, 8192);
    }));
    engineThread->start();
    QTRY_VERIFY(started.load());
    // The flag is raised before the chunk is fed, so this gives the thread time to get into
    // AddData(). The order is still not certain.
    QThread::msleep(20);
    QElapsedTimer clock;
    clock.start();
    // Called from this thread while the other may be inside AddData(). A chunk lasts about 0.19 s,
    // so one second leaves ample room for that wait.
    speaker.DeInit();
    QVERIFY(clock.elapsed() < 1000);
    // The thread has to end before m_format is read, and before the locals it holds by reference
    // go away.
    QVERIFY(engineThread->wait(2000));
    // Whichever came first, the detach is the last word: the speaker is closed.
    QVERIFY(speaker.m_format == nullptr);
}

void SpeakerTest::missingServerPlaysSilentlyInRealTime()
{
    QTemporaryDir nowhere;
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + nowhere.filePath(QStringLiteral("native")).toUtf8());
    cWavOutput speaker;
    QSignalSpy serverChanges(&speaker, &cWavOutput::SoundServerChanged);
    LevelReceiver receiver;
    speaker.m_eventReceiver = &receiver;
    PcmSource source;
    Owner owner;
    CAudioPlay engine(&owner);
    speaker.SetCPlay(&engine);
    speaker.Init();
    QElapsedTimer clock;
    clock.start();
    const int chunks = source.feedTone(speaker, 440.0, 0.5, 2 * sampleRate, 8192);
    speaker.WaitForDeviceFinished();
    const qint64 played = clock.elapsed();
    // Restored before the checks, because a failing QVERIFY2 or QCOMPARE returns at once and would
    // leave the address in place for later tests.
    if (previous.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);

    QVERIFY2(played >= 1900 && played <= 2600, qPrintable(QString::number(played)));
    QVERIFY(!speaker.usesSoundServer());
    QCOMPARE(serverChanges.size(), 1);
    QCOMPARE(serverChanges.at(0).at(0).toBool(), false);
    QCOMPARE(owner.times().size(), chunks);
    // The eleventh and last chunk starts at 10 x 8192 / 44100 = 1.86 s, which is cut to 1.
    QCOMPARE(owner.lastTime(), 1);
    QCoreApplication::sendPostedEvents(&receiver);
    QCOMPARE(receiver.levels.size(), chunks);
}

VELMORA_TEST_MAIN(SpeakerTest)
#include "tst_speaker.moc"
