// Station search: a catalogue of 60,000 broadcasters, 60,000 channels and 120,000 streams with
// genre and language links, written through the catalogue writers, then indexed for the search
// as the next opening of the store does; then "rock live" typed key by key into the station
// search, each keystroke's select run into a result list with every row fetched. Prints the
// milliseconds per keystroke, wall clock and CPU (the relevance sequence included from three
// characters on), the same texts through the plain LIKE selects without the index for comparison
// (the two lists must hold the same channels in the same order), and the store file's size with
// and without the word index. Run from the build tree (build/bin/bench_search).

#include "BenchCatalogue.h"
#include "BenchHome.h"
#include "BenchMeter.h"

#include "browse/models/ChannelLastHeardFilterModel.h"
#include "browse/models/ChannelSearchFilterModel.h"
#include "browse/models/ListModel.h"
#include "browse/models/SearchWords.h"
#include "browse/models/SqlText.h"
#include "store/Database.h"
#include "store/StoreSchema.h"
#include "store/cDefine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

constexpr int Stations = 60000;
constexpr int Streams = 120000;
constexpr int Rounds = 5;

// Broadcasters, one channel each, two streams per channel, two genres and two languages per
// channel. Every 13th broadcaster has "Rock" in its name, every 9th channel "Live".
QByteArray catalogueAnswer()
{
    QByteArray out;
    out.reserve(64 * 1024 * 1024);
    out += "<?xml version=\"1.0\"?><UpdateDBResp><Timestamp>20240101000000</Timestamp>"
           "<Page>1</Page><MorePages>0</MorePages><Stations>";
    for (int i = 1; i <= Stations; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray name = i % 13 == 0 ? "Rock Welle " + n : "Sender " + n;
        out += "<Se><Id>" + n + "</Id><N>" + name + "</N><T>" + QByteArray::number(i % 7) +
            "</T><L>" + QByteArray::number(i % 90) + "</L></Se>";
    }
    out += "</Stations><Channels>";
    for (int i = 1; i <= Stations; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray name = i % 9 == 0 ? "Programm " + n + " Live" : "Programm " + n;
        out += "<Ch><Id>" + n + "</Id><SId>" + n + "</SId><N>" + name +
            "</N><Tx>Musik und Nachrichten rund um die Uhr, Sendung " + n + "</Tx><S>" +
            QByteArray::number(i % 30) + "," + QByteArray::number(i % 30 + 1) + "</S><G>" +
            QByteArray::number(i % 40) + "," + QByteArray::number(i % 40 + 40) +
            "</G><TimeCreated>20200101000000</TimeCreated><TimeChanged>20240101000000"
            "</TimeChanged></Ch>";
    }
    out += "</Channels><Streams>";
    for (int i = 1; i <= Streams; ++i) {
        out += "<St><U>http://127.0.0.1:9/" + QByteArray::number(i) + "</U><Id>" +
            QByteArray::number(i) + "</Id><CId>" + QByteArray::number((i + 1) / 2) + "</CId><F>" +
            (i % 2 ? "3" : "1") + "</F><Q>128</Q></St>";
    }
    out += "</Streams></UpdateDBResp>";
    return out;
}

// Reference lists: 80 genres (among them Rock, Classic Rock and Live), 31 languages, 7 types,
// 90 countries.
bool writeDefines(Database &db)
{
    auto list = [](int count, const QString &stem, const QMap<int, QString> &named) {
        QList<cDefine *> out;
        for (int i = 0; i < count; ++i) {
            auto *d = new cDefine;
            d->id = quint32(i);
            d->name = named.value(i, stem + QString::number(i));
            d->name_eng = d->name;
            d->sequence = quint32(i);
            out << d;
        }
        return out;
    };
    QList<cDefine *> genres = list(80, QStringLiteral("Genre "),
        {{5, QStringLiteral("Rock")}, {6, QStringLiteral("Classic Rock")},
            {7, QStringLiteral("Pop")}, {8, QStringLiteral("Live")}});
    QList<cDefine *> languages = list(31, QStringLiteral("Sprache "), {});
    QList<cDefine *> types = list(7, QStringLiteral("Typ "), {});
    QList<cDefine *> countries = list(90, QStringLiteral("Land "), {});
    const bool ok = db.UpdateGenreList(&genres) && db.UpdateSprachenList(&languages) &&
        db.UpdateTypenList(&types) && db.UpdateLaenderList(&countries);
    for (auto *l : {&genres, &languages, &types, &countries})
        qDeleteAll(*l);
    return ok;
}

