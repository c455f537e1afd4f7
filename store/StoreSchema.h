#pragma once

#include <QString>
#include <QStringList>

// The layout of the store file at schema version "8": the statements that create its tables and
// its indexes, in the order the store runs them (the store runs them at every start, so a file of
// an earlier build gains an index added later). Shared by the store, its migration and the
// tools and tests that build store files of their own.
//
// Thread: stateless; any thread.
class StoreSchema
{
public:
    // The version this layout is.
    static QString version() { return QStringLiteral("8"); }

    // Every creation statement in order: the 51 tables, each followed by its indexes, the
    // station search's word index (searchTableNames) with the triggers that keep it in step
    // right after rdb_streams, and the log's table logging_data last.
    static QStringList createStatements();

    // The creation statement of one table ("" for an unknown name).
    static QString createStatement(const QString &table);

    // The station search's word index and the tables SQLite keeps it in; not part of
    // tableNames() (no dump carries them: triggers fill them).
    static QStringList searchTableNames();

    // The table names in creation order (logging_data included).
    static QStringList tableNames();
};
