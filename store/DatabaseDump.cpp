// The station catalogue as table texts: the producing side writes one file per table, the
// importing side replaces whole tables from downloaded texts without ever running them.

#include "store/Database.h"

#include "core/PlayerHelpers.h"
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

// Moves whole tables between the database and text, and keeps the DB_Time setting in step with the
// newest change time in rdb_channels. An import goes through the texts twice: first to check table
// names and rows, then inside one transaction to empty each table and insert its rows. The time is
// written in that same transaction, after the rows it is computed from. The cached copy of the
// setting is dropped once the transaction has gone out of scope. Export and import both accept
// only tables that the store's schema names.
const char *const DumpTimeKey = "DB_Time";

void logLine(const QString &text)
{
    Log::instance()->writeToFile(text);
}

// A table name cannot be bound as a value and is pasted into the SQL text, so each name from a
// caller has to pass this test first.
bool isStoreTable(const QString &table)
{
    return StoreSchema::tableNames().contains(table);
}

} // namespace

bool Database::ExportTable(const QString &table, const QString &columns)
{
    if (!isStoreTable(table)) {
        // The name is unknown at this point and may have any length; the cut keeps the log line
        // short.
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
    // QSaveFile writes to a temporary file and puts it in place on commit(), so an earlier export
    // stays whole if a step fails. A short write counts as a failure and stops the chain before
    // the commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        logLine(QStringLiteral("store: cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// Imports a single table and leaves DB_Time alone. A null pointer is refused here, while an empty
// text is left to the parser to judge.
bool Database::ImportTable(const QString &table, const QByteArray *text)
{
    if (!text)
        return false;
    return ImportTables({TableDump {table, *text}}, false);
}

// Tables are replaced in list order. If one is listed twice, the later text wins, because its
// delete also clears the rows of the earlier one.
bool Database::ImportTables(const QList<TableDump> &tables, bool setDumpTime)
{
    QSqlDatabase db = connection();
    // Everything is read and checked before the first row is touched: a text that is refused
    // must not leave a half-replaced catalogue behind. The rows are kept nowhere; the texts are
    // read a second time as they are written.
    QList<int> columnCounts;
    for (const TableDump &dump : tables) {
        if (!isStoreTable(dump.table)) {
            logLine(QStringLiteral("store: dump refused: no table %1").arg(dump.table.left(60)));
            return false;
        }
        // The column count comes from the table as it exists in this database, so a text is
        // checked against the live table. The count is kept for the second pass, where
        // columnCounts and tables share their index.
        const int columns = db.record(dump.table).count();
        QString error;
        if (!TableText::parse(dump.table, columns, dump.text, nullptr, &error)) {
            logLine(QStringLiteral("store: dump refused: %1: %2").arg(dump.table, error));
            return false;
        }
        columnCounts.append(columns);
    }

    bool ok = false;
    {
        WriteTransaction transaction(db);
        if (!transaction.isActive())
            return false;
        ok = true;
        for (int t = 0; ok && t < tables.size(); ++t) {
            const TableDump &dump = tables.at(t);
            const int columns = columnCounts.at(t);
            QSqlQuery q(db);
            QStringList marks;
            for (int c = 0; c < columns; ++c)
                marks << QStringLiteral("?");
            // The insert names no columns, so the values must come in the table's own column
            // order. Three columns give "values(?,?,?)".
            if (!q.exec(QStringLiteral("delete from ") + dump.table) ||
                !q.prepare(QStringLiteral("insert into %1 values(%2)")
                               .arg(dump.table, marks.join(QLatin1Char(','))))) {
                logLine(QStringLiteral("store: dump import: cannot write %1: %2")
                            .arg(dump.table, q.lastError().text()));
                ok = false;
                break;
            }
            // The parser calls this for a row's values; false together with an error text reports
            // a failed insert. It uses q by reference and so must not outlive this turn of the
            // loop.
            auto insert = [&q, columns](const QStringList &values, QString *error) {
                // An empty value is the empty text, never NULL (a null QString binds as NULL).
                for (int c = 0; c < columns; ++c)
                    q.bindValue(c, values.at(c).isNull() ? QStringLiteral("") : values.at(c));
                if (q.exec())
                    return true;
                *error = q.lastError().text();
                return false;
            };
            QString error;
            if (!TableText::parse(dump.table, columns, dump.text, insert, &error)) {
                logLine(QStringLiteral("store: dump import: a row of %1 failed: %2")
                            .arg(dump.table, error));
                ok = false;
            }
            q.finish();
        }
        // This must follow the inserts: the query runs on the same connection and sees the new
        // rows of rdb_channels before they are committed. A failure here also keeps the imported
        // tables from being committed.
        if (ok && setDumpTime)
            ok = writeDumpTime(db);
        ok = ok && transaction.commit();
    }
    // Done after a failed import too, so no copy cached before or during the attempt is relied on
    // afterwards.
    if (setDumpTime)
        forgetCachedSetting(QLatin1String(DumpTimeKey));
    if (ok)
        logLine(QStringLiteral("store: %1 tables imported from the dump").arg(tables.size()));
    return ok;
}

// Opens no transaction of its own; both callers hold one and decide on the commit.
bool Database::writeDumpTime(QSqlDatabase db)
{
    QSqlQuery q(db);
    // The length test keeps values of other lengths out of the maximum. Compared as text, "9"
    // would beat a 14-character value that starts with 2.
    if (!q.exec(QStringLiteral(
            "SELECT MAX(changetime) from rdb_channels where length(changetime)=14"))) {
        logLine(QStringLiteral("store: cannot read the catalogue time: ") + q.lastError().text());
        return false;
    }
    // MAX gives one row even when no channel matches, and its value is then NULL. The stamp stays
    // empty in that case and is still encoded and stored.
    const QString stamp = q.next() && !q.isNull(0) ? q.value(0).toString() : QString();
    q.finish();
    QString stored;
    if (!SettingsCodec::encode(stamp, true, &stored)) {
        logLine(QStringLiteral("store: the cipher is not configured; DB_Time is not written"));
        return false;
    }
    return writeSettingRow(db, QLatin1String(DumpTimeKey), stored);
}

// Recomputes the time from the rows already in the database, without an import.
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
