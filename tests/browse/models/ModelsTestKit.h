#pragma once

// Header-only: reaches the main library, which the support library does not link.

#include "StoreInstance.h"

#include "browse/models/BrowseScreenHooks.h"
#include "browse/models/ListModel.h"
#include "playback/cChannel.h"
#include "store/CatalogueRows.h"
#include "store/Database.h"
#include "store/cDefine.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace velmora::test
{

template<typename T> struct OwnedList : QList<T *> {
    ~OwnedList() { qDeleteAll(*this); }
};

inline cDefine *defineEntry(int id, const QString &name, int sequence, const QString &rel = {})
{
    auto *d = new cDefine;
    d->id = quint32(id);
    d->name = name;
    d->name_eng = name;
    d->sequence = quint32(sequence);
    d->rel = rel;
    return d;
}

// A small catalogue written through the store's own writers, and a last-heard list:
//   genres: 1 Pop (main genre of 3 Schlager), 2 Rock, 3 Schlager, 4 Jazz (heard by nobody)
//   types 7 Privatsender, 8 Oeffentlich; country 5 Deutschland, 6 Oesterreich;
//   languages 9 Deutsch, 10 Englisch
//   channel 101 "Live" of "Eins Radio"   Pop       Deutsch   Oeffentlich   Deutschland
//   channel 102 "Rockland" of "Rock Radio" Rock    Englisch  Privatsender  Oesterreich
//   channel 103 "Schlagerwelle" of "ÜBERALL Funk" Schlager Deutsch Privatsender Deutschland
//   channel 104 "Grün FM" of "Natur"      Rock      Deutsch   Privatsender  Deutschland
//   channel 105 "Jazzkeller" of "Keller"  Jazz      -         never heard
// heard in the order 101, 102, 103, 104 (so listed 104, 103, 102, 101).
inline void fillLastHeardCatalogue(Database *db)
{
    OwnedList<cDefine> genres;
    genres << defineEntry(1, QStringLiteral("Pop"), 1, QStringLiteral("3"))
           << defineEntry(2, QStringLiteral("Rock"), 2)
           << defineEntry(3, QStringLiteral("Schlager"), 3)
           << defineEntry(4, QStringLiteral("Jazz"), 4);
    QVERIFY(db->UpdateGenreList(&genres));
    OwnedList<cDefine> types;
    types << defineEntry(7, QStringLiteral("Privatsender"), 1)
          << defineEntry(8, QStringLiteral("Oeffentlich"), 2);
    QVERIFY(db->UpdateTypenList(&types));
    OwnedList<cDefine> countries;
    countries << defineEntry(5, QStringLiteral("Deutschland"), 1)
              << defineEntry(6, QStringLiteral("Oesterreich"), 2);
    QVERIFY(db->UpdateLaenderList(&countries));
    OwnedList<cDefine> languages;
    languages << defineEntry(9, QStringLiteral("Deutsch"), 1)
              << defineEntry(10, QStringLiteral("Englisch"), 2);
    QVERIFY(db->UpdateSprachenList(&languages));

    struct Row {
        int id;
        const char *station;
        int type;
        int country;
        const char *channel;
        const char *genres;
        const char *languages;
    };
    const Row rows[] = {
        {101, "Eins Radio", 8, 5, "Live", "1", "9"},
        {102, "Rock Radio", 7, 6, "Rockland", "2", "10"},
        {103, "\u00dcBERALL Funk", 7, 5, "Schlagerwelle", "3", "9"},
        {104, "Natur", 7, 5, "Gr\u00fcn FM", "2", "9"},
        {105, "Keller", 7, 5, "Jazzkeller", "4", ""},
    };
    QList<BroadcasterRow> stations;
    QList<ChannelRow> channels;
    for (const Row &r : rows) {
        BroadcasterRow s;
        s.id = r.id * 10;
        s.name = QString::fromUtf8(r.station);
        s.typ_id = r.type;
        s.land_id = r.country;
        stations << s;
        ChannelRow c;
        c.id = r.id;
        c.station_id = s.id;
        c.name = QString::fromUtf8(r.channel);
        c.description = QStringLiteral("d");
        c.creationtime = QStringLiteral("20240101000000");
        c.changetime = QStringLiteral("20240101000000");
        c.genres = catalogueIdList(QString::fromLatin1(r.genres));
        c.sprachen = catalogueIdList(QString::fromLatin1(r.languages));
        channels << c;
    }
    QVERIFY(db->UpdateSenderList(stations, QString()));
    QVERIFY(db->UpdateChannelList(channels, QString()));
    QSqlQuery q(db->connection());
    QVERIFY(q.prepare(QStringLiteral("insert into rdb_recent_sender (id) values (?)")));
    for (int id : {101, 102, 103, 104}) {
        q.addBindValue(id);
        QVERIFY(q.exec());
    }
}

// The item ids of a result list, in row order.
inline QList<int> listIds(const ListModel &list)
{
    QList<int> out;
    for (int row = 0; row < list.rowCount(); ++row)
        out << list.data(list.index(row, 0)).toInt();
    return out;
}

// A digest of every table's rows and of the schema, to show that nothing was changed.
inline QByteArray storeDigest(const QSqlDatabase &db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QSqlQuery tables(db);
    tables.exec(
        QStringLiteral("select name, coalesce(sql, '') from sqlite_master order by type, name"));
    QStringList names;
    while (tables.next()) {
        hash.addData(tables.value(0).toString().toUtf8());
        hash.addData(tables.value(1).toString().toUtf8());
        if (tables.value(1).toString().startsWith(
                QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
            names << tables.value(0).toString();
    }
    for (const QString &name : names) {
        QSqlQuery rows(db);
        rows.exec(QStringLiteral("select * from \"%1\" order by rowid").arg(name));
        hash.addData(name.toUtf8());
        while (rows.next()) {
            for (int i = 0; i < rows.record().count(); ++i) {
                hash.addData(rows.value(i).toString().toUtf8());
                hash.addData("|");
            }
            hash.addData("\n");
        }
    }
    return hash.result();
}

// Records what the list models ask of the browse screen, and answers as told.
class RecordingHooks : public BrowseScreenHooks
{
public:
    RecordingHooks() { BrowseScreenHooks::install(this); }
    ~RecordingHooks() override { BrowseScreenHooks::install(nullptr); }

    void showFirstHelp(FilterManager::Group group) override
    {
        calls << QStringLiteral("firstHelp %1").arg(int(group));
    }
    void showLeereListPopup(FilterManager::Group group) override
    {
        calls << QStringLiteral("emptyList %1").arg(int(group));
    }
    void hideLeereListPopup() override { calls << QStringLiteral("hideEmptyList"); }
    QString navigationItemText() override { return itemText; }
    QString navigationParentText() override { return parentText; }
    bool hasProgrammDefined() override { return programmDefined; }
    bool hasRecordings() override { return recordings; }

    QStringList calls;
    QString itemText;
    QString parentText;
    bool programmDefined = false;
    bool recordings = false;
};

} // namespace velmora::test
