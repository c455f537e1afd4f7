/*
 * Fills a broadcaster record from its catalogue row, looked up by id over the shared database
 * connection.
 */
#include "playback/cSender.h"

#include "store/Database.h"

#include <QSqlQuery>
#include <QVariant>

void cSender::Load(int stationId)
{
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral(
        "select name, logo60, land_id, homepage, typ_id from rdb_stations where id = :id"));
    q.bindValue(QStringLiteral(":id"), stationId);
    // A failed query and a missing row both end here, before any field is written.
    if (!q.exec() || !q.next())
        return;
    id = stationId;
    name = q.value(0).toString();
    logo60 = q.value(1).toString();
    land_id = q.value(2).toInt();
    homepage = q.value(3).toString();
    typ_id = q.value(4).toInt();
}
