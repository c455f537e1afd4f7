// A station's source goes away during a recording and comes back: a loopback stream of
// 128 kbit/s in real time, recorded through a channel player into an MP3 file; after a few
// seconds of recording the mount answers 404 (or, with "restart", connections are closed
// unanswered) for each given outage (default 3, 10 and 60 s), then serves again. For each it
// prints the requests sent while the source was down, the retries (status 11), the CPU taken
// while down, and the seconds of audio the file lacks against the time it was recorded, in all
// and beyond the outage itself. Exits with 1 when a run never got its stream back, sent more
// than one request per retry, or spun (more than 0.2 CPU seconds per second down).
//
//   bench_streamoutage [seconds ...] [restart]

#include "AudioFixtures.h"
#include "BenchHome.h"
#include "StreamServer.h"

#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStream.h"
#include "playback/cStreamPlayer.h"
#include "playback/engine/MAC_FileWrite.h"
#include "recording/cSendung.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>

using namespace velmora::test;

namespace
{

constexpr int kRecordBeforeMs = 5000;
constexpr int kRecordAfterMs = 5000;
constexpr double kMaxCpuPerDownSecond = 0.2;

class OutageChannel : public cChannel
{
public:
    explicit OutageChannel(const QString &url)
    {
        id = 1;
        auto *stream = new cStream();
        stream->url = url;
        stream->format_id = 3;
        setStreams({stream});
    }
};

double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type >= QtWarningMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Runs the event loop until `done` holds or `ms` passed; true when it held.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The bench's own thread sleeps between looks, so the CPU figures are the engine's.
    QTimer tick;
    tick.start(20);
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

void waitMs(int ms)
{
    waitFor([] { return false; }, ms);
}

struct Result {
    bool back = false;
    int requests = 0;
    int retries = 0;
    double cpu = 0;
    double recordedSeconds = 0;
    int audioSeconds = 0;
};

Result runOutage(const EncodedAudio &mp3, int outageSeconds, int downStatus, const QString &dir)
{
    Result result;
    const int outageMs = outageSeconds * 1000;
    StreamServer server(outageMs + 120000);
    StreamServer::Response live = StreamServer::Response::audio(mp3.bytes);
    live.endless = true;
    live.bytesPerSecond = 16000; // 128 kbit/s in real time
    live.maxMs = outageMs + 120000;
    live.keepSent = false;
    server.setRoute("/live", live);
    OutageChannel channel(server.url("/live").toString());

    auto *engine = new cChannelPlayer(false);
    bool ready = false;
    int starts = 0;
    int retries = 0;
    QObject context;
    QObject::connect(engine, &cChannelPlayer::InitDone, &context, [&] { ready = true; });
    QObject::connect(engine, &cChannelPlayer::StatusChanged, &context, [&](int status) {
        if (status == 0)
            ++starts;
        else if (status == 11)
            ++retries;
    });
    engine->init();
    if (!waitFor([&] { return ready; }, 10000))
        return result;
    engine->PlayChannel(&channel);
    if (!waitFor([&] { return starts >= 1; }, 15000))
        return result;

    const QString path = dir + QStringLiteral("/outage-%1.mp3").arg(outageSeconds);
    const QByteArray local = QFile::encodeName(path);
    engine->StartRecording(
        new MAC_FileWrite(local.constData(), MAC_FileWrite::FormatMp3, 0, 0, false));
    QElapsedTimer recorded;
    recorded.start();
    waitMs(kRecordBeforeMs);

    const int requestsBefore = server.requestCount("/live");
    const int retriesBefore = retries;
    const double cpuBefore = cpuSeconds();
    server.takeDown("/live", outageMs, downStatus);
    waitFor([&] { return !server.isDown("/live"); }, outageMs + 1000);
    result.cpu = cpuSeconds() - cpuBefore;
    result.requests = server.requestCount("/live") - requestsBefore;
    result.retries = retries - retriesBefore;
    // The first request after the source came back is the one that finds it; it is not counted.
    const int startsBefore = starts;
    result.back = waitFor([&] { return starts > startsBefore; }, 60000);
    waitMs(kRecordAfterMs);
    if (cStreamPlayer *player = engine->streamPlayer())
        player->StopRecording();
    result.recordedSeconds = recorded.elapsed() / 1000.0;
    waitMs(300);
    engine->Release();
    waitMs(500);
    result.audioSeconds = cSendung::audioSeconds(path);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    if (!home.openStore())
        return 2;
    QList<int> outages;
    int downStatus = 404;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("restart")) {
            downStatus = 0;
            continue;
        }
        bool ok = false;
        const int seconds = args.at(i).toInt(&ok);
        if (!ok || seconds <= 0) {
            std::fprintf(stderr, "usage: bench_streamoutage [seconds ...] [restart]\n");
            return 2;
        }
        outages << seconds;
    }
    if (outages.isEmpty())
        outages = {3, 10, 60};

    const EncodedAudio mp3 = AudioFixtures::encodeMp3(10.0);
    QTemporaryDir dir;
    if (!mp3.ok || !dir.isValid()) {
        std::fprintf(stderr, "no MP3 encoder or no temporary folder\n");
        return 2;
    }
    std::printf("source down by %s\n", downStatus == 0 ? "closing connections" : "answering 404");
    std::printf("%8s %9s %8s %10s %10s %8s %10s %8s\n", "outage", "requests", "retries", "cpu down",
        "recorded", "in file", "lost", "beyond");
    bool ok = true;
    for (int seconds : outages) {
        const Result r = runOutage(mp3, seconds, downStatus, dir.path());
        const double lost = r.recordedSeconds - r.audioSeconds;
        std::printf("%7ds %9d %8d %9.3fs %9.1fs %7ds %9.1fs %7.1fs%s\n", seconds, r.requests,
            r.retries, r.cpu, r.recordedSeconds, r.audioSeconds, lost, lost - seconds,
            r.back ? "" : "  (never came back)");
        std::fflush(stdout);
        if (!r.back || r.requests > r.retries || r.cpu > kMaxCpuPerDownSecond * seconds)
            ok = false;
    }
    if (!ok)
        std::printf("FAIL: a stream did not come back, a retry sent more than one request, or the "
                    "engine spun while the source was down\n");
    return ok ? 0 : 1;
}
