/*
 * Searches podcasts through the skin's select and builds the query for a station category that the
 * constructor adds whatever the number of channels. The station query follows the search words and
 * the genre and language chosen elsewhere in the tree.
 */
#include "browse/models/SkinDependPodcastSearchFilterModel.h"

#include "browse/models/BrowseScreenHooks.h"
#include "browse/models/FilterItem.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

SkinDependPodcastSearchFilterModel::SkinDependPodcastSearchFilterModel(QObject *parent)
    : PodcastSearchFilterModel(parent)
{
    addCategory(tr("TEXT_FILTER_BROADCAST_STATIONS"), StationKind, true);
}

QString SkinDependPodcastSearchFilterModel::getListSelectString() const
{
    return BrowseScreenHooks::current()->getSkinDependNaviSelect(
        FilterManager::SkinDependSearchPodcastsGroup);
}

void SkinDependPodcastSearchFilterModel::createQueryStation()
{
    QMutexLocker lock(&m_mutex);
    const QList<int> ids = BrowseScreenHooks::current()->skinChannelIds();
    if (ids.isEmpty()) {
        m_treeSelect.clear();
        return;
    }
    QString select =
        QStringLiteral("select distinct rdb_channels.id, rdb_stations.name || ' - ' || "
                       "rdb_channels.name from rdb_channels join rdb_stations on "
                       "rdb_stations.id = rdb_channels.station_id join pdb_podcasts on "
                       "pdb_podcasts.channel_id = rdb_channels.id where rdb_channels.id in (") +
        SqlText::idList(ids) + QStringLiteral(")");
    // m_likeClause has no leading " and ", unlike genreCondition() below, so the joining word is
    // added here.
    if (!m_likeClause.isEmpty())
        select += QStringLiteral(" and ") + m_likeClause;
    // The leading " and " is cut off to put the table name before the column: " and x" becomes "
    // and pdb_podcasts.x". Without a chosen genre the step is skipped, as an empty condition would
    // leave a bare "pdb_podcasts." behind.
    if (chosen(GenreKind)) {
        select += QStringLiteral(" and pdb_podcasts.") +
            genreCondition().mid(QStringLiteral(" and ").size());
    }
    if (const FilterItem *language = chosen(LanguageKind))
        select += QStringLiteral(" and sprache_id = ") + SqlText::id(language->id);
    m_treeSelect = select;
}
