/*
 * Narrows the shared recording list to the cloud recordings in the states cSendung lists as ready,
 * under a show-all item and their broadcast genres.
 */
#include "browse/models/RecordingCloudFilterModel.h"

#include "recording/cSendung.h"

#include <QMutexLocker>

RecordingCloudFilterModel::RecordingCloudFilterModel(QObject *parent)
    : RecordingFilterModel(QStringLiteral("pdb_cloud_recordings"),
          QStringLiteral("pdb_cloud_group_recording"), NewestFirst, false, parent)
{
    rebuildTree();
}

QString RecordingCloudFilterModel::statusCondition() const
{
    return QStringLiteral("ps1.status in (") + cSendung::listOfCloudReadyStates() +
        QLatin1Char(')');
}

void RecordingCloudFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    appendItem(tr("TEXT_FILTER_RECORD_ALL"), 0, -1);
    // Type 1 is the one the inherited categoryCondition() reads as a genre.
    appendGenres(1);
}
