#pragma once

#include "core/PlayerHelpers.h"
#include "store/SqlConnection.h"
#include "store/StoreSchema.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace velmora::test
{

// A store file with just the broadcasts table, written the way the player writes it (WAL), for
// the timer helper's tests. Rows are planned relative to a fixed clock.
class TimerTestStore
{
public:
    TimerTestStore()
        : m_path(m_dir.filePath(QStringLiteral("vl_db.db")))
        , m_name(QStringLiteral("timer-test-writer-%1").arg(++serial()))
    {
        QSqlDatabase db = SqlConnection::open(m_name, m_path);
        QSqlQuery q(db);
        for (const char *table : {"pdb_sendungen", "pdb_recording_settings"}) {
            if (!q.exec(StoreSchema::createStatement(QLatin1String(table))))
                qWarning() << "timer test store:" << q.lastError().text();
        }
    }
    ~TimerTestStore() { SqlConnection::remove(m_name); }

    // Closes the writer, as a player that quits does: its WAL files are folded back and removed.
    void closeWriter() const { SqlConnection::remove(m_name); }

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // A row of `status` whose start lies `offsetSecs` from `now` and that lasts `lengthSecs`;
    // its id.
    int plan(const QDateTime &now, int offsetSecs, int lengthSecs, int status = 1) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        q.prepare(QStringLiteral("insert into pdb_sendungen (datum, dauer, status, sendung_name) "
                                 "values (?, ?, ?, 'test')"));
        q.addBindValue(PlayerHelpers::getStringTime(now.addSecs(offsetSecs)));
        q.addBindValue(lengthSecs);
        q.addBindValue(status);
        if (!q.exec())
            qWarning() << "timer test store:" << q.lastError().text();
        return q.lastInsertId().toInt();
    }

    // The recording options of row `id` (0: the defaults row): pre- and post-roll indexes.
    void options(int id, int anfang, int ende) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        q.prepare(QStringLiteral("insert into pdb_recording_settings (sendungen_id, "
                                 "anfang_verlaengern, ende_verlaengern) values (?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(anfang);
        q.addBindValue(ende);
        if (!q.exec())
            qWarning() << "timer test store:" << q.lastError().text();
    }

    static QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 10), QTime(12, 0, 0)); }

private:
    static int &serial()
    {
        static int n = 0;
        return n;
    }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_name;
};

} // namespace velmora::test
