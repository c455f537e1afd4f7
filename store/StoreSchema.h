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
    // station search's word indexes (searchTableNames), the triggers that note what they still
    // lack and the statements that index it, right after rdb_streams, and the log's table
    // logging_data last.
    static QStringList createStatements();

    // The creation statement of one table ("" for an unknown name).
    static QString createStatement(const QString &table);

    // The statements that take the rows noted as written into the station search's word indexes
    // and clear the notes; run inside a write transaction, after a batch.
    static QStringList notedRowsStatements();

    // The station search's word indexes, the tables SQLite keeps them in and the table of rows
    // still to be indexed; not part of tableNames() (no dump carries them: the store fills
    // them).
    static QStringList searchTableNames();

    // The table names in creation order (logging_data included).
    static QStringList tableNames();
};
