// Planning a repeat rule of cSendung: storing the rule anchored on a broadcast and planning its
// next copies.

#include "recording/cSendung.h"

#include "core/PlayerHelpers.h"
#include "recording/cRecordingSettings.h"
#include "recording/fs_maintenance.h"
#include "service/ServiceClock.h"
#include "store/Database.h"
#include "store/Log.h"
#include "store/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace
{

// Reads lastError() from q, so it has to be called before q is prepared or executed again.
void logFailure(const QString &what, const QSqlQuery &q)
{
    Log::instance()->writeToFile(
        QStringLiteral("store: %1 failed: %2").arg(what, q.lastError().text()));
}

// Copies the anchor's station, name, times and repeat into the rule row.
void copyRepeatColumns(QSqlDatabase db, int rule, const cSendung &anchor)
{
    // The planner builds each copy from these columns and plans nothing while channel_id is 0, so
    // they must be stored before it runs. A failed update is only logged and the caller carries
    // on.
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("update pdb_periodical_recording set channel_id = ?, sendung_name = ?, "
                       "datum = ?, dauer = ?, wiederholungs_art = ?, "
                       "wiederholungs_art_details = ?, wiederholung_tage = ? where id = ?"));
    q.addBindValue(anchor.channel_id);
    // A null QString would be bound as SQL NULL; the empty literal keeps the column an empty text.
    q.addBindValue(anchor.sendung_name.isNull() ? QStringLiteral("") : anchor.sendung_name);
    q.addBindValue(anchor.datum.isNull() ? QStringLiteral("") : anchor.datum);
    q.addBindValue(anchor.dauer);
    q.addBindValue(anchor.wiederholungs_art);
    q.addBindValue(anchor.wiederholungs_art_details);
    q.addBindValue(cSendung::wiederholungstageText(anchor.GetWiederholungstage()));
    q.addBindValue(rule);
    if (!q.exec())
        logFailure(QStringLiteral("copying the repeat of rule %1").arg(rule), q);
}

// Drops the planned copies of `rule` that still lie ahead (never the anchor itself), so that a
// changed repeat plans its copies anew instead of going on with the old days. The ids dropped.
QList<int> dropFutureCopies(QSqlDatabase db, int rule, int anchorId)
{
    QList<int> ids;
    // The ids are selected inside the same write transaction that deletes them, so the list and
    // the deletions belong together. If no transaction can be started, nothing is dropped and the
    // list is empty.
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return ids;
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "select s.id from pdb_group_recording g join pdb_sendungen s on s.id = g.sendungen_id "
        "where g.periodical_recording_id = ? and s.status = 1 and s.datum > ? and s.id <> ?"));
    q.addBindValue(rule);
    q.addBindValue(PlayerHelpers::getStringTime(ServiceClock::now()));
    q.addBindValue(anchorId);
    bool ok = q.exec();
    while (ok && q.next())
        ids << q.value(0).toInt();
    // Ends the select before the same query object is prepared for the deletes.
    q.finish();
    // The rows that refer to a broadcast by sendungen_id go first, the broadcast row itself last.
    const QStringList statements = {
        QStringLiteral("delete from pdb_group_recording where sendungen_id = ?"),
        QStringLiteral("delete from relation_sendung_wishlist where sendungen_id = ?"),
        QStringLiteral("delete from pdb_recording_settings where sendungen_id = ?"),
        QStringLiteral("delete from pdb_sendungen where id = ?"),
    };
    for (int id : std::as_const(ids)) {
        for (const QString &statement : statements) {
            // After the first failure ok stays false, so no further statement runs for this or any
            // later id and the commit below is skipped.
            if (!ok)
                break;
            q.prepare(statement);
            q.addBindValue(id);
            ok = q.exec();
        }
    }
    if (!ok || !transaction.commit()) {
        logFailure(QStringLiteral("dropping the copies of rule %1").arg(rule), q);
        // An empty list keeps the caller from forgetting plans whose deletion was not committed.
        return {};
    }
    return ids;
}

} // namespace

// Returns the id of the rule, or 0 if its row could not be inserted. A manual repeat reuses the
// rule already anchored on the broadcast and is planned before the call returns; the other kinds
// get a new row on each call, which the maintenance run later turns into renewal orders.
int cSendung::AddPeriodicalRecording(
    int anchorId, int kind, int sendungId, int anzahlTeil, const QString &stichwort, int genreId)
{
    Database *store = Database::instance();
    QSqlDatabase db = store->connection();
    const bool manual = kind == cSendung::ManualRepeat;
    int rule = 0;
    if (manual) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select id from pdb_periodical_recording where eintrag_typ = ? "
                                 "and sendungen_id = ? order by id limit 1"));
        q.addBindValue(int(cSendung::ManualRepeat));
        q.addBindValue(anchorId);
        if (q.exec() && q.next())
            rule = q.value(0).toInt();
    }
    // Has to be taken before the insert, which sets rule as well; it later decides whether old
    // copies must be dropped.
    const bool existed = rule > 0;

    if (!existed) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into pdb_periodical_recording (sendungen_id, eintrag_typ, "
                                 "sendung_id, anzahl_teil, stichwort, genre_id) values (?, ?, ?, "
                                 "?, ?, ?)"));
        q.addBindValue(anchorId);
        q.addBindValue(kind);
        q.addBindValue(sendungId);
        q.addBindValue(anzahlTeil);
        q.addBindValue(stichwort.isNull() ? QStringLiteral("") : stichwort);
        q.addBindValue(genreId);
        if (!q.exec()) {
            logFailure(QStringLiteral("storing a rule for %1").arg(anchorId), q);
            return 0;
        }
        rule = q.lastInsertId().toInt();
        q.finish();

        // The anchor's own options are what every later member of the rule records with.
        cRecordingSettings options;
        options.Load(anchorId);
        if (options.m_exists) {
            // The negated rule id keeps the template apart from the options of real broadcasts:
            // rule 7 stores its options under -7.
            options.sendungen_id = -rule;
            options.Save();
        }
        // The anchor becomes a member of its own rule, so while it lies ahead the planner counts
        // it as one of the four: a new rule anchored on tomorrow gets three copies.
        q.prepare(QStringLiteral("insert into pdb_group_recording (periodical_recording_id, "
                                 "sendungen_id) values (?, ?)"));
        q.addBindValue(rule);
        q.addBindValue(anchorId);
        if (!q.exec())
            logFailure(QStringLiteral("linking %1 to rule %2").arg(anchorId).arg(rule), q);
    }

    if (manual) {
        // The cached record holds what the dialog has just stored; without one the row is read
        // into a record of this call only.
        cSendung loaded;
        cSendung *anchor = store->GetSendungFromHash(anchorId);
        if (!anchor && loaded.Load(anchorId))
            anchor = &loaded;
        if (anchor)
            copyRepeatColumns(db, rule, *anchor);
        // Must come after the new repeat is stored and before planning. The planner only fills up
        // to four members ahead, so with four old copies left in place it would add none and the
        // changed repeat would have no effect.
        if (existed) {
            for (int id : dropFutureCopies(db, rule, anchorId))
                cSendung::ForgetDeletedPlan(id);
        }
        fs_maintenance::compute_manuell_periodical_recordings(rule);
    }
    store->announceListsChanged();
    return rule;
}
