/*
 * Builds both the genre tree and the station list on top of the skin's own select, which is
 * fetched again for every query. executeQuery() fills the tree and createQueryListModel() turns
 * the chosen tree item into the list's select; both take m_mutex first.
 */
#include "browse/models/SkinDependChannelFavoriteFilterModel.h"

#include "browse/models/BrowseScreenHooks.h"
#include "browse/models/FilterItem.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

namespace
{

QString skinSelect()
{
    return BrowseScreenHooks::current()->getSkinDependNaviSelect(
        FilterManager::SkinDependFavoriteChannelGroup);
}

} // namespace

SkinDependChannelFavoriteFilterModel::SkinDependChannelFavoriteFilterModel(QObject *parent)
    : ChannelFavoriteFilterModel(parent)
{
    // The base built its own tree; this one is the skin's.
    rebuildTree();
}

void SkinDependChannelFavoriteFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    // Added before the skin is asked, so the tree keeps this one entry even without a skin select.
    appendItem(tr("TEXT_FILTER_STATIONALL"), 0, -1);
    const QString skin = skinSelect();
    if (skin.isEmpty())
        return;
    // Channels carry sub-genres, and relation_genre_genre leads from each to its main genre, so
    // only main genres with a station in the skin's list appear. The search restriction sits
    // inside the innermost "where", next to channel_id.
    appendRows(QStringLiteral("select define_genre.id, define_genre.name from define_genre where "
                              "define_genre.id in ( select main_id from relation_genre_genre "
                              "where id in ( select genre_id from relation_channel_genre where "
                              "channel_id in ( select id from (") +
            skin + QStringLiteral(") ) ") + searchRestriction() +
            QStringLiteral(" ) ) order by sequence"),
        3);
}

void SkinDependChannelFavoriteFilterModel::createQueryListModel()
{
    QMutexLocker lock(&m_mutex);
    const QString skin = skinSelect();
    if (skin.isEmpty()) {
        publishListSelect(emptySelect());
        return;
    }
    const FilterItem *item = currentItem();
    QString select = skin;
    if (item && item->type == 3) {
        select += QStringLiteral("where rdb_channels.id in ( select channel_id from "
                                 "relation_channel_genre where genre_id in ( select id from "
                                 "relation_genre_genre where main_id = ") +
            SqlText::id(item->id) + QStringLiteral("  ) )");
    } else {
        // A condition that is always true: it gives the search clause below a "where" to follow
        // with " and ".
        select += QStringLiteral(" where 1 ");
    }
    if (!m_likeClause.isEmpty())
        select += QStringLiteral(" and ") + m_likeClause;
    publishListSelect(select + QStringLiteral(" order by seq,upper(stat_name), upper(ch_name)"));
}
