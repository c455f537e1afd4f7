#pragma once

#include <QSqlDatabase>

// A write transaction taken with BEGIN IMMEDIATE: the write lock is held from the start, so a
// read-then-write (update, else insert) cannot lose a race against another connection, and SQLite's
// busy time-out applies to the BEGIN instead of failing the first write of a started snapshot.
// Rolled back when it goes out of scope uncommitted. Never pump events while one is open.
//
// Thread: used only on the thread that owns the connection.
class WriteTransaction
{
public:
    explicit WriteTransaction(QSqlDatabase db);
    ~WriteTransaction();

    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    // Whether BEGIN IMMEDIATE succeeded; nothing should be written otherwise.
    bool isActive() const { return m_active; }
    // Commits; false (and rolled back) when the commit failed or the transaction never began.
    bool commit();
    void rollback();

private:
    QSqlDatabase m_db;
    bool m_active = false;
};
