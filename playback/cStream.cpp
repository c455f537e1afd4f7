/*
 * Fills a stream record from its catalogue row, looked up by id over the shared database
 * connection.
 */
#include "playback/cStream.h"

#include "store/Database.h"

#include <QSqlQuery>
#include <QVariant>

void cStream::Load(int streamId)
{
    // Set ahead of the query, so a failed lookup still leaves the requested id.
    id = streamId;
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral(
        "select channel_id, url, format_id, quality from rdb_streams where id = :id"));
    q.bindValue(QStringLiteral(":id"), streamId);
    if (!q.exec() || !q.next())
        return;
    channel_id = q.value(0).toInt();
    url = q.value(1).toString();
    format_id = q.value(2).toInt();
    quality = q.value(3).toInt();
}
