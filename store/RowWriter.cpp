#include "store/RowWriter.h"

#include <QSqlError>

RowWriter::RowWriter(const QSqlDatabase &db, const QString &insertSql, const QString &updateSql)
    : m_insert(db)
    , m_update(db)
{
    const bool insertOk = m_insert.prepare(insertSql);
    const bool updateOk = m_update.prepare(updateSql);
    m_prepared = insertOk && updateOk;
    if (!insertOk)
        m_error = m_insert.lastError().text();
    else if (!updateOk)
        m_error = m_update.lastError().text();
}

bool RowWriter::write(const Values &values)
{
    if (!m_prepared)
        return false;
    for (const auto &v : values)
        m_insert.bindValue(v.first, v.second);
    if (m_insert.exec())
        return true;
    const QString insertError = m_insert.lastError().text();

    for (const auto &v : values)
        m_update.bindValue(v.first, v.second);
    if (!m_update.exec()) {
        m_error = m_update.lastError().text();
        return false;
    }
    // An update that found no row means the insert failed for a reason of its own, not because
    // the row was there: the record is not stored.
    if (m_update.numRowsAffected() < 1) {
        m_error = insertError;
        return false;
    }
    return true;
}

void RowWriter::finish()
{
    m_insert.finish();
    m_update.finish();
}
