/*
 * Builds the genre tree of the chart and the select for its list. The tree is one fixed entry for
 * the overall chart followed by rows read from define_genre. A click sets the current row and a
 * search sets m_likeClause; both then go through createQueryListModel, which joins row and clause
 * into one select and publishes it. The clause is only read there, so createLike has to run before
 * it.
 */
#include "browse/models/ChannelTopFilterModel.h"

#include "browse/models/ChannelLastHeardFilterModel.h"
#include "browse/models/FilterItem.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

ChannelTopFilterModel::ChannelTopFilterModel(QObject *parent)
    : FlatFilterModel(parent)
{
    m_currentRow = 0;
    rebuildTree();
}

void ChannelTopFilterModel::createLike()
{
    m_likeClause = ChannelLastHeardFilterModel::stationLikeClause(m_searchString);
}

void ChannelTopFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    appendItem(tr("TEXT_FILTER_TOPALL"), 1, -1);
    // The nested select drops each genre listed as a sub-genre in relation_genre_genre, so only
    // main genres become rows.
    appendRows(QStringLiteral("SELECT define_genre.id, define_genre.name FROM define_genre where "
                              "define_genre.id not in (select id from relation_genre_genre) "
                              "ORDER BY sequence"),
        1);
}

void ChannelTopFilterModel::clicked(const QModelIndex &index)
{
    // An invalid index has row -1 and falls back to row 0, the overall chart.
    m_currentRow = index.row() < 0 ? 0 : index.row();
    if (m_dirty)
        rebuildTree();
    createQueryListModel();
    Q_EMIT itemExpanded(this->index(m_currentRow, 0));
    reset();
}

void ChannelTopFilterModel::setSearchString(const QString &text)
{
    m_searchString = text;
    createLike();
    createQueryListModel();
    Q_EMIT itemExpanded(index(m_currentRow, 0));
}

void ChannelTopFilterModel::createQueryListModel()
{
    QMutexLocker lock(&m_mutex);
    // A row past the end of the tree (left by a rebuild) stands for the overall chart.
    const FilterItem *genre = m_currentRow > 0 ? currentItem() : nullptr;
    QString chart;
    if (!genre) {
        Q_EMIT genreChanged(0);
        chart = QStringLiteral("select rdb_topsender.id as id, rdb_topsender.time as time from "
                               "rdb_topsender order by rdb_topsender.time desc limit ") +
            SqlText::id(ListLimit);
    } else {
        Q_EMIT genreChanged(genre->id);
        // For genre 7 with sub-genres 12 and 15 this takes the channels whose genre_id is 12, 15
        // or 7.
        chart = SqlText::fill(
            QStringLiteral("select rdb_topsender.id as id, rdb_topsender.time as time from "
                           "rdb_topsender where id in ( select channel_id from "
                           "relation_channel_genre where genre_id in ( select id from "
                           "relation_genre_genre where main_id = %1 )  OR genre_id = %1 ) order "
                           "by rdb_topsender.time desc limit %2"),
            {SqlText::id(genre->id), SqlText::id(ListLimit)});
    }
    // The limit sits inside the joined chart, so a search narrows those places and does not refill
    // them: if 3 of the 100 match, the list has 3 rows.
    QString select = QStringLiteral("select rdb_channels.id from rdb_channels join ( ") + chart +
        QStringLiteral(" ) as top on rdb_channels.id = top.id");
    if (!m_likeClause.isEmpty()) {
        select += QStringLiteral(" join rdb_stations on rdb_channels.station_id = "
                                 "rdb_stations.id where ") +
            m_likeClause;
    }
    // Ordered again here because a join does not promise to keep the order of its subselect.
    publishListSelect(select + QStringLiteral(" order by top.time desc"));
}
