// The cloud-recording writers of Database: the mirror of the service's planned and finished lists
// and of one recording's detail, and the reset when the account is gone.
//
// Only the cloud tables change here. A local copy of a cloud recording lives in pdb_sendungen
// with its own file rows and is linked through rel_cloud_lokale_sendung; none of these writers
// touches it, whatever the list says.

#include "store/Database.h"

#include "store/CloudRecordingRow.h"
#include "store/Log.h"
#include "store/RowWriter.h"
#include "store/WriteTransaction.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace
{

void logFailure(const QString &what, const QString &error)
{
    Log::instance()->writeToFile(QStringLiteral("store: %1 failed: %2").arg(what, error));
}

QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant storedValue(int value)
{
    return value;
}

QVariant storedValue(const QString &value)
{
    return text(value);
}

// The columns a cloud list carries for one recording: the guide's columns and the status; the
// row's own state (file, heard, protected, origin) is set on insert only.
QStringList cloudColumns()
{
    QStringList names;
    GuideColumns().forEachColumn([&names](const char *name, GuideColumns::Role, const auto &) {
        names << QLatin1String(name);
    });
    names << QStringLiteral("status");
    return names;
}

RowWriter::Values cloudValues(const CloudRecordingRow &s)
{
    RowWriter::Values out;
    s.forEachColumn([&out](const char *name, GuideColumns::Role, const auto &value) {
        out.append({QLatin1Char(':') + QLatin1String(name), storedValue(value)});
    });
    out.append({QStringLiteral(":status"), s.status});
    out.append({QStringLiteral(":id"), s.id});
    return out;
}

QString insertSql()
{
    const QStringList names = cloudColumns();
    QStringList marks;
    for (const QString &column : names)
        marks << QLatin1Char(':') + column;
    return QStringLiteral("insert into pdb_cloud_recordings (id, %1, dateiname, schon_gehoert, "
                          "geschuetzt) values (:id, %2, '', 0, 0)")
        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString updateSql()
{
    QStringList assignments;
    for (const QString &column : cloudColumns())
        assignments << column + QStringLiteral(" = :") + column;
    return QStringLiteral("update pdb_cloud_recordings set %1 where id = :id")
        .arg(assignments.join(QStringLiteral(", ")));
}

// Runs one statement with positional values; false (and a log line) on failure.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (!q.prepare(sql)) {
        logFailure(sql, q.lastError().text());
        return false;
    }
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (q.exec())
        return true;
    logFailure(sql, q.lastError().text());
    return false;
}

// The ids joined for an "in" list: integers only, never text from outside.
QString idList(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.isEmpty() ? QStringLiteral("0") : parts.join(QLatin1Char(','));
}

// One record's options, group rows and file list, on the writer's transaction.
bool storeRecordExtras(QSqlQuery &q, const CloudRecordingRow &s)
{
    bool ok = true;
    if (s.preSeconds > 0 || s.postSeconds > 0) {
        ok = run(q,
            QStringLiteral("insert into pdb_cloud_recording_settings (sendungen_id, runterfahren, "
                           "anfang_verlaengern, ende_verlaengern, aufnahme_format, "
                           "format_setting, schneiden) values (?, ?, ?, ?, ?, ?, ?) on "
                           "conflict(sendungen_id) do update set anfang_verlaengern = "
                           "excluded.anfang_verlaengern, ende_verlaengern = "
                           "excluded.ende_verlaengern"),
            {s.id, s.runterfahren, s.preSeconds / 60, s.postSeconds / 60, s.aufnahme_format,
                s.format_setting, s.schneiden});
    } else {
        ok = run(q,
            QStringLiteral("delete from pdb_cloud_recording_settings where sendungen_id = ?"),
            {s.id});
    }
    ok = ok &&
        run(q, QStringLiteral("delete from pdb_cloud_periodical_recording where sendungen_id = ?"),
            {s.id}) &&
        run(q, QStringLiteral("delete from pdb_cloud_group_recording where sendungen_id = ?"),
            {s.id});
    if (ok && s.groupId != 0) {
        // The group's row stays anchored on the recording that wrote it first.
        ok = run(q,
                 QStringLiteral("insert into pdb_cloud_periodical_recording (id, sendungen_id, "
                                "eintrag_typ, sendung_id, anzahl_teil, stichwort, genre_id) "
                                "select ?, ?, '', ?, '', '', ? where not exists (select 1 from "
                                "pdb_cloud_periodical_recording where id = ?)"),
                 {s.groupId, s.id, s.sendung_id, s.genre, s.groupId}) &&
            run(q,
                QStringLiteral("insert into pdb_cloud_group_recording (periodical_recording_id, "
                               "sendungen_id) values (?, ?)"),
                {s.groupId, s.id});
    }
    // A record without a file list keeps the one stored (the lists name no files).
    if (ok && !s.files.isEmpty()) {
        ok =
            run(q, QStringLiteral("delete from rel_cloud_sendungen_dateien where sendungen_id = ?"),
                {s.id});
        for (int i = 0; ok && i < s.files.size(); ++i)
            ok = run(q,
                QStringLiteral("insert into rel_cloud_sendungen_dateien (sendungen_id, dateiname, "
                               "index_nr) values (?, ?, ?)"),
                {s.id, text(s.files.at(i)), i});
    }
    return ok;
}

} // namespace

