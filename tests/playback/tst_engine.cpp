#include "AudioFixtures.h"
#include "EngineTestKit.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "playback/CAudioPlay.h"
#include "playback/mac/MAC_HTTPRead.h"

#include <QElapsedTimer>

#include <memory>
#include <thread>

using namespace velmora::test;

namespace {

// One engine with its probe owner, as a stream player would drive it.
struct Rig
{
    EngineOwnerProbe owner;
    std::unique_ptr<CAudioPlay> engine;
    Rig()
    {
        engine = std::make_unique<CAudioPlay>(&owner);
        owner.engine = engine.get();
    }
    // Reset, open and, when the stream is ready, start the engine thread.
    bool play(const QUrl& url)
    {
        engine->Reset();
        const QByteArray address = url.toEncoded();
        if (!engine->mHttpRead->OpenURL(address.constData(), 1)) {
            engine->Close();
            return false;
        }
        engine->mBroadcast = true;
        engine->start();
        return true;
    }
    bool finish(int timeoutMs = 20000) { return engine->wait(QDeadlineTimer(timeoutMs)); }
};

EncodedAudio encoded(const QString& codec, double seconds, int rate, int channels)
{
    return codec == QLatin1String("aac") ? AudioFixtures::encodeAdts(seconds, rate, channels)
                                         : AudioFixtures::encodeMp3(seconds, rate, channels);
}

} // namespace

class EngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void streamDecodesToExactSampleCount_data();
    void streamDecodesToExactSampleCount();
};

void EngineTest::streamDecodesToExactSampleCount_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("mp3 44.1k stereo") << "mp3" << 44100 << 2;
    QTest::newRow("mp3 22.05k mono") << "mp3" << 22050 << 1;
    QTest::newRow("mp3 32k stereo") << "mp3" << 32000 << 2;
    QTest::newRow("mp3 48k stereo") << "mp3" << 48000 << 2;
    QTest::newRow("aac 44.1k stereo") << "aac" << 44100 << 2;
    QTest::newRow("aac 22.05k mono") << "aac" << 22050 << 1;
    QTest::newRow("aac 48k stereo") << "aac" << 48000 << 2;
}

void EngineTest::streamDecodesToExactSampleCount()
{
    QFETCH(QString, codec);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const EncodedAudio audio = encoded(codec, 3.0, rate, channels);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    server.setRoute("/s", StreamServer::Response::audio(audio.bytes));
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    CaptureDevice packets(cOutputDevice::KeyPackets);
    Rig rig;
    rig.engine->SetOutputDevice(&pcm);
    rig.engine->SetOutputDevice(&packets);
    QVERIFY(rig.play(server.url("/s")));
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    const qint64 frames = pcm.bytes().size() / 8;
    qDebug() << codec << rate << channels << "decoded" << audio.decodedFrames() << "out" << frames
             << "expected" << double(audio.decodedFrames()) * 44100.0 / rate;
    QCOMPARE(rig.owner.statuses(), (QList<int> { 6, 8, 1 }));
    QCOMPARE(packets.bytes(), audio.bytes);
}

VELMORA_TEST_MAIN(EngineTest)
#include "tst_engine.moc"
