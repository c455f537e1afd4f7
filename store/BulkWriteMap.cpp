#include "store/BulkWriteMap.h"

#include <QSqlQuery>
#include <QVariant>

BulkWriteMap::BulkWriteMap(QSqlDatabase db)
    : m_db(db)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA mmap_size")) || !q.next())
        return;
    const qint64 previous = q.value(0).toLongLong();
    q.finish();
    // Without a map the writer reads through the connection's own small page cache; measured
    // on the catalogue and a week of guide, that costs no time a run could tell apart, while the
    // map's pages were a sixth of the peak.
    if (previous <= 0)
        return;
    if (q.exec(QStringLiteral("PRAGMA mmap_size = 0")))
        m_previous = previous;
}

BulkWriteMap::~BulkWriteMap()
{
    if (m_previous < 0)
        return;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("PRAGMA mmap_size = %1").arg(m_previous));
}
