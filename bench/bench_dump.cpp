// Station-database dump import: the five table texts of a generated catalogue of 60,000
// stations, 60,000 channels, 120,000 streams and their genre and language relations, read,
// checked and written in one transaction through Database::ImportTables; prints the seconds and
// the peak memory against the targets (10 s, 400 MB). For comparison the sqlite3 shell, when it
// is installed, reads the same texts into an empty file. Run from the build tree
// (build/bin/bench_dump).

#include "BenchMeter.h"
#include "BenchStore.h"

#include "shell/DumpArchive.h"
#include "store/TableText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

// Row counts hang together: one channel per station, two streams per channel and GenresPerChannel
// genre rows per channel. The id arithmetic in generate() relies on these ratios, so changing one
// count means checking the others.
constexpr int Stations = 60000;
constexpr int Channels = 60000;
constexpr int Streams = 120000;
constexpr int GenresPerChannel = 2;
// Both limits are inclusive and affect just the printed verdict, not the exit code.
constexpr double TargetSeconds = 10.0;
constexpr double TargetMb = 400.0;

// Builds one INSERT line ending in CRLF. Numbers pass through TableText::quoted like the texts do,
// so callers hand over raw, unescaped strings in column order.
QString row(const QString &table, const QStringList &values)
{
    QStringList quoted;
    for (const QString &v : values)
        quoted << TableText::quoted(v);
    // The table name is filled in before the values are appended, so a percent sign inside a value
    // can never be taken for a placeholder.
    return QStringLiteral("INSERT INTO \"%1\" VALUES(").arg(table) + quoted.join(QLatin1Char(',')) +
        QStringLiteral(");\r\n");
}

// The table text of one dump table with `count` generated rows.
QByteArray generate(const DumpArchive::Table &t, int count)
{
    // The preamble and the closing COMMIT wrap the rows the way a sqlite3 dump does, which lets
    // the sqlite3 shell read the same text later.
    QString text =
        QStringLiteral("PRAGMA foreign_keys=OFF;\r\nBEGIN TRANSACTION;\r\nCREATE TABLE ") +
        t.table + QLatin1Char(' ') + t.columns + QStringLiteral("\r\n");
    // Ids start at 1. Streams belong to channel (i + 1) / 2, so rows 1 and 2 go to channel 1 and
    // row 120,000 to channel 60,000. A table matching none of the three names gets relation rows
    // with the same pairing; their second value, i % 40, differs within a pair.
    for (int i = 1; i <= count; ++i) {
        const QString n = QString::number(i);
        if (t.table == QLatin1String("rdb_stations"))
            text += row(t.table,
                {n, QStringLiteral("Station ") + n,
                    QStringLiteral("http://www.station") + n + QStringLiteral(".example/"),
                    QStringLiteral("2"), QString::number(i % 200), QString::number(i % 50),
                    QStringLiteral("logos/60/") + n + QStringLiteral(".png"),
                    QStringLiteral("logos/190/") + n + QStringLiteral(".png")});
        else if (t.table == QLatin1String("rdb_channels"))
            text += row(t.table,
                {n, n, QStringLiteral("Channel ") + n,
                    QStringLiteral("Music and news around the clock, the O'Brien show at noon (") +
                        n + QLatin1Char(')'),
                    QStringLiteral("Musik und Nachrichten rund um die Uhr"), QString(),
                    QStringLiteral("20240101000000"),
                    QStringLiteral("2025%1").arg(i % 100000000, 10, 10, QLatin1Char('0')),
                    QStringLiteral("1"), QString::number(i % 97), QString::number(i % 13)});
        else if (t.table == QLatin1String("rdb_streams"))
            text += row(t.table,
                {n, QString::number((i + 1) / 2),
                    QStringLiteral("http://stream") + n +
                        QStringLiteral(".example:8000/live.mp3?quality=high&id=") + n,
                    QStringLiteral("3"), QString::number(64 + i % 4 * 32),
                    QString::number(i % 3000), QStringLiteral("20240101000000"),
                    QStringLiteral("20250101000000")});
        else
            text += row(t.table,
                {QString::number((i + GenresPerChannel - 1) / GenresPerChannel),
                    QString::number(i % 40)});
    }
    text += QStringLiteral("COMMIT;\r\n");
    return text.toUtf8();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchStore store;
    if (!store.open())
        return 1;

    // Matched to DumpArchive::tables() by position: this needs one entry per table, in the same
    // order, and must change along with that list.
    const int counts[] = {Stations, Channels, Streams, Channels * GenresPerChannel, Channels};
    QList<Database::TableDump> tables;
    QElapsedTimer generation;
    generation.start();
    qint64 bytes = 0;
    for (int i = 0; i < DumpArchive::tables().size(); ++i) {
        const DumpArchive::Table &t = DumpArchive::tables().at(i);
        tables.append({t.table, generate(t, counts[i])});
        bytes += tables.last().text.size();
    }
    std::printf("table texts of %d stations, %d channels, %d streams, %d genre and %d language "
                "relations: %.1f MB, generated in %.2f s\n",
        Stations, Channels, Streams, Channels * GenresPerChannel, Channels, bytes / 1e6,
        BenchMeter::seconds(generation));

    // Holds the .sql files and the peer database, and is deleted with its contents when main
    // returns. The files are written before the timer starts, so their cost stays out of the
    // import figure.
    QTemporaryDir dir;
    for (const Database::TableDump &t : tables) {
        QFile f(dir.filePath(t.table + QStringLiteral(".sql")));
        if (f.open(QIODevice::WriteOnly))
            f.write(t.text);
    }

    // Reset after generation, so that building the texts does not set the peak. The finished texts
    // stay in memory throughout the import.
    BenchMeter::resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const bool ok = store.database().ImportTables(tables, true);
    const double seconds = BenchMeter::seconds(timer);
    // Converted from KiB: 409,600 gives 400.0, which still meets the target.
    const double peakMb = BenchMeter::peakMemoryKb() / 1024.0;
    std::printf("import: %.2f s (target %.0f s), peak memory %.1f MB (target %.0f MB): %s\n",
        seconds, TargetSeconds, peakMb, TargetMb,
        ok && seconds <= TargetSeconds && peakMb <= TargetMb ? "ok" : "FAILED");

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        std::printf("peer: the sqlite3 shell is not installed\n");
    } else {
        // The database file comes first, then one .read command per table, run in the order of the
        // import.
        QStringList args {dir.filePath(QStringLiteral("peer.db"))};
        for (const Database::TableDump &t : tables)
            args << QStringLiteral(".read ") + dir.filePath(t.table + QStringLiteral(".sql"));
        QElapsedTimer peer;
        peer.start();
        // Blocks until the shell exits, so the time includes starting the process. Its exit code
        // is printed but does not change the result of the benchmark.
        const int code = QProcess::execute(shell, args);
        std::printf("peer: the sqlite3 shell reads the same texts in %.2f s (exit %d)\n",
            BenchMeter::seconds(peer), code);
    }
    // A missed target prints FAILED yet still returns 0; a failed import returns 1.
    return ok ? 0 : 1;
}