bool Database::UpdateCloudRecordings(
    const QList<CloudRecordingRow> &list, bool planned, bool removeMissing)
{
    QList<const CloudRecordingRow *> records;
    QList<int> ids;
    for (const CloudRecordingRow &s : list) {
        if (s.id <= 0) {
            // Stored under 0 it would overwrite the same row again and again.
            Log::instance()->writeToFile(
                QStringLiteral("store: cloud recording without id skipped: ") + s.sendung_name);
            continue;
        }
        records << &s;
        ids << s.id;
    }
    const QString states =
        idList(planned ? CloudRecordingRow::plannedStates() : CloudRecordingRow::readyStates());

    bool ok = false;
    {
        QSqlDatabase db = connection();
        WriteTransaction transaction(db);
        QSqlQuery q(db);
        ok = transaction.isActive();
        if (ok && removeMissing) {
            const QString gone = QStringLiteral("select id from pdb_cloud_recordings where id not "
                                                "in (%1) and status in (%2)")
                                     .arg(idList(ids), states);
            QList<int> removed;
            ok = run(q, gone, {});
            while (ok && q.next())
                removed << q.value(0).toInt();
            if (ok && !removed.isEmpty()) {
                const QString in = idList(removed);
                ok =
                    run(q,
                        QStringLiteral("delete from pdb_cloud_recordings where id in (%1)").arg(in),
                        {}) &&
                    run(q,
                        QStringLiteral("delete from pdb_cloud_recording_settings where "
                                       "sendungen_id in (%1)")
                            .arg(in),
                        {});
            }
        }
        q.finish();
        RowWriter rows(db, insertSql(), updateSql());
        ok = ok && rows.isPrepared();
        for (int i = 0; ok && i < records.size(); ++i) {
            const CloudRecordingRow &s = *records.at(i);
            if (!rows.write(cloudValues(s))) {
                logFailure(
                    QStringLiteral("storing cloud recording %1").arg(s.id), rows.errorText());
                ok = false;
                break;
            }
            ok = storeRecordExtras(q, s);
            q.finish();
        }
        rows.finish();
        if (ok)
            ok = transaction.commit();
    }
    if (!ok) {
        Log::instance()->writeToFile(
            QStringLiteral("store: cloud list not stored; nothing changed"));
        return false;
    }
    announceListsChangedShortly();
    return true;
}

bool Database::UpdateScheduledCloudRecordings(const QList<CloudRecordingRow> &list)
{
    return syncCloudList(list, true);
}

bool Database::UpdateReadyCloudRecordings(const QList<CloudRecordingRow> &list)
{
    return syncCloudList(list, false);
}

bool Database::syncCloudList(const QList<CloudRecordingRow> &list, bool planned)
{
    if (!UpdateCloudRecordings(list, planned, true))
        return false;
    // The cached records stay alive: views and downloads may hold them.
    ClearCloudHash();
    Q_EMIT cloudHashCleared();
    return true;
}

void Database::ResetAllCloudRecordings()
{
    cloudPromptAllowed = false;
    bool ok = false;
    {
        QSqlDatabase db = connection();
        WriteTransaction transaction(db);
        QSqlQuery q(db);
        ok = transaction.isActive();
        for (const char *table : {"pdb_cloud_group_recording", "pdb_cloud_periodical_recording",
                 "pdb_cloud_recordings", "pdb_cloud_recording_settings"}) {
            if (!ok)
                break;
            ok = run(q, QStringLiteral("delete from ") + QLatin1String(table), {});
        }
        q.finish();
        if (ok)
            ok = transaction.commit();
    }
    if (!ok)
        Log::instance()->writeToFile(QStringLiteral("store: cloud tables not emptied"));
    lastCloudReadyUpdate = QDateTime();
    lastCloudScheduledUpdate = QDateTime();
    announceListsChanged();
    cloudPromptAllowed = true;
}
