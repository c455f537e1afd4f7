// velmora_demoserver <data folder>
//
// Starts the loopback service double and stream server, writes "velmora.ini" in the data folder
// (from the one already there) aimed at the double, prints "ready" and serves until its parent
// (scripts/run) ends or it is terminated. The catalogue holds three stations whose streams are
// endless MP3 made here, paced in real time.

#include "AudioFixtures.h"
#include "ServiceDouble.h"
#include "StreamServer.h"

#include "shell/AppConfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace velmora::test;

namespace
{
constexpr int kStations = 3;
const char *const kNames[kStations] = {"Demo Eins", "Demo Zwei", "Demo Drei"};

QByteArray catalogue(const StreamServer &streams)
{
    QByteArray stations;
    QByteArray channels;
    QByteArray streamRows;
    for (int id = 1; id <= kStations; ++id) {
        const QByteArray name = kNames[id - 1];
        const QByteArray number = QByteArray::number(id);
        stations += "<Se><Id>" + number + "</Id><N>" + name + "</N><U>http://127.0.0.1/</U>"
                    "<Logo></Logo><T>1</T><L>2</L></Se>";
        channels += "<Ch><Id>" + number + "</Id><SId>" + number + "</SId><N>" + name +
            "</N><Tx>Demo</Tx><Tx_ENG>Demo</Tx_ENG><S>3</S><G>1</G>"
            "<TimeCreated>20240101000000</TimeCreated><TimeChanged>20240101000000</TimeChanged></Ch>";
        streamRows += "<St><U>" + streams.url("/demo/" + number + ".mp3").toEncoded() +
            "</U><Id>" + number + "</Id><CId>" + number + "</CId><F>3</F><Q>128</Q></St>";
    }
    return "<?xml version=\"1.0\"?><UpdateDBResp><Timestamp>" +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1() +
        "</Timestamp><Page>1</Page><MorePages>0</MorePages><Stations>" + stations +
        "</Stations><Channels>" + channels + "</Channels><Streams>" + streamRows +
        "</Streams></UpdateDBResp>";
}
} // namespace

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
    const EncodedAudio mp3 = AudioFixtures::encodeMp3(4.0);
    for (int id = 1; id <= kStations; ++id) {
        StreamServer::Response response = StreamServer::Response::audio(mp3.bytes);
        response.endless = true;
        response.bytesPerSecond = 128000 / 8;
        response.maxMs = 24 * 3600 * 1000;
        streams.setRoute("/demo/" + QByteArray::number(id) + ".mp3", response);
    }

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
    service.onRequest(QStringLiteral("UpdateDB"), ServiceAnswer::xml(catalogue(streams)));
    service.onRequest(QStringLiteral("UpdateChannel"), ServiceAnswer::xml(catalogue(streams)));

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
