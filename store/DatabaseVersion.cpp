// The version rows of Database: one row of version_info per module (the player, the skin, the
// service's offer of a newer player).

#include "store/Database.h"

#include "core/SkinVersion.h"
#include "store/Log.h"
#include "store/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

// Keeps one version_info row per module by deleting the module's old row and inserting the new one
// within a single write transaction. The commit is reached only when both statements succeeded; a
// null version or a transaction that did not start ends the call before the table is touched. The
// reading side looks up the fixed module 1111111 and hands back its status and download address.
bool Database::setVersionInfo(const skin_version *v, int status, const QString &downloadUrl,
    const QString &infoUrl, const QString &infoSize)
{
    if (!v)
        return false;
    QSqlDatabase db = connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    {
        // Both queries live in this inner block so that they are destroyed before the commit,
        // which then finds neither statement still open on the connection.
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("delete from version_info where modul = ?"));
        remove.addBindValue(v->modulId);
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into version_info (modul,version,status,download_url,"
                                      "info_url,info_size) values (?,?,?,?,?,?)"));
        insert.addBindValue(v->modulId);
        insert.addBindValue(v->version);
        insert.addBindValue(status);
        insert.addBindValue(downloadUrl);
        insert.addBindValue(infoUrl);
        insert.addBindValue(infoSize);
        // A failed delete keeps the insert from running. The message takes the delete's error if
        // there is one, otherwise the insert's.
        if (!remove.exec() || !insert.exec()) {
            Log::instance()->writeToFile(
                QStringLiteral("store: storing the version of module %1 failed: %2")
                    .arg(v->modulId,
                        remove.lastError().isValid() ? remove.lastError().text()
                                                     : insert.lastError().text()));
            return false;
        }
    }
    return transaction.commit();
}

// Both pointers are written without a check, so they must be valid. They are reset first: a failed
// query or a missing row gives status 0 and an empty address.
void Database::GetOfferedVersion(int *status, QString *downloadUrl)
{
    *status = 0;
    downloadUrl->clear();
    QSqlQuery query(connection());
    if (query.exec(QStringLiteral("select status,download_url,info_url,info_size from version_info "
                                  "where modul=1111111"))) {
        while (query.next()) {
            *status = query.value(0).toInt();
            *downloadUrl = query.value(1).toString();
        }
    }
}
