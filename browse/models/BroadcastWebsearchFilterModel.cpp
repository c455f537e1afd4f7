/*
 * Points the tip model's selects at the table of search results, without the tip flag, and clears
 * the filter when a new result arrives.
 */
#include "browse/models/BroadcastWebsearchFilterModel.h"

#include "browse/models/FilterItem.h"
#include "browse/models/SearchWords.h"

#include <QMutexLocker>

BroadcastWebsearchFilterModel::BroadcastWebsearchFilterModel(QObject *parent)
    : BroadcastProgramTipFilterModel(parent)
{
}

QString BroadcastWebsearchFilterModel::table() const
{
    return QStringLiteral("pdb_websearch_sendungen");
}

QString BroadcastWebsearchFilterModel::rowCondition() const
{
    return QStringLiteral("status in ( 0, 1, 3 )");
}

QString BroadcastWebsearchFilterModel::episodeSelect() const
{
    // The placeholder stays so that the caller can bind an id as for the other lists, while "and
    // 0" makes the select return no row.
    return QStringLiteral("select id from pdb_websearch_sendungen where id = ? and 0");
}

void BroadcastWebsearchFilterModel::createLike()
{
    m_likeClause = SearchWords::clause(
        m_searchString, SearchWords::broadcastWord(QStringLiteral("pdb_websearch_sendungen")));
}

int BroadcastWebsearchFilterModel::getCurrentGenre() const
{
    const FilterItem *genre = topLevelItem(indexByType(GenreKind));
    return genre ? genre->id : -1;
}

void BroadcastWebsearchFilterModel::resetFilter()
{
    {
        QMutexLocker lock(&m_mutex);
        beginResetModel();
        giveBackAll();
        endResetModel();
    }
    // An invalid index chooses nothing but rebuilds the selects and reloads the current category.
    // It must follow endResetModel(), since clicked() starts a model reset of its own.
    clicked(QModelIndex());
}
