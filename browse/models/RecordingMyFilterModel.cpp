/*
 * Lists local recordings with status 2 or 3 under two kinds of category: the user genres given to
 * the recordings and the broadcast genres. executeQuery() assigns type 1 to the former and type 2
 * to the latter, and categoryCondition() must read them the same way.
 */
#include "browse/models/RecordingMyFilterModel.h"

#include "browse/models/FilterItem.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

RecordingMyFilterModel::RecordingMyFilterModel(QObject *parent)
    : RecordingFilterModel(QStringLiteral("pdb_sendungen"), QStringLiteral("pdb_group_recording"),
          NewestFirst, true, parent)
{
    m_invalidClickShowsAll = true;
    rebuildTree();
}

QString RecordingMyFilterModel::statusCondition() const
{
    return QStringLiteral("ps1.status in ( 3, 2 )");
}

QString RecordingMyFilterModel::categoryCondition(const FilterItem *item) const
{
    // Type 1 is a user genre here, unlike in the base class, where it is a broadcast genre.
    if (item->type == 1) {
        return QStringLiteral(" AND ps1.id in ( select sendung_id from relation_sendung_user_genre "
                              "where genre_id = ") +
            SqlText::id(item->id) + QStringLiteral(" )");
    }
    return item->type == 2 ? genreCondition(item->id) : QString();
}

void RecordingMyFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    appendItem(tr("TEXT_FILTER_RECORD_ALL"), 0, -1);
    // A user genre appears when at least one recording that passes the status and the search words
    // carries it.
    appendRows(SqlText::fill(QStringLiteral("select id, name from define_user_genre where id in ( "
                                            "select genre_id from relation_sendung_user_genre "
                                            "where sendung_id in ( select id from pdb_sendungen "
                                            "as ps1 where %1) )"),
                   {matchingRows()}),
        1);
    appendGenres(2);
}
