// The picture cache's table of Database: stored pictures by address.

#include "store/Database.h"

#include <QSqlQuery>
#include <QVariant>

// Pictures are kept as bytes under their address: StoreLogo() adds a row, DeleteStoredLogos()
// removes the address's rows, and StoredLogo() returns false, leaving *data untouched, when no row
// is found or the query fails.
bool Database::StoredLogo(const QString &url, QByteArray *data)
{
    QSqlQuery lookup(connection());
    lookup.prepare(QStringLiteral("select logo from logos where url = ?"));
    lookup.addBindValue(url);
    if (!lookup.exec() || !lookup.next())
        return false;
    *data = lookup.value(0).toByteArray();
    return true;
}

void Database::StoreLogo(const QString &url, const QByteArray &data)
{
    QSqlQuery insert(connection());
    insert.prepare(QStringLiteral("insert into logos ( url, logo ) values ( ?, ? )"));
    insert.addBindValue(url);
    insert.addBindValue(data);
    insert.exec();
}

// Once the delete has succeeded, StoredLogo() returns false for this address until StoreLogo()
// adds it again.
void Database::DeleteStoredLogos(const QString &url)
{
    QSqlQuery remove(connection());
    remove.prepare(QStringLiteral("delete from logos where url = ?"));
    remove.addBindValue(url);
    remove.exec();
}
