#pragma once

#include "store/Database.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The station-database dump archive: a zip archive of five members, one table text per catalogue
// table ("rdb_stations.sql", "rdb_channels.sql", "rdb_streams.sql", "relation_channel_genre.sql",
// "relation_channel_sprachen.sql"). It is read from memory and never extracted to disk.
//
// Thread: stateless; any thread.
class DumpArchive
{
public:
    // A member shorter than this is no real catalogue table.
    static constexpr qint64 MinMemberBytes = 500000;
    // A member is read no further than this many inflated bytes: a few compressed kilobytes can
    // inflate to gigabytes, and the declared size in the archive is the sender's word only.
    static constexpr qint64 MaxMemberBytes = 64 * 1024 * 1024;

    // One catalogue table of the dump: its name and the rest of its creation line.
    struct Table {
        QString table;
        QString columns;
        QString member() const { return table + QStringLiteral(".sql"); }
    };
    // The five tables in the order they are written and imported.
    static const QList<Table> &tables();

    // Reads the archive; true with the five table texts in import order. False, with `error`
    // set, unless the archive holds exactly the five members by their exact names, each read
    // whole and intact, between MinMemberBytes and MaxMemberBytes long.
    static bool read(const QByteArray &archive, QList<Database::TableDump> *out, QString *error);

    // Builds an archive of the given members (name, content), in order, each deflated at the
    // default level without password, dated now.
    static bool create(
        const QList<QPair<QString, QByteArray>> &members, QByteArray *archive, QString *error);
};
