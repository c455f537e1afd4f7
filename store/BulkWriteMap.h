#pragma once

#include <QSqlDatabase>

// Turns the connection's memory map of the store file off for the length of one bulk write and
// puts the connection's own size back afterwards. The map lets readers take catalogue pages
// straight from the system's file cache, but every page a writer touches through it stays
// counted in the process's memory; a catalogue or a week of guide written at once would add
// tens of megabytes that nobody reads again.
//
// Thread: used on the thread that owns the connection, around (never inside) the writer's
// transaction.
class BulkWriteMap
{
public:
    explicit BulkWriteMap(QSqlDatabase db);
    ~BulkWriteMap();

    BulkWriteMap(const BulkWriteMap &) = delete;
    BulkWriteMap &operator=(const BulkWriteMap &) = delete;

private:
    QSqlDatabase m_db;
    qint64 m_previous = -1;
};
