/*
 * Narrows the 50 channels with the newest changetime by genre and search text. The tree query and
 * the list select both take those 50 first and filter afterwards, so a search can shorten the
 * result but does not bring in older channels. They share m_likeClause and must keep the same
 * limit, or the tree would offer genres that do not fit the list.
 */
#include "browse/models/ChannelNewFilterModel.h"

#include "browse/models/ChannelLastHeardFilterModel.h"
#include "browse/models/FilterItem.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

namespace
{

// Needs a non-empty clause, as nothing else follows the "where"; both callers check this first.
QString matchingStations(const QString &likeClause)
{
    return QStringLiteral("( select rdb_channels.id as id from rdb_channels join rdb_stations on "
                          "rdb_channels.station_id = rdb_stations.id where ") +
        likeClause + QStringLiteral(" )");
}

} // namespace

ChannelNewFilterModel::ChannelNewFilterModel(QObject *parent)
    : FlatFilterModel(parent)
{
    m_currentRow = 0;
    rebuildTree();
}

void ChannelNewFilterModel::createLike()
{
    m_likeClause = ChannelLastHeardFilterModel::stationLikeClause(m_searchString);
}

void ChannelNewFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    appendItem(tr("TEXT_FILTER_STATIONALL"), 0, -1);
    const QString narrowing = m_likeClause.isEmpty()
        ? QString()
        : QStringLiteral("and channel_id in ") + matchingStations(m_likeClause);
    // Only main genres are selected, so a genre without one gets no row. This is why the list
    // select can look stations up through main_id alone.
    appendRows(SqlText::fill(
                   QStringLiteral("select define_genre.id, define_genre.name from define_genre "
                                  "where define_genre.id in ( select main_id from "
                                  "relation_genre_genre where id in ( select genre_id from "
                                  "relation_channel_genre where channel_id in ( select id from "
                                  "rdb_channels order by changetime desc limit %1 ) %2 ) ) order "
                                  "by sequence"),
                   {SqlText::id(ListLimit), narrowing}),
        1);
}

void ChannelNewFilterModel::createQueryListModel()
{
    QMutexLocker lock(&m_mutex);
    // The limit sits in the inner select: if 3 of the 50 newest match the search, 3 are listed.
    QString select = SqlText::fill(QStringLiteral("select id from rdb_channels where id in ( "
                                                  "select id from rdb_channels order by "
                                                  "changetime desc limit %1 )"),
        {SqlText::id(ListLimit)});
    // A row past the end of the tree (left by a rebuild) stands for the show-all item.
    const FilterItem *genre = m_currentRow > 0 ? currentItem() : nullptr;
    if (genre) {
        select += QStringLiteral(" and id in ( select channel_id from relation_channel_genre "
                                 "where genre_id in ( select id from relation_genre_genre where "
                                 "main_id = ") +
            SqlText::id(genre->id) + QStringLiteral(" ) )");
    }
    if (!m_likeClause.isEmpty())
        select += QStringLiteral(" and id in ") + matchingStations(m_likeClause);
    // The order is given again because the inner one only picks the 50 and does not sort the outer
    // rows.
    publishListSelect(select + QStringLiteral(" order by changetime desc"));
}
