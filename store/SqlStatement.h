#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One statement prepared once on a store connection and run many times, straight on SQLite
// below Qt's driver: the bulk writers bind and step a row in a fraction of what a QSqlQuery
// costs (no variants, no named placeholders, no cached result), which is most of a catalogue's
// write. Positions count from 1, as in the SQL text ("?" marks). A null QString is bound as
// NULL, any other text as text, as Qt's driver binds them.
//
// Thread: used only on the thread that owns the connection, inside the caller's transaction.
class SqlStatement
{
public:
    SqlStatement(const QSqlDatabase &db, const QByteArray &sql);
    ~SqlStatement();

    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Whether the connection is a SQLite one and the text compiled; run() fails otherwise.
    bool isPrepared() const { return m_statement != nullptr; }

    void bind(int position, qint64 value);
    void bind(int position, const QString &text);
    void bindNull(int position);

    // Runs the statement to its end (rows it yields are skipped) and readies it for the next
    // values; false on an error, with the reason in errorText().
    bool run();
    // Steps to the next row of a select: true while there is one; false at the end or on an
    // error (errorText() tells which: empty at the end). reset() readies it for new values.
    bool next();
    void reset();
    qint64 intValue(int column) const;

    // The rows the last run() inserted, updated or deleted.
    int changes() const;
    // The row id of the connection's last insert.
    qint64 lastInsertId() const;
    QString errorText() const { return m_error; }

    // The SQLite connection below `db`, or null when it is none.
    static sqlite3 *handle(const QSqlDatabase &db);

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QList<QByteArray> m_texts;
    QString m_error;
};
