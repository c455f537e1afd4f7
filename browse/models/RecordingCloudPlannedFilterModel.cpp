/*
 * Narrows the shared recording list to the cloud recordings in the states cSendung lists as
 * planned, with the earliest first.
 */
#include "browse/models/RecordingCloudPlannedFilterModel.h"

#include "recording/cSendung.h"

#include <QMutexLocker>

RecordingCloudPlannedFilterModel::RecordingCloudPlannedFilterModel(QObject *parent)
    : RecordingFilterModel(QStringLiteral("pdb_cloud_recordings"),
          QStringLiteral("pdb_cloud_group_recording"), OldestFirst, false, parent)
{
    rebuildTree();
}

QString RecordingCloudPlannedFilterModel::statusCondition() const
{
    return QStringLiteral("ps1.status in (") + cSendung::listOfCloudPlannedStates() +
        QLatin1Char(')');
}

void RecordingCloudPlannedFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    // Type 0 gets no condition from the inherited categoryCondition(), so this item shows the
    // whole status set.
    appendItem(tr("TEXT_FILTER_RECORD_ALL"), 0, -1);
    appendGenres(1);
}
