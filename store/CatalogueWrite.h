#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class BulkWriteMap;
class Database;
class WriteTransaction;
struct BroadcasterRow;
struct ChannelRow;
struct StreamRow;

// One station catalogue answer written as a whole: the broadcaster, channel and stream writers
// of Database, in this order, inside one write transaction on the calling thread's connection.
// Nothing of the answer is visible to other connections before commit(); a writer that fails,
// and a write that is given up (the object goes out of scope uncommitted, e.g. because the answer
// turned out cut), leaves the store exactly as it was before, the earlier writers' rows included.
// Each writer keeps its own behaviour: its upkeep, its deleted ids and its progress signal.
//
// Thread: made, used and destroyed on one thread; events are not pumped while it is open.
class CatalogueWrite
{
public:
    explicit CatalogueWrite(Database *store);
    ~CatalogueWrite();

    CatalogueWrite(const CatalogueWrite &) = delete;
    CatalogueWrite &operator=(const CatalogueWrite &) = delete;

    // Whether the transaction began; every writer fails otherwise.
    bool isActive() const;

    // Each false when a statement failed; the transaction is then rolled back and every later
    // call fails too.
    bool stations(const QList<BroadcasterRow> &list, const QString &deletedIds);
    bool channels(const QList<ChannelRow> &list, const QString &deletedIds);
    bool streams(const QList<StreamRow> &list, const QString &deletedIds);

    // Makes what the writers stored visible; false (and rolled back) when the commit failed or an
    // earlier writer had failed.
    bool commit();
    void rollback();

private:
    Database *m_store;
    QSqlDatabase m_db;
    std::unique_ptr<BulkWriteMap> m_map;
    std::unique_ptr<WriteTransaction> m_transaction;
    bool m_failed = false;
};
