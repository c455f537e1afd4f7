/*
 * Lists the favourite stations together with the user's own ones. executeQuery() builds a flat
 * tree whose item types steer everything after it: 0 shows all, 1 is a user category, 2 the own
 * stations and 3 a main genre. createQueryListModel() switches on the current item's type and
 * publishes one select of channel ids. Own stations live in a table of their own, so their ids are
 * shifted by OwnStationIdOffset wherever the two kinds meet in one list.
 */
#include "browse/models/ChannelFavoriteFilterModel.h"

#include "browse/models/ChannelLastHeardFilterModel.h"
#include "browse/models/FilterItem.h"
#include "browse/models/SearchWords.h"
#include "browse/models/SqlText.h"
#include "store/Database.h"

#include <QMutexLocker>
#include <QSqlQuery>

ChannelFavoriteFilterModel::ChannelFavoriteFilterModel(QObject *parent)
    : FlatFilterModel(parent)
{
    m_invalidClickShowsAll = true;
    // Row 0 is the show-all item, which executeQuery() appends first.
    m_currentRow = 0;
    rebuildTree();
}

void ChannelFavoriteFilterModel::createLike()
{
    m_likeClause = ChannelLastHeardFilterModel::stationLikeClause(m_searchString);
}

QString ChannelFavoriteFilterModel::searchRestriction() const
{
    if (m_likeClause.isEmpty())
        return QString();
    // The like clause names station and channel columns, hence the join. The result tests
    // channel_id, so it fits only into a select that has that column, such as the one on
    // relation_channel_genre.
    return QStringLiteral("and channel_id in ( select rdb_channels.id as id from rdb_channels "
                          "join rdb_stations on rdb_channels.station_id = rdb_stations.id where ") +
        m_likeClause + QStringLiteral(" ) ");
}

void ChannelFavoriteFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    appendItem(tr("TEXT_FILTER_STATIONALL"), 0, -1);
    QSqlQuery own(Database::instance()->connection());
    // The item for own stations appears only when there is at least one; a failing count is
    // treated as none.
    if (own.exec(QStringLiteral("select count(1) from rdb_user_stations")) && own.next() &&
        own.value(0).toInt() != 0)
        appendItem(tr("TEXT_FILTER_ADDOWN"), 2, -2);
    // The count serves as the condition: 0 is false, so a category without a favourite from
    // rdb_favoriten is not offered. Search words do not narrow the categories here.
    appendRows(QStringLiteral("select id, name from define_user_genre where (select count(1) "
                              "from relation_channel_user_genre,rdb_favoriten where "
                              "genre_id=define_user_genre.id AND rdb_favoriten.id = channel_id)"),
        1);
    // Genres of favourites are rolled up to main genres: a favourite of genre 12 with main_id 3
    // offers 3, one of genre 5 without a row in relation_genre_genre offers 5. The search
    // restriction goes into both halves of the union, or one half would still offer genres without
    // a match.
    appendRows(SqlText::fill(
                   QStringLiteral("select define_genre.id, define_genre.name from define_genre "
                                  "where define_genre.id in ( select main_id from "
                                  "relation_genre_genre where id in ( select genre_id from "
                                  "relation_channel_genre where channel_id in ( select id from "
                                  "rdb_favoriten ) %1 ) UNION select id from define_genre where id "
                                  "not in (select id from relation_genre_genre ) AND id in  ( "
                                  "select genre_id from relation_channel_genre where channel_id in "
                                  "( select id from rdb_favoriten ) %1 ) ) order by sequence"),
                   {searchRestriction()}),
        3);
}

