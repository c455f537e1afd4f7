/*
 * Narrows the shared recording list to local recordings with status 1, earliest first, under a
 * show-all item and their broadcast genres.
 */
#include "browse/models/RecordingPlannedFilterModel.h"

#include <QMutexLocker>

RecordingPlannedFilterModel::RecordingPlannedFilterModel(QObject *parent)
    : RecordingFilterModel(QStringLiteral("pdb_sendungen"), QStringLiteral("pdb_group_recording"),
          OldestFirst, true, parent)
{
    rebuildTree();
}

QString RecordingPlannedFilterModel::statusCondition() const
{
    return QStringLiteral("ps1.status = 1");
}

void RecordingPlannedFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    appendItem(tr("TEXT_FILTER_RECORD_ALL"), 0, -1);
    // Type 1 suits the inherited categoryCondition(), so no override is needed.
    appendGenres(1);
}
