// velmora_demoserver <data folder>
//
// Starts the loopback service double and stream server, writes "velmora.ini" in the data folder
// (from the one already there) aimed at the double, prints "ready" and serves until its parent
// (scripts/run) ends or it is terminated. The catalogue holds three stations whose streams are
// endless MP3 made here, paced in real time.

#include "DemoStations.h"
#include "ServiceDouble.h"
#include "StreamServer.h"

#include "core/AppConfig.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace velmora::test;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_demoserver <data folder>\n");
        return 2;
    }
    const QString dataDir = QString::fromLocal8Bit(argv[1]);

    // A day of streaming: the server stops by itself at the latest then.
    StreamServer streams(24 * 3600 * 1000);
    DemoStations::addStreams(streams, 24 * 3600 * 1000);

    ServiceDouble service;
    if (!service.isListening() || !streams.isListening()) {
        std::fprintf(stderr, "velmora_demoserver: cannot listen on the loopback interface\n");
        return 1;
    }
    {
        QSettings ini(dataDir + QStringLiteral("/velmora.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("service/host"), service.host());
        ini.setValue(QStringLiteral("service/port"), service.port());
        ini.sync();
    }
    qputenv("VELMORA_DATA_DIR", dataDir.toLocal8Bit());
    const QString problem = AppConfig::instance().load();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "velmora_demoserver: %s\n", qPrintable(problem));
        return 1;
    }
    DemoStations::answerCatalogue(service, streams);
    // The web panel's page: a still page, as the service's partner page is when nothing moves.
    service.onPath("/partner/radio-orvik-vevarero/addie_pay",
        ServiceAnswer::plain("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>velmora"
                             "</title></head><body style=\"background:#fff;font:13px sans-serif\">"
                             "<p>velmora demo</p></body></html>",
            "text/html"));

    // Ends with the script that started it.
    const pid_t parent = getppid();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [parent] {
        if (getppid() != parent)
            QCoreApplication::quit();
    });
    watch.start(1000);

    std::printf("ready %s\n", qPrintable(service.url()));
    std::fflush(stdout);
    return app.exec();
}