void ChannelFavoriteFilterModel::createQueryListModel()
{
    QMutexLocker lock(&m_mutex);
    const FilterItem *item = currentItem();
    // Without a current item the type is 0, so the cases that read item->id are reached only with
    // an item.
    const int type = item ? item->type : 0;
    const QString like =
        m_likeClause.isEmpty() ? QString() : QStringLiteral(" and ") + m_likeClause;
    // Own station 7 appears in the lists as 1000007.
    const QString offset = SqlText::id(OwnStationIdOffset);
    // Own stations are searched by their name and genre name only.
    QString ownCondition;
    // Only these two cases use the condition. The catalogue's like clause cannot serve here, since
    // it names tables that a select on rdb_user_stations does not contain.
    if (!m_likeClause.isEmpty() && (type == 0 || type == 2)) {
        ownCondition = SearchWords::clause(m_searchString,
            QStringLiteral("( name like %1 or genre_id in ( select id from define_genre where "
                           "name like %1 ) )"));
        if (!ownCondition.isEmpty())
            ownCondition = QStringLiteral(" where ") + ownCondition;
    }
    QString select;
    switch (type) {
    case 1: {
        const QString id = SqlText::id(item->id);
        // With search words a category keeps its favourites only when its name has them all.
        // The id goes into the template first; the words go in last.
        const QString categoryNamed = SearchWords::andClause(m_searchString,
            QStringLiteral("genre_id in ( select id from define_user_genre where id = ") + id +
                QStringLiteral(" and name like %1 )"));
        // relation_channel_user_genre holds own stations under their shifted ids, so the second
        // half compares id plus offset. It returns the name twice to match the first half's three
        // columns, which lets both kinds be sorted together by station and channel name.
        select = QStringLiteral("select id from ( select rdb_channels.id as id, rdb_stations.name "
                                "as stat_name, rdb_channels.name as ch_name from rdb_channels "
                                "join rdb_stations on rdb_channels.station_id = rdb_stations.id "
                                "join rdb_favoriten on rdb_favoriten.id = rdb_channels.id where "
                                "rdb_channels.id in ( select channel_id from "
                                "relation_channel_user_genre where genre_id = ") +
            id + categoryNamed + QStringLiteral(" ) union select id+") + offset +
            QStringLiteral(", name, name from rdb_user_stations where id+") + offset +
            QStringLiteral(" in ( select channel_id from relation_channel_user_genre where "
                           "genre_id = ") +
            id + QStringLiteral(" ) ) as my_table order by stat_name, ch_name");
        break;
    }
    case 2:
        select = QStringLiteral("select id+") + offset + QStringLiteral(" from rdb_user_stations") +
            ownCondition + QStringLiteral(" order by name");
        break;
    case 3: {
        const QString id = SqlText::id(item->id);
        // The union adds the main genre to its own sub-genres: for 3 with sub-genres 12 and 14,
        // channels of 3, 12 or 14 are listed. Own stations are not part of this list.
        select = QStringLiteral("select rdb_channels.id as id, rdb_stations.name as stat_name, "
                                "rdb_channels.name as ch_name from rdb_channels join "
                                "rdb_stations on rdb_channels.station_id = rdb_stations.id where "
                                "rdb_channels.id in ( select id from rdb_favoriten ) and "
                                "rdb_channels.id in ( select channel_id from "
                                "relation_channel_genre where genre_id in ( select id from "
                                "relation_genre_genre where main_id = ") +
            id + QStringLiteral("    UNION SELECT ") + id + QStringLiteral(" ) )") + like +
            QStringLiteral(" order by 2, 3");
        break;
    }
    default:
        // Each half carries its own search condition, the like clause for favourites and
        // ownCondition for own stations. The outer select then sorts the two together and returns
        // only the ids.
        select = QStringLiteral("select id from ( select rdb_channels.id as id, rdb_channels.name "
                                "as ch_name, rdb_stations.name as stat_name from rdb_channels "
                                "join rdb_stations on rdb_channels.station_id = rdb_stations.id "
                                "where rdb_channels.id in ( select id from rdb_favoriten )") +
            like + QStringLiteral(" union select id+") + offset +
            QStringLiteral(", name, name from rdb_user_stations ") + ownCondition +
            QStringLiteral(" ) as rdb_ch order by stat_name, ch_name");
        break;
    }
    publishListSelect(select);
}
