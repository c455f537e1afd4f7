// Memory of transfers whose body never ends: a played address or feed kept in memory (plain,
// chunked, behind a redirect), a picture, an episode download to a file, service answers, and a
// cloud download without a limit (stopped by its overall deadline). Each runs against the
// tests' loopback servers once with this thread free and once with it busy elsewhere for a
// while, as a window thread is now and then; prints how far the process's peak resident size
// grew (target: at most 30 MiB), how much the server sent, how the transfer ended and when.
//
//   build/bin/bench_transfers [server pace in MiB/s, 0 for as fast as it goes]

#include "BenchHome.h"
#include "BenchMeter.h"
#include "ServiceTestEnvironment.h"
#include "StreamServer.h"

#include "service/cInternet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <cstdio>

using namespace velmora::test;

namespace
{

constexpr qint64 MiB = 1024 * 1024;
constexpr int kBusyMs = 2000;

enum class Kind { InMemory, ToFile, ServiceMessage, ServiceChart };

struct Case {
    const char *name;
    Kind kind;
    bool chunked;
    bool redirected;
    qint64 limit;
};

void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

QByteArray pattern()
{
    return QByteArray("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/")
        .repeated(1024);
}

void run(ServiceTestEnvironment &env, const Case &c, bool busy, double pace)
{
    StreamServer server(300000);
    StreamServer::Response endless = StreamServer::Response::endlessBody(pattern(), c.chunked);
    // A download without a limit writes until its deadline: at a bounded pace, so the disk
    // sees a few hundred megabytes at most.
    endless.bytesPerSecond =
        c.limit < 0 && c.kind == Kind::ToFile && (pace <= 0 || pace > 64 * MiB) ? 64.0 * MiB : pace;
    endless.maxMs = 120000;
    server.setRoute("/endless", endless);
    server.setRoute("/moved", StreamServer::Response::redirect(server.url("/endless").toEncoded()));
    const QString address = server.url(c.redirected ? "/moved" : "/endless").toString();
    ServiceAnswer answer = ServiceAnswer::plain(pattern(), "text/plain");
    answer.endlessly(c.chunked);
    answer.trickleIntervalMs = 1;
    env.freshService();
    env.service.onRequest(QStringLiteral("SendRecentStation"), answer);
    env.service.onRequest(QStringLiteral("UpdateTopsender"), answer);
    const qint64 sentBefore = env.service.bodyBytesSent();

    QCoreApplication::processEvents();
    BenchMeter::resetPeakMemory();
    const qint64 base = BenchMeter::peakMemoryKb();
    QPointer<cInternet> request = new cInternet;
    bool ended = false;
    bool tooLarge = false;
    QObject::connect(request.data(), &cInternet::RequestComplete, [&] {
        ended = true;
        tooLarge = request && request->tooLarge;
    });
    QElapsedTimer clock;
    clock.start();
    switch (c.kind) {
    case Kind::InMemory:
        request->GetPage(address, c.limit);
        break;
    case Kind::ToFile:
        request->GetPageToFile(address, c.limit);
        break;
    case Kind::ServiceMessage:
        request->SendRecentStation(7);
        break;
    case Kind::ServiceChart:
        request->UpdateTopsender();
        break;
    }
    if (busy)
        QThread::msleep(kBusyMs);
    while (!ended && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double seconds = BenchMeter::seconds(clock);
    const qint64 grownKb = BenchMeter::peakMemoryKb() - base;
    const bool service = c.kind == Kind::ServiceMessage || c.kind == Kind::ServiceChart;
    const qint64 sent =
        service ? env.service.bodyBytesSent() - sentBefore : server.bytesSent("/endless");
    std::printf("%-36s %-5s peak +%7.1f MiB  %s  sent %8.1f MiB  %-14s after %5.2f s\n", c.name,
        busy ? "busy" : "free", double(grownKb) / 1024.0, grownKb <= 30 * 1024 ? "  ok" : "OVER",
        double(sent) / double(MiB),
        !ended         ? "still running"
            : tooLarge ? "at its limit"
                       : "ended otherwise",
        seconds);
    if (request && !(service && cInternet::freesItself(request->requestType)))
        delete request.data();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const double paceMiB = argc > 1 ? QByteArray(argv[1]).toDouble() : 64.0;
    const double pace = paceMiB * double(MiB);
    ServiceTestEnvironment env;
    ServiceTestEnvironment::setProxy(false);
    cInternet::setTransferDeadlines(0, 4000);

    const Case cases[] = {
        {"played address, to the close", Kind::InMemory, false, false, 200000},
        {"played address, chunked", Kind::InMemory, true, false, 200000},
        {"played address, behind a redirect", Kind::InMemory, true, true, 200000},
        {"feed (5 MiB)", Kind::InMemory, false, false, 5 * MiB},
        {"picture (1,000,000 bytes)", Kind::InMemory, true, false, 1000000},
        {"episode to a file (256 MiB)", Kind::ToFile, true, false, 256 * MiB},
        {"episode to a file, behind a redirect", Kind::ToFile, false, true, 256 * MiB},
        {"cloud file, no limit (4 s deadline)", Kind::ToFile, true, false, -1},
        {"service message (1 MiB)", Kind::ServiceMessage, true, false, -1},
        {"service chart (8 MiB)", Kind::ServiceChart, false, false, -1},
    };
    std::printf("server pace: %s\n",
        paceMiB > 0 ? qPrintable(QStringLiteral("%1 MiB/s").arg(paceMiB)) : "unbounded");
    for (const Case &c : cases) {
        for (const bool busy : {false, true})
            run(env, c, busy, pace);
    }
    return 0;
}
