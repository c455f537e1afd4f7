// The cloud-recording writers of Database: the mirror of the service's planned and finished lists
// and of one recording's detail, and the reset when the account is gone.
//
// Only the cloud tables change here. A local copy of a cloud recording lives in pdb_sendungen
// with its own file rows and is linked through rel_cloud_lokale_sendung; none of these writers
// touches it, whatever the list says.

#include "store/Database.h"

#include "recording/cSendung.h"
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

// The columns a cloud list carries for one recording; the row's own state (file, heard,
// protected, origin) is set on insert only.
const char *const kCloudColumns[] = {"channel_id", "sendung_id", "orig", "vorschau_id", "genre",
    "datum", "dauer", "sendung_name", "sendung_beschreibung", "vorschau_headline",
    "vorschau_beschreibung", "vorschau_anzahlteile", "vorschau_aktuellerteil",
    "vorschau_darstellungsart", "vorschau_istipp", "inhalt_headline", "inhalt_beschreibung",
    "inhalt_interpret", "inhalt_jahr", "inhalt_mitwirkende", "inhalt_wo", "inhalt_interpretinfos",
    "bildquelle", "bildfotograf", "wiederholungs_art", "wiederholungs_art_details", "homepage",
    "bild", "wiederholung_tage", "status"};

RowWriter::Values cloudValues(const cSendung &s)
{
    const QVariantList values = {s.channel_id, s.sendung_id, text(s.orig), s.vorschau_id, s.genre,
        text(s.datum), s.dauer, text(s.sendung_name), text(s.sendung_beschreibung),
        text(s.vorschau_headline), text(s.vorschau_beschreibung), s.vorschau_anzahlteile,
        s.vorschau_aktuellerteil, s.vorschau_darstellungsart, s.vorschau_istipp,
        text(s.inhalt_headline), text(s.inhalt_beschreibung), text(s.inhalt_interpret),
        text(s.inhalt_jahr), text(s.inhalt_mitwirkende), text(s.inhalt_wo),
        text(s.inhalt_interpretinfos), text(s.bildquelle), text(s.bildfotograf),
        s.wiederholungs_art, s.wiederholungs_art_details, text(s.homepage), text(s.GetBildOrig()),
        text(cSendung::wiederholungstageText(s.GetWiederholungstage())), s.status};
    RowWriter::Values out;
    int i = 0;
    for (const char *column : kCloudColumns)
        out.append({QLatin1Char(':') + QLatin1String(column), values.at(i++)});
    out.append({QStringLiteral(":id"), s.id});
    return out;
}

QString insertSql()
{
    QStringList names;
    QStringList marks;
    for (const char *column : kCloudColumns) {
        names << QLatin1String(column);
        marks << QLatin1Char(':') + QLatin1String(column);
    }
    return QStringLiteral("insert into pdb_cloud_recordings (id, %1, dateiname, schon_gehoert, "
                          "geschuetzt) values (:id, %2, '', 0, 0)")
        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString updateSql()
{
    QStringList assignments;
    for (const char *column : kCloudColumns)
        assignments << QLatin1String(column) + QStringLiteral(" = :") + QLatin1String(column);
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
bool storeRecordExtras(QSqlQuery &q, const cSendung &s)
{
    bool ok = true;
    if (s.m_cloudPreSeconds > 0 || s.m_cloudPostSeconds > 0) {
        const cRecordingSettings &o = s.m_settings;
        ok = run(q,
            QStringLiteral("insert into pdb_cloud_recording_settings (sendungen_id, runterfahren, "
                           "anfang_verlaengern, ende_verlaengern, aufnahme_format, "
                           "format_setting, schneiden) values (?, ?, ?, ?, ?, ?, ?) on "
                           "conflict(sendungen_id) do update set anfang_verlaengern = "
                           "excluded.anfang_verlaengern, ende_verlaengern = "
                           "excluded.ende_verlaengern"),
            {s.id, o.runterfahren, s.m_cloudPreSeconds / 60, s.m_cloudPostSeconds / 60,
                o.aufnahme_format, o.format_setting, o.schneiden});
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
    if (ok && s.m_groupId != 0) {
        // The group's row stays anchored on the recording that wrote it first.
        ok = run(q,
                 QStringLiteral("insert into pdb_cloud_periodical_recording (id, sendungen_id, "
                                "eintrag_typ, sendung_id, anzahl_teil, stichwort, genre_id) "
                                "select ?, ?, '', ?, '', '', ? where not exists (select 1 from "
                                "pdb_cloud_periodical_recording where id = ?)"),
                 {s.m_groupId, s.id, s.sendung_id, s.genre, s.m_groupId}) &&
            run(q,
                QStringLiteral("insert into pdb_cloud_group_recording (periodical_recording_id, "
                               "sendungen_id) values (?, ?)"),
                {s.m_groupId, s.id});
    }
    // A record without a file list keeps the one stored (the lists name no files).
    if (ok && !s.m_playlist.isEmpty()) {
        ok =
            run(q, QStringLiteral("delete from rel_cloud_sendungen_dateien where sendungen_id = ?"),
                {s.id});
        for (int i = 0; ok && i < s.m_playlist.size(); ++i)
            ok = run(q,
                QStringLiteral("insert into rel_cloud_sendungen_dateien (sendungen_id, dateiname, "
                               "index_nr) values (?, ?, ?)"),
                {s.id, text(s.m_playlist.at(i)), i});
    }
    return ok;
}

} // namespace

bool Database::UpdateCloudRecordings(
    const QList<cSendung *> &list, bool planned, bool removeMissing)
{
    QList<const cSendung *> records;
    QList<int> ids;
    for (const cSendung *s : list) {
        if (!s)
            continue;
        if (s->id <= 0) {
            // Stored under 0 it would overwrite the same row again and again.
            Log::instance()->writeToFile(
                QStringLiteral("store: cloud recording without id skipped: ") + s->sendung_name);
            continue;
        }
        records << s;
        ids << s->id;
    }
    const QString states =
        planned ? cSendung::listOfCloudPlannedStates() : cSendung::listOfCloudReadyStates();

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
            const cSendung &s = *records.at(i);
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

bool Database::UpdateScheduledCloudRecordings(const QList<cSendung *> &list)
{
    return syncCloudList(list, true);
}

bool Database::UpdateReadyCloudRecordings(const QList<cSendung *> &list)
{
    return syncCloudList(list, false);
}

bool Database::syncCloudList(const QList<cSendung *> &list, bool planned)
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