bool writeCatalogue(Database &db, const QByteArray &answer)
{
    QElapsedTimer t;
    t.start();
    const bool ok = BenchCatalogue::write(db, answer).ok;
    std::printf("catalogue written through the writers: %.1f s\n", BenchMeter::seconds(t));
    return ok;
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

// The store's size after a vacuum, with and without the word index.
void reportSizes(Database &db)
{
    const QString with = db.fileName() + QStringLiteral(".with");
    const QString without = db.fileName() + QStringLiteral(".without");
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("vacuum into '") + with + QLatin1Char('\''));
    q.exec(QStringLiteral("vacuum into '") + without + QLatin1Char('\''));
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "copy");
        copy.setDatabaseName(without);
        copy.open();
        QSqlQuery c(copy);
        c.exec(QStringLiteral("drop table rdb_channel_search"));
        c.exec(QStringLiteral("drop table rdb_station_search"));
        c.exec(QStringLiteral("vacuum"));
        copy.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    const qint64 a = fileSize(with);
    const qint64 b = fileSize(without);
    std::printf("store file %.1f MB with the word index, %.1f MB without: +%.1f MB (+%.0f %%)\n",
        a / 1e6, b / 1e6, (a - b) / 1e6, b > 0 ? 100.0 * double(a - b) / double(b) : 0.0);
    QFile::remove(with);
    QFile::remove(without);
}

// The relevance sequence as a plain scan: one scored select per condition over the whole
// catalogue (the comparison figure).
QString plainRelevanceSequence(const QString &text)
{
    const QString stations = QStringLiteral(
        " as relevanz,rdb_channels.id as id from rdb_channels,rdb_stations where rdb_stations.id "
        "= rdb_channels.station_id and ");
    const QString channels =
        QStringLiteral(" as relevanz,rdb_channels.id as id from rdb_channels where ");
    const QString genres = QStringLiteral(
        " as relevanz,channel_id  as id from define_genre,relation_channel_genre where "
        "relation_channel_genre.genre_id = id AND ");
    QStringList scored;
    auto add = [&scored](int score, const QString &rowsFrom, const QString &condition) {
        scored << QString::number(score) + rowsFrom + condition + QLatin1Char(' ');
    };
    add(10, stations, QStringLiteral("rdb_stations.name like ") + SqlText::likeContains(text));
    add(10, stations, QStringLiteral("rdb_stations.name = ") + SqlText::quoted(text));
    for (const QString &w : SearchWords::words(text)) {
        add(20, stations,
            QStringLiteral("rdb_stations.name like ") + SqlText::quoted(w + QLatin1Char('%')));
        add(10, stations, QStringLiteral("rdb_stations.name = ") + SqlText::quoted(w));
        add(7, stations,
            QStringLiteral("rdb_stations.name like ") + SqlText::quoted(w + QStringLiteral(" %")));
        add(5, stations, QStringLiteral("rdb_stations.name like ") + SqlText::likeContains(w));
        add(4, channels, QStringLiteral("rdb_channels.name like ") + SqlText::likeContains(w));
        add(2, genres, QStringLiteral("define_genre.name like ") + SqlText::likeContains(w));
        add(50, genres, QStringLiteral("define_genre.name = ") + SqlText::quoted(w));
    }
    return QStringLiteral("drop table if exists temp._temp_table##SEQ##create temp table "
                          "_temp_table as select sum(relevanz) as relevanz ,id from ( select ") +
        scored.join(QStringLiteral("union all select ")) +
        QStringLiteral(") group by id ##SEQ##CREATE INDEX temp.index_id ON _temp_table (id ASC)");
}

// Wall-clock and process CPU milliseconds: on a busy machine the wall clock also counts the time
// other processes held the cores; the CPU figure is the work itself.
struct Figure {
    double median = 0;
    double worst = 0;
    double cpuMedian = 0;
    int rows = 0;
};

// `prepare` (not timed) and then `run` (timed), a few rounds.
Figure measure(const std::function<void()> &prepare, const std::function<int()> &run)
{
    QList<double> ms;
    QList<double> cpu;
    int rows = 0;
    for (int i = 0; i < Rounds; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        const double cpuStart = BenchMeter::cpuSeconds();
        rows = run();
        cpu << (BenchMeter::cpuSeconds() - cpuStart) * 1e3;
        ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms.at(ms.size() / 2), ms.last(), cpu.at(cpu.size() / 2), rows};
}

