#include "AudioFixtures.h"
#include "ChannelPlayerKit.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "playback/EngineThreads.h"
#include "playback/cChannelPlayer.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

using namespace velmora::test;

namespace
{

int threadCount()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression line(
        QStringLiteral("^Threads:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int descriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                   .size());
}

// How many engines to make: 200 by default; the memory check runs fewer under valgrind.
int engineCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("VELMORA_LIFETIME_ENGINES", &ok);
    return ok && count > 0 ? count : 200;
}

} // namespace

// Engines made and released one after another give back everything they took: their threads,
// their connections and (under valgrind) their memory.
class ChannelPlayerLifetimeTest : public QObject
{
    Q_OBJECT

    EncodedAudio mp3;

    // An endless live stream of the fixture under /live, paced a little faster than it plays.
    QUrl serveLive(StreamServer &server) const
    {
        StreamServer::Response live = StreamServer::Response::audio(mp3.bytes);
        live.endless = true;
        live.bytesPerSecond = 64000;
        live.maxMs = 30000;
        server.setRoute("/live", live);
        return server.url("/live");
    }

    // One engine's whole life: start, play the stream until it runs (unless `stream` is empty),
    // last release, deletion.
    bool liveOnce(const QUrl &stream)
    {
        auto *engine = new cChannelPlayer(false);
        QPointer<cChannelPlayer> watch(engine);
        EngineReports reports(engine);
        if (!startEngine(engine))
            return false;
        bool played = true;
        if (!stream.isEmpty()) {
            engine->PlayUrl(stream.toString());
            played = reports.waitFor(1, 20000);
        }
        engine->Release();
        const bool ended = QTest::qWaitFor([&] { return watch.isNull(); }, 20000);
        return played && ended;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mp3 = AudioFixtures::encodeMp3(1.0);
        QVERIFY(mp3.ok);
    }

    void enginesGiveBackTheirThreadsAndDescriptors()
    {
        StreamServer server(600000);
        const QUrl stream = serveLive(server);

        // The first engine makes what lives for the whole run (the engine's libraries, the
        // log, the deleter).
        QVERIFY(liveOnce(stream));
        QTest::qWait(200);
        const int threads = threadCount();
        const int descriptors = descriptorCount();
        QVERIFY(threads > 0);
        QVERIFY(descriptors > 0);

        // Every fourth engine plays; the others end idle.
        const int count = engineCount();
        int playing = 0;
        for (int i = 0; i < count; ++i) {
            const bool plays = i % 4 == 0;
            playing += plays ? 1 : 0;
            QVERIFY2(
                liveOnce(plays ? stream : QUrl()), qPrintable(QStringLiteral("engine %1").arg(i)));
        }

        // The server closes its side of each connection once it notices the engine has gone.
        QVERIFY2(QTest::qWaitFor([&] { return threadCount() <= threads; }, 10000),
            qPrintable(QStringLiteral("%1 threads, %2 before").arg(threadCount()).arg(threads)));
        QVERIFY2(QTest::qWaitFor([&] { return descriptorCount() <= descriptors; }, 10000),
            qPrintable(QStringLiteral("%1 descriptors, %2 before")
                           .arg(descriptorCount())
                           .arg(descriptors)));
        QCOMPARE(server.requestCount("/live"), playing + 1);
    }

    // The run ends (main() after its event loop, every program when its application object
    // goes): each engine's thread ends there, playing or idle, before the log, the settings and
    // the store it uses go with the program's static objects.
    void endOfTheRunEndsEveryEngineThread()
    {
        StreamServer server(600000);
        const QUrl stream = serveLive(server);
        auto *playing = new cChannelPlayer(false);
        auto *idle = new cChannelPlayer(false);
        QPointer<cChannelPlayer> watchPlaying(playing);
        QPointer<cChannelPlayer> watchIdle(idle);
        EngineReports reports(playing);
        QVERIFY(startEngine(playing));
        QVERIFY(startEngine(idle));
        playing->PlayUrl(stream.toString());
        QVERIFY(reports.waitFor(1, 20000));
        QCOMPARE(EngineThreads::count(), 2);

        QVERIFY(EngineThreads::endAll(10000));
        QVERIFY(playing->isFinished());
        QVERIFY(idle->isFinished());
        // The engines themselves still go with their last release.
        playing->Release();
        idle->Release();
        QVERIFY(
            QTest::qWaitFor([&] { return watchPlaying.isNull() && watchIdle.isNull(); }, 10000));
        QCOMPARE(EngineThreads::count(), 0);
    }
};

VELMORA_TEST_MAIN(ChannelPlayerLifetimeTest)
#include "tst_channelplayer_lifetime.moc"
