#include "store/BatchUpkeep.h"

#include "store/Log.h"
#include "store/StoreSchema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

bool run(QSqlQuery &q, const QString &statement)
{
    if (q.exec(statement))
        return true;
    Log::instance()->writeToFile(QStringLiteral("store: batch upkeep failed: %1: %2")
                                     .arg(statement.left(120), q.lastError().text()));
    return false;
}

} // namespace

BatchUpkeep::BatchUpkeep(QSqlDatabase db, const QStringList &tables)
    : m_db(db)
    , m_tables(tables)
{
}

bool BatchUpkeep::begin()
{
    QSqlQuery q(m_db);
    for (const QString &table : std::as_const(m_tables)) {
        if (!run(q, QStringLiteral("select exists (select 1 from ") + table + QLatin1Char(')')) ||
            !q.next())
            return false;
        if (!q.value(0).toBool())
            m_empty.insert(table);
        q.finish();
    }
    // "create trigger if not exists NAME ... on TABLE ..." and "create index if not exists NAME
    // on TABLE (...)": the name and the table each statement is about.
    static const QRegularExpression creation(
        QStringLiteral("^create (trigger|index) if not exists (\\w+) .*?\\bon (\\w+)\\b"));
    for (const QString &statement : StoreSchema::createStatements()) {
        const QRegularExpressionMatch m = creation.match(statement);
        if (!m.hasMatch() || !m_tables.contains(m.captured(3)))
            continue;
        const bool trigger = m.captured(1) == QLatin1String("trigger");
        if (!trigger && !m_empty.contains(m.captured(3)))
            continue;
        const QString drop =
            QStringLiteral("drop %1 if exists %2").arg(m.captured(1), m.captured(2));
        if (!trigger) {
            // An index cannot be dropped while another statement of the connection still reads
            // (SQLite answers "locked"): it then stays and is kept row by row, as always.
            if (q.exec(drop))
                m_restore << statement;
            continue;
        }
        if (!run(q, drop))
            return false;
        m_restore << statement;
    }
    return true;
}

bool BatchUpkeep::finish()
{
    QSqlQuery q(m_db);
    for (const QString &statement : std::as_const(m_restore)) {
        if (!run(q, statement))
            return false;
    }
    m_restore.clear();
    return true;
}
