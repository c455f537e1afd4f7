/*
 * Lists local recordings with status 2 or 3 whose schon_gehoert is 0. Its user genres are those of
 * the channel a recording came from, not of the recording itself, both when executeQuery() fills
 * the tree and when categoryCondition() filters the list.
 */
#include "browse/models/RecordingNewFilterModel.h"

#include "browse/models/FilterItem.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

RecordingNewFilterModel::RecordingNewFilterModel(QObject *parent)
    : RecordingFilterModel(QStringLiteral("pdb_sendungen"), QStringLiteral("pdb_group_recording"),
          NewestFirst, true, parent)
{
    rebuildTree();
}

QString RecordingNewFilterModel::statusCondition() const
{
    return QStringLiteral("ps1.status in ( 3, 2 ) AND ps1.schon_gehoert = 0");
}

QString RecordingNewFilterModel::categoryCondition(const FilterItem *item) const
{
    // With id 3, the recordings of all channels in user genre 3 match, whatever categories the
    // recordings have themselves.
    if (item->type == 1) {
        return QStringLiteral(" AND ps1.channel_id in ( select channel_id from "
                              "relation_channel_user_genre where genre_id = ") +
            SqlText::id(item->id) + QStringLiteral(" )");
    }
    return item->type == 2 ? genreCondition(item->id) : QString();
}

void RecordingNewFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    appendItem(tr("TEXT_FILTER_RECORD_ALL"), 0, -1);
    appendRows(SqlText::fill(QStringLiteral("select id, name from define_user_genre where id in ( "
                                            "select genre_id from relation_channel_user_genre "
                                            "where channel_id in ( select channel_id from "
                                            "pdb_sendungen as ps1 where %1) )"),
                   {matchingRows()}),
        1);
    // Type 2 keeps broadcast genres apart from user genres, whose ids come from another table and
    // may be equal.
    appendGenres(2);
}