QList<int> ids(const ListModel &list)
{
    QList<int> out;
    for (int row = 0; row < list.rowCount(); ++row)
        out << list.index(row, 0).data().toInt();
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchHome home;
    QApplication app(argc, argv);
    Database *db = home.openStore();
    if (!db || !writeDefines(*db) || !writeCatalogue(*db, catalogueAnswer()))
        return 1;
    {
        // What the next opening of the store does: the rows written are indexed.
        QElapsedTimer t;
        t.start();
        QSqlQuery q(db->connection());
        for (const QString &statement : StoreSchema::createStatements())
            q.exec(statement);
        std::printf(
            "indexing the written rows as the store opens: %.1f s\n", BenchMeter::seconds(t));
    }
    reportSizes(*db);
    // "--keep FILE" leaves a copy of the catalogue for looking at query plans.
    const int keep = app.arguments().indexOf(QStringLiteral("--keep"));
    if (keep > 0 && keep + 1 < app.arguments().size()) {
        QSqlQuery(db->connection())
            .exec(
                QStringLiteral("vacuum into '") + app.arguments().at(keep + 1) + QLatin1Char('\''));
        return 0;
    }

    // Each keystroke as the debounce applies it: the model builds its select and the list runs
    // it with every row fetched.
    ChannelSearchFilterModel model;
    ListModel list;
    list.setGroup(FilterManager::SearchChannelGroup);
    QObject::connect(
        &model, &AbstractFilterModel::selectChanged, &list, [&list](const QString &select) {
            list.setQuery(select, FilterManager::SearchChannelGroup);
        });
    // The plain LIKE selects without the index, run the same way.
    ListModel peer;
    peer.setGroup(FilterManager::SearchChannelGroup);
    const QString base = model.getListSelectString();
    const QString order = QStringLiteral(
        " order by rdb_stations.name collate NOCASE,rdb_channels.name collate NOCASE");

    // "--select TEXT" prints the select of TEXT instead of measuring.
    const int show = app.arguments().indexOf(QStringLiteral("--select"));
    if (show > 0 && show + 1 < app.arguments().size()) {
        model.setSearchString(app.arguments().at(show + 1));
        std::printf("%s\n", qPrintable(model.currentListModelSelect()));
        return 0;
    }

    const QString typed = QStringLiteral("rock live");
    std::printf("\n%-12s %8s %8s %8s %7s   %12s %8s %7s\n", "text", "median", "worst", "cpu",
        "rows", "plain LIKE", "cpu", "rows");
    bool ok = true;
    for (int n = 1; n <= typed.size(); ++n) {
        const QString text = typed.left(n);
        // The text before this keystroke first, as typing left it: the hits the search keeps
        // for narrowing are forgotten first, so they are those of the text before and a round
        // never narrows from its own result of the round before.
        const Figure search = measure(
            [&] {
                QSqlQuery(db->connection())
                    .exec(QStringLiteral("drop table if exists temp._temp_hits_state"));
                // (An unchanged select is not emitted again: the empty text in between makes
                // sure the text before runs.)
                model.setSearchString(QString());
                model.setSearchString(typed.left(n - 1));
            },
            [&] {
                model.setSearchString(text);
                return list.rowCount();
            });
        const QString like = ChannelLastHeardFilterModel::stationLikeClause(text, true);
        const QString plain = like.isEmpty()
            ? base + order
            : (text.size() <= 2 ? base + QStringLiteral("  where ") + like + order
                                : QStringLiteral("##SEQ##") + plainRelevanceSequence(text) +
                          QStringLiteral("##RESULT##") + base +
                          QStringLiteral(" left join _temp_table as r on rdb_channels.id = "
                                         "r.id  where ") +
                          like +
                          QStringLiteral(" order by r.relevanz desc,rdb_stations.name collate "
                                         "NOCASE,rdb_channels.name collate NOCASE"));
        const Figure reference = measure([] {},
            [&] {
                peer.setQuery(plain, FilterManager::SearchChannelGroup);
                return peer.rowCount();
            });
        // The same channels in the same order (names are unique here, so the order is total).
        const bool same = ids(list) == ids(peer);
        ok = ok && same;
        std::printf("%-12s %6.1f ms %6.1f ms %6.1f ms %7d   %9.1f ms %6.1f ms %7d%s\n",
            qPrintable(QLatin1Char('"') + text + QLatin1Char('"')), search.median, search.worst,
            search.cpuMedian, search.rows, reference.median, reference.cpuMedian, reference.rows,
            same ? "" : "  RESULTS DIFFER");
    }
    std::printf("\ntarget: at most 50 ms per keystroke, from the first character on\n");
    std::printf("peak memory %.1f MB\n", BenchMeter::peakMemoryKb() / 1024.0);
    return ok ? 0 : 1;
}
