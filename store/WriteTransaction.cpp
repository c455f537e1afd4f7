/*
 * Guards one SQLite transaction with a single flag, set by a successful begin and cleared by
 * commit or rollback, so a later rollback or the destructor does nothing.
 */
#include "store/WriteTransaction.h"

#include "core/LogCategories.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

WriteTransaction::WriteTransaction(QSqlDatabase db)
    : m_db(db)
{
    if (!m_db.isOpen())
        return;
    QSqlQuery q(m_db);
    m_active = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!m_active)
        qCWarning(lcStore) << "store: cannot begin a write transaction:" << q.lastError().text();
}

WriteTransaction::~WriteTransaction()
{
    if (m_active)
        rollback();
}

bool WriteTransaction::commit()
{
    if (!m_active)
        return false;
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("COMMIT"))) {
        m_active = false;
        return true;
    }
    qCWarning(lcStore) << "store: commit failed:" << q.lastError().text();
    // A COMMIT refused as busy leaves the transaction open; m_active is still true here, so this
    // call does send the ROLLBACK.
    rollback();
    return false;
}

void WriteTransaction::rollback()
{
    if (!m_active)
        return;
    // Cleared before the statement runs, so the destructor does not retry a failed ROLLBACK.
    m_active = false;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("ROLLBACK")))
        qCWarning(lcStore) << "store: rollback failed:" << q.lastError().text();
}
