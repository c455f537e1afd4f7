/*
 * Shows the user's own broadcasts through the skin's select and builds the query behind the
 * station category. The constructor decides once whether that category exists, while
 * createQueryStation() reads the channel ids afresh each time it runs.
 */
#include "browse/models/SkinDependBroadcastMyFilterModel.h"

#include "browse/models/BrowseScreenHooks.h"
#include "browse/models/FilterItem.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

SkinDependBroadcastMyFilterModel::SkinDependBroadcastMyFilterModel(QObject *parent)
    : BroadcastMyFilterModel(parent)
{
    if (BrowseScreenHooks::current()->skinChannelIds().size() >= 2)
        addCategory(tr("TEXT_FILTER_BROADCAST_STATIONS"), StationKind, true);
}

QString SkinDependBroadcastMyFilterModel::getListSelectString() const
{
    return BrowseScreenHooks::current()->getSkinDependNaviSelect(
        FilterManager::SkinDependMyBroadcastGroup);
}

void SkinDependBroadcastMyFilterModel::createQueryStation()
{
    QMutexLocker lock(&m_mutex);
    const QList<int> ids = BrowseScreenHooks::current()->skinChannelIds();
    // Without ids the query text is emptied, so a station query from an earlier run cannot stay
    // behind in m_treeSelect.
    if (ids.isEmpty()) {
        m_treeSelect.clear();
        return;
    }
    // The join with pdb_sendungen gives one row per broadcast; "distinct" brings that back to one
    // row per channel.
    m_treeSelect =
        QStringLiteral("select distinct rdb_channels.id, rdb_stations.name || ' - ' || "
                       "rdb_channels.name from rdb_channels join rdb_stations on rdb_stations.id "
                       "= rdb_channels.station_id join pdb_sendungen on pdb_sendungen.channel_id "
                       "= rdb_channels.id where rdb_channels.id in (") +
        SqlText::idList(ids) + QStringLiteral(") ") + likeCondition() + genreCondition() +
        dayCondition();
}
