// The repeat-rule operations of cSendung.

#include "recording/cSendung.h"

#include "store/Database.h"

#include <QSqlQuery>

bool cSendung::CopySettingsFromTemplate()
{
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("select periodical_recording_id from pdb_group_recording where "
                             "sendungen_id = :id order by rowid limit 1"));
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec())
        return false;
    const int rule = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    if (rule <= 0)
        return true;

    cRecordingSettings options;
    options.Load(-rule);
    if (!options.m_exists)
        return true;
    options.sendungen_id = id;
    return options.Save();
}
