#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Lifts the store's row-by-row upkeep of some tables for the length of one batch, inside the
// writer's transaction, and puts it back once at the end: the triggers on the tables are
// dropped (every row written under a trigger also writes a statement journal), so the writer
// notes itself what it wrote; the secondary indexes of a table that was empty are dropped too
// and built once from the finished table, which sorts once instead of inserting row by row.
// finish() creates them again exactly as StoreSchema has them; a writer that fails rolls back,
// and with it the drops.
//
// Thread: used on the thread that owns the connection, inside the caller's write transaction,
// before the batch's own statements are prepared.
class BatchUpkeep
{
public:
    BatchUpkeep(QSqlDatabase db, const QStringList &tables);

    // Drops the triggers and the indexes; false (with the reason logged) when a statement failed.
    bool begin();
    // Whether `table` held no row when begin() ran.
    bool wasEmpty(const QString &table) const { return m_empty.contains(table); }
    // Creates what begin() dropped; false when a statement failed.
    bool finish();

private:
    QSqlDatabase m_db;
    QStringList m_tables;
    QSet<QString> m_empty;
    QStringList m_restore;
};
