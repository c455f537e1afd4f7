/*
 * Offers the main genres that occur in the podcast chart and builds the select for the places of
 * the chosen one. The genre id doubles as the chart's main_genre_id, so createQueryListModel() can
 * use the current item's id without looking at its type. createLike() prepares the search words,
 * which narrow both the genres and the chart.
 */
#include "browse/models/PodcastTopFilterModel.h"

#include "browse/models/FilterItem.h"
#include "browse/models/SearchWords.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

PodcastTopFilterModel::PodcastTopFilterModel(QObject *parent)
    : FlatFilterModel(parent)
{
    m_currentRow = 0;
    rebuildTree();
}

void PodcastTopFilterModel::createLike()
{
    // The clause refers to pdb_podcasts and comes without a leading "and"; both users wrap it in a
    // subselect on that table.
    m_likeClause = SearchWords::clause(m_searchString,
        QStringLiteral("( pdb_podcasts.titel like %1 or pdb_podcasts.sprache_id in ( select id "
                       "from define_sprache where name like %1 ) or pdb_podcasts.id in ( select "
                       "podcast_id from relation_podcast_genre where genre_id in ( select id "
                       "from define_podcast_genre where name like %1 ) ) or "
                       "pdb_podcasts.channel_id in ( select id from rdb_channels where name like "
                       "%1 ) )"));
}

void PodcastTopFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    appendItem(tr("TEXT_FILTER_TOPALL_POD"), 0, 0);
    // A genre has to be a main genre in the relation table and also have places in the chart, so
    // no entry leads to a chart that was never filled.
    QString select = QStringLiteral(
        "select id, name from define_podcast_genre where id in ( select main_id from "
        "relation_podcast_genre_genre ) and id in ( select distinct main_genre_id from "
        "pdb_toppodcast_platzierung )");
    if (!m_likeClause.isEmpty()) {
        select += QStringLiteral(" and id in ( select genre_id from relation_podcast_genre where "
                                 "podcast_id in ( select id from pdb_podcasts where ") +
            m_likeClause + QStringLiteral(" ) )");
    }
    // Type 0 serves the genres as well as the show-all item, as the id tells them apart.
    appendRows(select, 0);
}

void PodcastTopFilterModel::createQueryListModel()
{
    QMutexLocker lock(&m_mutex);
    // The show-all item, and a row past the end, is the chart over all genres (main genre 0).
    const FilterItem *item = currentItem();
    // A genre item with id 12 gives "main_genre_id = 12".
    QString select = QStringLiteral("select distinct podcast_id from pdb_toppodcast_platzierung "
                                    "where main_genre_id = ") +
        SqlText::id(item ? item->id : 0);
    if (!m_likeClause.isEmpty()) {
        select += QStringLiteral(" and podcast_id in ( select id from pdb_podcasts where ") +
            m_likeClause + QStringLiteral(" )");
    }
    // Ascending order makes the limit keep the best places among the podcasts that match.
    publishListSelect(
        select + QStringLiteral(" order by platzierung asc limit ") + SqlText::id(ListLimit));
}
