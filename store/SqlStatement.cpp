/*
 * Runs one prepared SQLite statement on the connection Qt opened. Callers bind positions, then
 * call run(), or next() with intValue() for each row. A reset keeps the bindings, so a position
 * that is not bound again carries its old value into the next run. After a failed prepare the
 * statement is null, and run() and next() return false.
 */
#include "store/SqlStatement.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3 *SqlStatement::handle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The cast below is unchecked, so the type name has to prove that the variant holds this
    // pointer.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

SqlStatement::SqlStatement(const QSqlDatabase &db, const QByteArray &sql)
    : m_db(handle(db))
{
    if (!m_db) {
        m_error = QStringLiteral("no SQLite connection");
        return;
    }
    if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
            &m_statement, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_statement);
}

void SqlStatement::bind(int position, qint64 value)
{
    sqlite3_bind_int64(m_statement, position, value);
}

void SqlStatement::bind(int position, const QString &text)
{
    if (text.isNull()) {
        sqlite3_bind_null(m_statement, position);
        return;
    }
    // Bound as UTF-8, the store's own encoding, from a copy this statement keeps until the
    // position is bound again: SQLite neither copies nor converts it.
    if (position < 1 || position > sqlite3_bind_parameter_count(m_statement))
        return;
    // Growing the list moves the QByteArray objects but not their characters, so pointers bound
    // earlier stay valid.
    if (m_texts.size() < position)
        m_texts.resize(position);
    QByteArray &kept = m_texts[position - 1];
    kept = text.toUtf8();
    sqlite3_bind_text(m_statement, position, kept.constData(), int(kept.size()), SQLITE_STATIC);
}

void SqlStatement::bindNull(int position)
{
    sqlite3_bind_null(m_statement, position);
}

bool SqlStatement::run()
{
    if (!m_statement)
        return false;
    m_error.clear();
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(m_statement);
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    // Also after an error: SQLite refuses new bindings on a stepped statement until it is reset.
    sqlite3_reset(m_statement);
    return ok;
}

bool SqlStatement::next()
{
    if (!m_statement)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    m_error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    // The statement is back at its start, so another next() would run the select again.
    sqlite3_reset(m_statement);
    return false;
}

void SqlStatement::reset()
{
    sqlite3_reset(m_statement);
}

qint64 SqlStatement::intValue(int column) const
{
    // Columns count from 0, unlike bind positions; NULL reads as 0.
    return sqlite3_column_int64(m_statement, column);
}

int SqlStatement::changes() const
{
    // SQLite keeps this count per connection, so another statement's write in between replaces it.
    return m_db ? sqlite3_changes(m_db) : 0;
}

qint64 SqlStatement::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}
