// How long the GUI thread goes without turning while a synchronisation run stores a large station
// catalogue on its own thread: a 10 ms timer on the GUI thread notes its longest gap from the
// start of the run to its end (target: under 100 ms). The service is the tests' loopback double.

#include "BenchHome.h"
#include "BenchMeter.h"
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

QByteArray catalogue()
{
    QByteArray se, ch, st;
    for (int i = 1; i <= Stations; ++i) {
        const QByteArray n = QByteArray::number(i);
        se += "<Se><Id>" + n + "</Id><N>Sender " + n + "</N><U>http://home/" + n + "</U><Logo>" +
            n + ".png</Logo><T>1</T><L>2</L></Se>";
        ch += "<Ch><Id>" + n + "</Id><SId>" + n + "</SId><N>Kanal " + n +
            "</N><Tx>t</Tx><Tx_ENG>e</Tx_ENG><S>3</S><G>1,2</G><TimeCreated>20230101000000"
            "</TimeCreated><TimeChanged>20240101000000</TimeChanged></Ch>";
        st += "<St><U>http://stream/" + n + "</U><Id>" + n + "</Id><CId>" + n +
            "</CId><F>3</F><Q>128</Q></St>";
    }
    return "<?xml version=\"1.0\"?><UpdateDBResp><Page>1</Page><MorePages>0</MorePages>"
           "<Stations>" +
        se + "</Stations><Channels>" + ch + "</Channels><Streams>" + st +
        "</Streams></UpdateDBResp>";
}

} // namespace

int main(int argc, char *argv[])
{
    BenchHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ServiceTestEnvironment env;
    env.service.onPath("/ping.html", ServiceAnswer::plain("pong", "text/html"));
    env.service.onRequest("UpdateDB", ServiceAnswer::xml(catalogue()));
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
