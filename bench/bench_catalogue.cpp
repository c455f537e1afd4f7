// Station catalogue: a generated answer of 60,000 broadcasters, 60,000 channels and 120,000
// streams read and written as the catalogue update does it, once into an empty store and once
// more over the same rows (every record then an update); prints the seconds of the parse and of
// each writer (the parse runs beside the writers, so they overlap), the total, and the peak
// memory of the process. Run from the build tree (build/bin/bench_catalogue).

#include "BenchCatalogue.h"
#include "BenchMeter.h"
#include "BenchStore.h"

#include "service/XmlHandler.h"
#include "service/XmlReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace
{

constexpr int Stations = 60000;
constexpr int Channels = 60000;
constexpr int Streams = 120000;

QByteArray generateAnswer()
{
    QByteArray out;
    out.reserve(64 * 1024 * 1024);
    out += "<?xml version=\"1.0\"?><UpdateDBResp><Timestamp>20240101000000</Timestamp>"
           "<Page>1</Page><MorePages>0</MorePages>"
           "<SenderlogoBaseUrl>http://logos.example/</SenderlogoBaseUrl><Stations>";
    for (int i = 1; i <= Stations; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "<Se><Id>" + n + "</Id><N>Sender " + n + " &amp; Co</N><U>http://www.sender" + n +
            ".example/</U><Logo>logo_" + n + ".png</Logo><T>" + QByteArray::number(i % 7) +
            "</T><L>" + QByteArray::number(i % 90) + "</L></Se>";
    }
    out += "<deleted><id>999999</id></deleted></Stations><Channels>";
    for (int i = 1; i <= Channels; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "<Ch><Id>" + n + "</Id><SId>" + n + "</SId><N>Programm " + n +
            "</N><Tx>Musik und Nachrichten rund um die Uhr, Sendung " + n +
            "</Tx><Tx_ENG>Music and news around the clock</Tx_ENG><S>" +
            QByteArray::number(i % 30) + "," + QByteArray::number(i % 30 + 1) + "</S><G>" +
            QByteArray::number(i % 40) + "," + QByteArray::number(i % 40 + 40) +
            "</G><TimeCreated>20200101000000</TimeCreated><TimeChanged>20240101000000"
            "</TimeChanged></Ch>";
    }
    out += "</Channels><Streams>";
    for (int i = 1; i <= Streams; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "<St><U>http://stream" + n + ".example:8000/live.mp3</U><Id>" + n + "</Id><CId>" +
            QByteArray::number((i + 1) / 2) + "</CId><F>3</F><Q>" +
            QByteArray::number(64 + (i % 4) * 64) + "</Q></St>";
    }
    out += "</Streams></UpdateDBResp>";
    return out;
}

bool runOnce(Database &db, const QByteArray &answer, const char *label)
{
    QElapsedTimer total;
    total.start();
    const BenchCatalogue::Steps steps = BenchCatalogue::write(db, answer);
    std::printf("%-8s parse %6.2f s  broadcasters %6.2f s  channels %6.2f s  streams %6.2f s  "
                "commit %6.2f s  total %6.2f s  (%s)\n",
        label, steps.parse, steps.stations, steps.channels, steps.streams, steps.commit,
        BenchMeter::seconds(total), steps.ok ? "ok" : "FAILED");
    return steps.ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchStore store;
    if (!store.open())
        return 1;
    Database &db = store.database();

    QElapsedTimer generate;
    generate.start();
    const QByteArray answer = generateAnswer();
    std::printf("answer of %d broadcasters, %d channels, %d streams: %.1f MB, generated in "
                "%.2f s\n",
        Stations, Channels, Streams, answer.size() / 1e6, BenchMeter::seconds(generate));

    // The reader alone, to tell its share of the parse from the station parser's.
    {
        QElapsedTimer t;
        t.start();
        XmlHandler nothing;
        XmlReader reader;
        reader.setHandler(&nothing);
        reader.parse(answer);
        std::printf("reading the answer without a parser: %.2f s\n", BenchMeter::seconds(t));
    }

    const bool fresh = runOnce(db, answer, "fresh");
    const bool again = runOnce(db, answer, "update");
    std::printf("peak memory %.1f MB\n", BenchMeter::peakMemoryKb() / 1024.0);
    return fresh && again ? 0 : 1;
}
