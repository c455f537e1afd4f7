// Long playback: a station of two loopback streams played through a channel player into a
// speaker paced in real time, for the given minutes (default 30). The server ends every
// connection after the reconnect interval (default 3 minutes), so the engine switches streams
// again and again. Prints the CPU seconds per minute of audio and the resident memory at the
// start and the end; exits with 1 when the memory grew by more than the tolerance.
//
// The window run does the same through the real main window (offscreen, with the shipped skin,
// the web panel and the loopback service double): first playing a station, then playing and
// recording it, each for the given minutes (default 30). For each it prints the growth per hour
// of the resident memory, of its anonymous part and of the heap in use, fitted over the samples
// after a warm-up, and exits with 1 when either run's anonymous resident memory would grow by
// more than 2 MiB in 12 hours. With "recording" after the interval, only the recording run.
//
//   bench_soak [minutes] [reconnect-interval-minutes]
//   bench_soak window [minutes-per-run] [reconnect-interval-minutes] [recording]

#include "AudioFixtures.h"
#include "SoakWindow.h"
#include "StreamServer.h"

#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStream.h"
#include "playback/cStreamPlayer.h"
#include "playback/cWavOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace velmora::test;

namespace
{

// Growth that allocator slack and caches may explain; more is a leak.
constexpr double kToleranceMiB = 8.0;

class SoakChannel : public cChannel
{
public:
    explicit SoakChannel(const QStringList &urls)
    {
        id = 1;
        QList<cStream *> streams;
        for (const QString &url : urls) {
            auto *stream = new cStream();
            stream->url = url;
            stream->format_id = 3;
            streams << stream;
        }
        setStreams(streams);
    }
};

double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression line(
        QStringLiteral("^VmRSS:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : -1;
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type >= QtWarningMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "window") == 0)
        return runWindowSoak(argc, argv);
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QStringList args = app.arguments();
    const double minutes = args.size() > 1 ? args.at(1).toDouble() : 30.0;
    const double intervalMinutes = args.size() > 2 ? args.at(2).toDouble() : 3.0;
    if (minutes <= 0 || intervalMinutes <= 0) {
        std::fprintf(stderr, "usage: bench_soak [minutes] [reconnect-interval-minutes]\n");
        return 2;
    }

    const EncodedAudio mp3 = AudioFixtures::encodeMp3(10.0);
    if (!mp3.ok) {
        std::fprintf(stderr, "no MP3 encoder\n");
        return 2;
    }
    const int runMs = int(minutes * 60000);
    StreamServer server(runMs + 60000);
    StreamServer::Response live = StreamServer::Response::audio(mp3.bytes);
    live.endless = true;
    live.bytesPerSecond = 16000; // 128 kbit/s in real time
    live.maxMs = int(intervalMinutes * 60000);
    live.keepSent = false;
    server.setRoute("/a", live);
    server.setRoute("/b", live);
    SoakChannel channel({server.url("/a").toString(), server.url("/b").toString()});

    cWavOutput speaker(cWavOutput::SilentRoute);
    auto *engine = new cChannelPlayer(false);
    int reconnects = 0;
    int failures = 0;
    double startMiB = -1;
    double startCpu = 0;
    QElapsedTimer playing;
    QObject::connect(engine, &cChannelPlayer::InitDone, &app, [&] {
        engine->streamPlayer()->SetOutputDevice(&speaker);
        engine->PlayChannel(&channel);
    });
    QObject::connect(engine, &cChannelPlayer::StatusChanged, &app, [&](int status) {
        if (status == 1 && startMiB < 0) {
            // Measured from the first sound on: start-up costs are not the soak's.
            startMiB = residentMiB();
            startCpu = cpuSeconds();
            playing.start();
            std::printf("start: %.1f MiB resident\n", startMiB);
            std::fflush(stdout);
        } else if (status == 11) {
            ++reconnects;
            std::printf("reconnect %d after %.1f min: %.1f MiB resident\n", reconnects,
                playing.isValid() ? playing.elapsed() / 60000.0 : 0.0, residentMiB());
            std::fflush(stdout);
        } else if (status == 2 || status == 3 || status == 4) {
            // The engine gave up on the station (a format it does not play): started afresh.
            ++failures;
            engine->PlayChannel(&channel);
        }
    });
    engine->init();
    QTimer::singleShot(runMs, &app, [&] { app.quit(); });
    app.exec();

    const double audioMinutes = playing.isValid() ? playing.elapsed() / 60000.0 : 0.0;
    const double cpu = cpuSeconds() - startCpu;
    const double endMiB = residentMiB();
    engine->RemoveOutputDevice(&speaker);
    engine->Release();
    QTimer::singleShot(500, &app, [&] { app.quit(); });
    app.exec();

    std::printf(
        "audio: %.1f min, reconnects: %d, failures: %d\n", audioMinutes, reconnects, failures);
    std::printf("cpu: %.3f s per minute of audio\n", audioMinutes > 0 ? cpu / audioMinutes : 0.0);
    std::printf("resident: %.1f MiB at start, %.1f MiB at end (%+.1f MiB)\n", startMiB, endMiB,
        endMiB - startMiB);
    if (startMiB < 0 || endMiB - startMiB > kToleranceMiB) {
        std::printf("FAIL: resident memory grew by more than %.0f MiB\n", kToleranceMiB);
        return 1;
    }
    return 0;
}
