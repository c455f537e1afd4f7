// Programme guide: a generated answer holding a week of guide for 500 stations (100,000
// broadcasts) parsed and written through the guide writer, once into an empty store and once
// more over the same rows (every item then matched and updated), then the purge of the entries
// that ended before the middle of the week; prints seconds per step and the peak memory of the
// process. Run from the build tree (build/bin/bench_guide); it keeps its store in a temporary
// home of its own.

#include "BenchHome.h"
#include "BenchMeter.h"

#include "service/ProgrammXMLHandler.h"
#include "service/ServiceClock.h"
#include "service/XmlReader.h"
#include "store/Database.h"
#include "store/GuideItem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

namespace
{

constexpr int Stations = 500;
constexpr int PerStation = 200; // a week of broadcasts of just over 50 minutes
constexpr int Length = 7 * 24 * 3600 / PerStation;
const QDateTime WeekStart(QDate(2030, 1, 7), QTime(0, 0), Qt::UTC);

QByteArray generateAnswer()
{
    QByteArray out;
    out.reserve(96 * 1024 * 1024);
    out += "<?xml version=\"1.0\"?><UpdateSendungenResp><timestamp>20300107000000</timestamp>"
           "<Page>0</Page><MorePages>0</MorePages>";
    int id = 0;
    for (int station = 1; station <= Stations; ++station) {
        const QByteArray ch = QByteArray::number(station);
        for (int slot = 0; slot < PerStation; ++slot) {
            const QByteArray n = QByteArray::number(++id);
            const QByteArray datum =
                WeekStart.addSecs(qint64(slot) * Length).toString("yyyyMMddHHmm").toLatin1();
            out += "<item ch_id=\"" + ch + "\" send_id=\"" + n + "\" orig=\"o" + n +
                "\" vor_id=\"" + n + "\" genre=\"" + QByteArray::number(slot % 40) +
                "\"><zeit datum=\"" + datum + "\" dauer=\"" + QByteArray::number(Length) +
                "\"/><sendung name=\"Sendung " + n +
                " &amp; Gäste\" desc=\"Musik und Gespräche am Abend\" rep_art=\"0\" "
                "rep_art_details=\"0\" web_link=\"http://sender" +
                ch + ".example/\" rep_tage=\"0,2,4\"/><vorschau hl=\"Vorschau " + n +
                "\" desc=\"Was heute kommt\" anz_teile=\"0\" akt_teil=\"0\" art=\"1\" "
                "ist_tipp=\"" +
                QByteArray::number(slot % 2) + "\"/><inhalt hl=\"Thema " + n +
                "\" desc=\"Ein längerer Text über die Sendung und ihre Gäste\" interpret=\"\" "
                "jahr=\"2030\" mitwirkende=\"Moderation\" wo=\"Studio\" interpret_info=\"\"/>"
                "<bild url=\"b" +
                n + ".jpg\" quelle=\"Sender\" wer=\"Foto\"/></item>";
        }
    }
    out += "</UpdateSendungenResp>";
    return out;
}

bool runOnce(Database &db, const QByteArray &answer, const char *label)
{
    QList<GuideItem> items;
    QString timestamp;
    ProgrammXMLHandler handler(&items, &timestamp);

    QElapsedTimer total;
    total.start();
    QElapsedTimer step;
    step.start();
    XmlReader reader;
    reader.setHandler(&handler);
    const bool whole = reader.parse(answer);
    const double parse = BenchMeter::seconds(step);

    step.restart();
    const bool written = db.UpdateSendung(&items);
    const double write = BenchMeter::seconds(step);

    step.restart();
    const int count = int(items.size());
    items = QList<GuideItem>();
    const double release = BenchMeter::seconds(step);

    std::printf("%-7s %d items: parse %6.2f s  write %6.2f s  release %5.2f s  total %6.2f s  "
                "(%s)\n",
        label, count, parse, write, release, BenchMeter::seconds(total),
        whole && written && count == Stations * PerStation ? "ok" : "FAILED");
    return whole && written && count == Stations * PerStation;
}

int rowCount(Database &db)
{
    QSqlQuery q(db.connection());
    return q.exec(QStringLiteral("select count(*) from pdb_sendungen")) && q.next()
        ? q.value(0).toInt()
        : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The guide's items reach the process-wide store: it must live in a home of the benchmark's
    // own, never the user's.
    BenchHome home;
    QCoreApplication app(argc, argv);
    Database *store = home.openStore();
    if (!store)
        return 1;
    Database &db = *store;

    QElapsedTimer generate;
    generate.start();
    const QByteArray answer = generateAnswer();
    std::printf("answer of %d broadcasts of %d stations: %.1f MB, generated in %.2f s\n",
        Stations * PerStation, Stations, answer.size() / 1e6, BenchMeter::seconds(generate));

    const bool fresh = runOnce(db, answer, "fresh");
    const bool again = runOnce(db, answer, "matched");
    const int stored = rowCount(db);

    // Half the week has passed (the guide's times are wall-clock times, as is the store's now).
    const QDateTime middle = WeekStart.addSecs(qint64(PerStation / 2) * Length);
    ServiceClock::setNow(QDateTime(middle.date(), middle.time()));
    QElapsedTimer purge;
    purge.start();
    const bool removed = db.RemoveOldSendungen(ServiceClock::now());
    const double purgeSeconds = BenchMeter::seconds(purge);
    const int left = rowCount(db);
    std::printf("purge   %d of %d rows: %6.2f s  (%s)\n", stored - left, stored, purgeSeconds,
        removed ? "ok" : "FAILED");
    std::printf("peak memory %.1f MB\n", BenchMeter::peakMemoryKb() / 1024.0);
    return fresh && again && removed && stored == Stations * PerStation ? 0 : 1;
}
