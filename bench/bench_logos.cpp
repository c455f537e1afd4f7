// Picture cache: the lookup a cache miss runs on the GUI thread ("select logo from logos where
// url = ?") in a `logos` table of 5,000 pictures, for a URL that is stored and one that is not,
// with the store's index on logos(url) and, for comparison, without it. The target is below 5 ms
// per lookup. Run from
// the build tree (build/bin/bench_logos).

#include "BenchStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>

namespace
{

constexpr int Pictures = 5000;
constexpr int Lookups = 500;
// About the size of a framed 60 x 60 logo stored as PNG.
constexpr int PictureBytes = 4000;

QString address(int i)
{
    return QStringLiteral("http://logos.example.net/bilder/sender/logo_%1_60.png").arg(i);
}

void measure(QSqlDatabase db, const char *what, bool stored)
{
    QSqlQuery lookup(db);
    lookup.prepare(QStringLiteral("select logo from logos where url = ?"));
    QElapsedTimer clock;
    clock.start();
    int found = 0;
    for (int i = 0; i < Lookups; ++i) {
        lookup.addBindValue(stored ? address((i * 7919) % Pictures) : address(Pictures + i));
        if (lookup.exec() && lookup.next()) {
            lookup.value(0).toByteArray();
            ++found;
        }
        lookup.finish();
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6 / Lookups;
    std::printf("%-36s %6d lookups %8.3f ms/lookup %s (found %d)\n", what, Lookups, ms,
        ms < 5.0 ? "below 5 ms" : "ABOVE 5 ms", found);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchStore store;
    if (!store.open())
        return 1;
    QSqlDatabase db = store.database().connection();

    QByteArray picture(PictureBytes, '\0');
    for (char &c : picture)
        c = char(QRandomGenerator::global()->bounded(256));
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into logos ( url, logo ) values ( ?, ? )"));
    for (int i = 0; i < Pictures; ++i) {
        insert.addBindValue(address(i));
        insert.addBindValue(picture);
        insert.exec();
    }
    db.commit();

    measure(db, "miss, with the store's index", false);
    measure(db, "hit, with the store's index", true);
    QSqlQuery(db).exec(QStringLiteral("drop index if exists index_logos_url"));
    measure(db, "miss, without an index", false);
    measure(db, "hit, without an index", true);
    return 0;
}
