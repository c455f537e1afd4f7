// How long the GUI thread goes without turning while a synchronisation run stores a large station
// catalogue on its own thread: a 10 ms timer on the GUI thread notes its longest gap from the
// start of the run to its end (target: under 100 ms). The service is the tests' loopback double.

#include "BenchHome.h"
#include "BenchMeter.h"
#include "GeneratedCatalogue.h"
#include "ServiceTestEnvironment.h"

#include "service/ShellFlags.h"
#include "service/db_updater.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace velmora::test;

namespace
{

constexpr int Stations = 20000;

} // namespace

int main(int argc, char *argv[])
{
    BenchHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ServiceTestEnvironment env;
    env.service.onPath("/ping.html", ServiceAnswer::plain("pong", "text/html"));
    env.service.onRequest("UpdateDB", ServiceAnswer::xml(generatedCatalogue(Stations)));
    ShellFlags::splashClosed = true;

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, sinceTick.restart());
        ++ticks;
    });

    QElapsedTimer total;
    total.start();
    sinceTick.start();
    tick.start();
    bool ended = false;
    QObject receiver;
    db_updater::startRun([&](db_updater *worker) {
        QObject::connect(worker->thread(), &QThread::finished, &receiver, [&] { ended = true; });
    });
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    tick.stop();

    const QStringList channels = env.rows(QStringLiteral("select count(*) from rdb_channels"));
    std::printf("run with %d stations: %.2f s, %d ticks, longest GUI-thread gap %lld ms (%s), "
                "channels stored %s\n",
        Stations, BenchMeter::seconds(total), ticks, static_cast<long long>(longestGap),
        longestGap < 100 ? "within 100 ms" : "OVER 100 ms", qPrintable(channels.value(0)));
    return longestGap < 100 ? 0 : 1;
}
