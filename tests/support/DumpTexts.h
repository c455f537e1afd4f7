#pragma once

// Header-only, since it uses the table text of the main library, which the support library does
// not link.

#include "store/TableText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::test
{

// The five catalogue tables of the dump in their import order, with the rest of their creation
// line as the producer writes it.
struct DumpTable {
    const char *table;
    const char *columns;
    int columnCount;
};
inline const QList<DumpTable> &dumpTables()
{
    static const QList<DumpTable> tables = {
        {"rdb_stations",
            "(id int(4) primary key,name varchar(50),homepage varchar(150),typ_id int(4),land_id "
            "int(4),region_id int(4),logo60 varchar(255),logo190 varchar(255));",
            8},
        {"rdb_channels",
            "(id int(4) primary key,station_id int(4),name varchar(150),description "
            "varchar(255),description_en varchar(255),vl_meta_url varchar(255),creationtime "
            "varchar(14),changetime varchar(14) NOT NULL,on_air_anytime int,ratingsum "
            "int,ratingcount int);",
            11},
        {"rdb_streams",
            "(id int(4) primary key,channel_id int(4),url varchar(255),format_id int(4),quality "
            "int,durationconnect int,creationtime timestamp,changetime timestamp);",
            8},
        {"relation_channel_genre", "(channel_id int(4),genre_id int(4));", 2},
        {"relation_channel_sprachen", "(channel_id int(4),sprachen_id int(4));", 2},
    };
    return tables;
}

// One insertion line of a table text.
inline QString insertLine(const QString &table, const QStringList &values)
{
    QStringList quoted;
    for (const QString &v : values)
        quoted << TableText::quoted(v);
    return QStringLiteral("INSERT INTO \"%1\" VALUES(").arg(table) + quoted.join(QLatin1Char(',')) +
        QStringLiteral(");");
}

// A table text as the producer writes it, with `extra` lines put in before the commit line.
inline QByteArray tableText(const QString &table, const QString &columns,
    const QList<QStringList> &rows, const QStringList &extra = QStringList())
{
    QStringList lines {QStringLiteral("PRAGMA foreign_keys=OFF;"),
        QStringLiteral("BEGIN TRANSACTION;"),
        QStringLiteral("CREATE TABLE ") + table + QLatin1Char(' ') + columns};
    for (const QStringList &row : rows)
        lines << insertLine(table, row);
    lines << extra << QStringLiteral("COMMIT;");
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Rows for one dump table: `count` rows whose first value counts from `firstId`, the others
// made from the row number, the channels' change time from `changetime`. Padded rows carry a long
// value so that a few thousand rows make a text of the size the importer asks for.
inline QList<QStringList> dumpRows(int tableIndex, int count, int firstId = 1,
    const QString &changetime = QString(), int padding = 0)
{
    const DumpTable &t = dumpTables().at(tableIndex);
    QList<QStringList> rows;
    const QString pad(padding, QLatin1Char('x'));
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        QStringList row;
        row << QString::number(id);
        for (int c = 1; c < t.columnCount; ++c)
            row << QStringLiteral("%1").arg(id * 10 + c);
        if (tableIndex == 0 || tableIndex == 1 || tableIndex == 2)
            row[2] = QStringLiteral("name %1 ").arg(id) + pad;
        if (tableIndex == 1)
            row[7] = changetime.isEmpty() ? QStringLiteral("20140101000000") : changetime;
        if (tableIndex >= 3)
            row[1] = QString::number(id % 7) + pad;
        rows << row;
    }
    return rows;
}

} // namespace velmora::test
