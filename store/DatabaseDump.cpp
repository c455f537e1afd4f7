// The station catalogue as table texts: the producing side writes one file per table, the
// importing side replaces whole tables from downloaded texts without ever running them.

#include "store/Database.h"

#include "shell/PlayerHelpers.h"
#include "store/Log.h"
#include "store/SettingsCodec.h"
#include "store/StoreSchema.h"
#include "store/TableText.h"
#include "store/WriteTransaction.h"

#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

const char *const DumpTimeKey = "DB_Time";

void logLine(const QString &text)
{
    Log::instance()->writeToFile(text);
}

bool isStoreTable(const QString &table)
{
    return StoreSchema::tableNames().contains(table);
}

// A table text read and checked, waiting to be written.
struct ParsedTable {
    QString table;
    int columnCount = 0;
    QList<QStringList> rows;
};

} // namespace

bool Database::ExportTable(const QString &table, const QString &columns)
{
    if (!isStoreTable(table)) {
        logLine(QStringLiteral("store: no table %1 to export").arg(table.left(60)));
        return false;
    }
    QByteArray text;
    QString error;
    if (!TableText::render(connection(), table, columns, &text, &error)) {
        logLine(QStringLiteral("store: cannot export %1: %2").arg(table, error));
        return false;
    }
    const QString path =
        PlayerHelpers::getPath(PlayerHelpers::UserDataPath) + table + QStringLiteral(".sql");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        logLine(QStringLiteral("store: cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool Database::ImportTable(const QString &table, const QByteArray *text)
{
    if (!text)
        return false;
    return ImportTables({TableDump {table, *text}}, false);
}

bool Database::ImportTables(const QList<TableDump> &tables, bool setDumpTime)
{
    QSqlDatabase db = connection();
    // Everything is read and checked before the first row is touched: a text that is refused
    // must not leave a half-replaced catalogue behind.
    QList<ParsedTable> parsed;
    for (const TableDump &dump : tables) {
        if (!isStoreTable(dump.table)) {
            logLine(QStringLiteral("store: dump refused: no table %1").arg(dump.table.left(60)));
            return false;
        }
        ParsedTable p;
        p.table = dump.table;
        p.columnCount = db.record(dump.table).count();
        QString error;
        if (!TableText::parse(p.table, p.columnCount, dump.text, &p.rows, &error)) {
            logLine(QStringLiteral("store: dump refused: %1: %2").arg(dump.table, error));
            return false;
        }
        parsed.append(p);
    }

    bool ok = false;
    {
        WriteTransaction transaction(db);
        if (!transaction.isActive())
            return false;
        ok = true;
        for (const ParsedTable &p : qAsConst(parsed)) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("delete from ") + p.table)) {
                logLine(QStringLiteral("store: dump import: cannot empty %1: %2")
                            .arg(p.table, q.lastError().text()));
                ok = false;
                break;
            }
            QStringList marks;
            for (int c = 0; c < p.columnCount; ++c)
                marks << QStringLiteral("?");
            if (!q.prepare(QStringLiteral("insert into %1 values(%2)")
                               .arg(p.table, marks.join(QLatin1Char(','))))) {
                logLine(QStringLiteral("store: dump import: cannot prepare %1: %2")
                            .arg(p.table, q.lastError().text()));
                ok = false;
                break;
            }
            for (const QStringList &row : p.rows) {
                // An empty value is the empty text, never NULL (a null QString binds as NULL).
                for (int c = 0; c < p.columnCount; ++c)
                    q.bindValue(c, row.at(c).isNull() ? QStringLiteral("") : row.at(c));
                if (!q.exec()) {
                    logLine(QStringLiteral("store: dump import: a row of %1 failed: %2")
                                .arg(p.table, q.lastError().text()));
                    ok = false;
                    break;
                }
            }
            q.finish();
            if (!ok)
                break;
        }
        if (ok && setDumpTime)
            ok = writeDumpTime(db);
        ok = ok && transaction.commit();
    }
    if (setDumpTime)
        forgetCachedSetting(QLatin1String(DumpTimeKey));
    if (ok)
        logLine(QStringLiteral("store: %1 tables imported from the dump").arg(parsed.size()));
    return ok;
}

bool Database::writeDumpTime(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT MAX(changetime) from rdb_channels where length(changetime)=14"))) {
        logLine(QStringLiteral("store: cannot read the catalogue time: ") + q.lastError().text());
        return false;
    }
    const QString stamp = q.next() && !q.isNull(0) ? q.value(0).toString() : QString();
    q.finish();
    QString stored;
    if (!SettingsCodec::encode(stamp, true, &stored)) {
        logLine(QStringLiteral("store: the cipher is not configured; DB_Time is not written"));
        return false;
    }
    return writeSettingRow(db, QLatin1String(DumpTimeKey), stored);
}

bool Database::UpdateDBDump()
{
    QSqlDatabase db = connection();
    bool ok = false;
    {
        WriteTransaction transaction(db);
        if (transaction.isActive())
            ok = writeDumpTime(db) && transaction.commit();
    }
    forgetCachedSetting(QLatin1String(DumpTimeKey));
    return ok;
}
