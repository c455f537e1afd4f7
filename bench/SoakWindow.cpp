#include "SoakWindow.h"

#include "AudioFixtures.h"
#include "BenchHome.h"
#include "BenchWindow.h"
#include "ServiceDouble.h"
#include "StreamServer.h"

#include "core/AppConfig.h"
#include "playback/PlayerControl.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "store/Database.h"
#include "widgets/Button.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>

using namespace velmora::test;

namespace
{

// What the issue allows: 2 MiB in 12 hours.
constexpr double kAllowedKiBPerHour = 2048.0 / 12.0;
constexpr int kSampleMs = 15000;

// A figure of /proc/self/status in KiB ("VmRSS", "RssAnon"), -1 when unreadable.
double statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(key)),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// The bytes the allocator has handed out and not got back: what a leak adds to.
double heapKiB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1024.0;
}

// The resident figure includes the pages of the program's libraries, which come in as code runs
// for the first time and stay bounded; a leak shows in the anonymous part and in the heap.
struct Sample {
    double minutes;
    double resident;
    double anonymous;
    double heap;
};

Sample sampleAt(double minutes)
{
    return Sample {minutes, statusKiB("VmRSS"), statusKiB("RssAnon"), heapKiB()};
}

// Least-squares slope of `value` over the minutes, per hour.
double perHour(const QList<Sample> &samples, double Sample::*value)
{
    const double n = double(samples.size());
    if (n < 2)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Sample &s : samples) {
        sx += s.minutes;
        sy += s.*value;
        sxx += s.minutes * s.minutes;
        sxy += s.minutes * s.*value;
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d * 60.0;
}

// Runs the event loop until `done` holds or `ms` passed; whether it holds.
// Runs the event loop until `done` or `ms` have passed. The loop sleeps between events as the
// program's own does; a tick wakes it to look at `done` again. (Processing events with a time
// limit returns at once when none are queued, so such a loop would spin the main thread through
// the whole soak and measure a busier program than the one users run.)
bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void runFor(int ms)
{
    waitFor([] { return false; }, ms);
}

// One run: samples for `minutes`, prints the fitted growth past the warm-up (a fifth of the
// run); whether the resident growth stays within what the issue allows.
bool measure(const char *name, double minutes, const std::function<QString()> &state)
{
    QList<Sample> samples;
    QElapsedTimer clock;
    clock.start();
    const qint64 runMs = qint64(minutes * 60000);
    while (clock.elapsed() < runMs) {
        const double at = clock.elapsed() / 60000.0;
        samples << sampleAt(at);
        std::printf("%s %5.1f min: %8.0f KiB resident, %8.0f KiB anonymous, %8.0f KiB heap, %s\n",
            name, at, samples.last().resident, samples.last().anonymous, samples.last().heap,
            qPrintable(state()));
        std::fflush(stdout);
        runFor(int(qMin<qint64>(kSampleMs, runMs - clock.elapsed())));
    }
    samples << sampleAt(clock.elapsed() / 60000.0);
    QList<Sample> steady;
    for (const Sample &s : samples) {
        if (s.minutes >= minutes / 5)
            steady << s;
    }
    const double resident = perHour(steady, &Sample::resident);
    const double anonymous = perHour(steady, &Sample::anonymous);
    const double heap = perHour(steady, &Sample::heap);
    std::printf("%s: %+.0f KiB/h resident, %+.0f KiB/h anonymous (%+.2f MiB in 12 h), %+.0f KiB/h "
                "heap in use; %.0f -> %.0f KiB resident over %.1f min\n",
        name, resident, anonymous, anonymous * 12 / 1024, heap, samples.first().resident,
        samples.last().resident, samples.last().minutes);
    std::fflush(stdout);
    return anonymous <= kAllowedKiBPerHour;
}

} // namespace

