// Single-row lookups of Database for the extern commands: a podcast by feed address, a stream
// row by id.

#include "store/Database.h"

#include <QSqlQuery>
#include <QVariant>

bool Database::FindPodcastByUrl(const QString &url, int *podcastId)
{
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT id FROM pdb_podcasts WHERE url = ?"));
    query.addBindValue(url);
    if (!query.exec() || !query.next())
        return false;
    *podcastId = query.value(0).toInt();
    return true;
}

bool Database::GetStreamRow(int streamId, int *channelId, QString *url)
{
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT channel_id,url FROM rdb_streams WHERE id = ? "));
    query.addBindValue(streamId);
    if (!query.exec() || !query.next())
        return false;
    *channelId = query.value(0).toInt();
    *url = query.value(1).toString();
    return true;
}