int runWindowSoak(int argc, char **argv)
{
    const double minutes = argc > 2 ? std::atof(argv[2]) : 30.0;
    const double intervalMinutes = argc > 3 ? std::atof(argv[3]) : 3.0;
    // "recording" skips the playing run (for profiling the recording alone).
    const bool recordingOnly = argc > 4 && qstrcmp(argv[4], "recording") == 0;
    if (minutes <= 0 || intervalMinutes <= 0 || (argc > 4 && !recordingOnly)) {
        std::fprintf(stderr,
            "usage: bench_soak window [minutes-per-run] "
            "[reconnect-interval-minutes] [recording]\n");
        return 2;
    }
    // Offscreen unless told otherwise; the window as the program builds it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchHome home;
    BenchWindow::prepareProcess();
    QApplication app(argc, argv);

    const EncodedAudio mp3 = AudioFixtures::encodeMp3(10.0);
    if (!mp3.ok) {
        std::fprintf(stderr, "no MP3 encoder\n");
        return 2;
    }
    const int totalMs = int(minutes * (recordingOnly ? 1 : 2) * 60000) + 300000;
    StreamServer server(totalMs);
    StreamServer::Response live = StreamServer::Response::audio(mp3.bytes);
    live.endless = true;
    live.bytesPerSecond = 16000; // 128 kbit/s in real time
    live.maxMs = int(intervalMinutes * 60000);
    // The server lives in this process: its own record of what it sent would be counted.
    live.keepSent = false;
    server.setRoute("/live", live);

    // The installation, aimed at the loopback service.
    ServiceDouble service;
    TestIniValues values;
    values.servicePort = service.port();
    BenchWindow window;
    if (!window.install(values))
        return 2;
    Player *player = window.start(&app, &home);
    if (!player)
        return 2;

    const int station = 501;
    {
        QSqlQuery q(Database::instance()->connection());
        q.exec(
            QStringLiteral("insert or replace into rdb_stations (id, name) values (501, 'Soak')"));
        q.exec(QStringLiteral("insert or replace into rdb_channels (id, station_id, name, "
                              "changetime) values (501, 501, 'Live', '')"));
        q.prepare(QStringLiteral("insert or replace into rdb_streams (id, channel_id, url, "
                                 "format_id, quality) values (5010, 501, ?, 3, 100)"));
        q.addBindValue(server.url("/live").toString());
        q.exec();
    }
    // Start-up's own work (synchronisation, first-run page) settles before the station plays.
    runFor(10000);
    PlayerControl *control = PlayerControl::instance();
    control->playChannel(station);
    if (!waitFor([control] { return control->getStatus() == PlayerControl::Playing; }, 30000)) {
        std::fprintf(stderr, "the station does not play\n");
        return 2;
    }
    // The double lives in this process too: its record of every request the program sent would
    // be counted as the program's growth, so each sample names them and lets them go.
    int serviceRequests = 0;
    auto state = [&server, &service, &serviceRequests, control] {
        QStringList roots;
        for (const ServiceRequest &request : service.requests())
            roots << (request.root.isEmpty() ? QString::fromLatin1(request.path) : request.root);
        serviceRequests += roots.size();
        service.clearRecord();
        return QStringLiteral("status %1, %2 connections, %3 service requests %4")
            .arg(control->getStatus())
            .arg(server.requestCount("/live"))
            .arg(serviceRequests)
            .arg(roots.join(QLatin1Char(' ')));
    };
    const bool playingFlat = recordingOnly || measure("playing", minutes, state);

    Button *record = player->mainView->GetButton(PlayerControl::RecordButton);
    if (!record) {
        std::fprintf(stderr, "the skin has no record button\n");
        return 2;
    }
    record->firePressedEvent();
    if (!waitFor([record] { return record->state().testFlag(ButtonSelected); }, 15000)) {
        std::fprintf(stderr, "the recording did not start\n");
        return 2;
    }
    const bool recordingFlat = measure("recording", minutes, state);

    std::printf("%s (allowed: %.0f KiB/h, 2 MiB in 12 h)\n",
        playingFlat && recordingFlat ? "flat" : "FAIL: memory grows", kAllowedKiBPerHour);
    std::fflush(stdout);
    // The window and the engines live until the process ends, as in the program; the recording
    // still runs, so leave without tearing them down.
    std::_Exit(playingFlat && recordingFlat ? 0 : 1);
}
