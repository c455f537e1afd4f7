/*
 * Builds the SQL for the list of own broadcasts and for the genre and day entries of its filter
 * tree. All of it starts from getListSelectString(), whose derived table stays open, so each user
 * must add the closing parenthesis where its own conditions need it. createQueryListModel()
 * publishes two statements in one string, the grouped list and the episodes of one group, while
 * the tree queries are left in m_treeSelect. The day query leaves out the day condition, so the
 * other days stay on offer.
 */
#include "browse/models/BroadcastMyFilterModel.h"

#include "browse/models/FilterItem.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

BroadcastMyFilterModel::BroadcastMyFilterModel(QObject *parent)
    : BroadcastAbstractFilterModel(parent)
{
}

QString BroadcastMyFilterModel::getListSelectString() const
{
    // A broadcast of rule 12 gets group -12; one without a group row falls back to its own
    // positive id. The alternatives joined by "or" share one pair of parentheses, so that
    // conditions appended with "and" restrict them all.
    return QStringLiteral(
               "select id from ( select id,datum,IFNULL(-my_group.periodical_recording_id,id) as "
               "die_gruppe from pdb_sendungen left join pdb_group_recording as my_group on "
               "sendungen_id = id where  ( status in ( 1, 3 ) or id in ( select sendungen_id "
               "from relation_sendung_wishlist,pdb_sendungen where pdb_sendungen.id = "
               "sendungen_id and pdb_sendungen.status=0) ) ") +
        streamCondition();
}

void BroadcastMyFilterModel::createQueryListModel()
{
    const QString base = getListSelectString();
    QMutexLocker lock(&m_mutex);
    // The base built by this class is never empty, but the function is virtual, and conditions
    // without a base would not be valid SQL.
    if (base.isEmpty()) {
        publishListSelect(emptySelect());
        return;
    }
    const QString conditions =
        genreCondition() + dayCondition() + stationCondition() + likeCondition();
    // The "?" takes a broadcast id, whose rule id leads to the broadcasts of the same series. The
    // list's conditions are appended here too, so a filtered list gets only matching episodes.
    const QString episodes = QStringLiteral(
        "select id from pdb_sendungen where id in ( select sendungen_id from pdb_group_recording "
        "where periodical_recording_id in ( select periodical_recording_id from "
        "pdb_group_recording where sendungen_id = ? ) ) and ( status in ( 1, 3 ) or id in ( "
        "select sendungen_id from relation_sendung_wishlist,pdb_sendungen where pdb_sendungen.id "
        "= sendungen_id and pdb_sendungen.status=0) ) ");
    // One row per group, named by its earliest broadcast (min() picks the row's id).
    publishListSelect(base + conditions +
        QStringLiteral(" order by datum desc) group by die_gruppe order by min(datum) asc;") +
        episodes + conditions + QStringLiteral(" order by datum asc"));
}

QString BroadcastMyFilterModel::dayAndStation() const
{
    QString out;
    if (const FilterItem *day = chosen(DayKind))
        out = QStringLiteral("and ") + dayOffset() + QStringLiteral(" = ") + SqlText::id(day->id);
    return out + stationCondition();
}

void BroadcastMyFilterModel::createQueryGenre()
{
    QMutexLocker lock(&m_mutex);
    m_treeSelect.clear();
    const QString base = getListSelectString();
    const FilterItem *genre = topLevelItem(indexByType(GenreKind));
    if (base.isEmpty() || !genre || genre->state >= 2)
        return;
    QString tree;
    if (genre->state == 0) {
        // The first branch lifts a sub-genre to its main genre, the second adds genres that are no
        // sub-genres: 21 listed under main genre 2 gives 2, an unlisted 7 gives 7. Of the two
        // parentheses after each %1, the first closes the base's derived table.
        tree = SqlText::fill(
            QStringLiteral("( select main_id from relation_sendung_genre_genre where id in  "
                           "(select genre from pdb_sendungen where ( id in (%1)) %2%3)) UNION  "
                           "select define_sendung_genre.id from "
                           "define_sendung_genre,pdb_sendungen where pdb_sendungen.genre = "
                           "define_sendung_genre.id  AND define_sendung_genre.id not in (select "
                           "id from relation_sendung_genre_genre ) AND pdb_sendungen.id in (%1)) "
                           "%2%3 )"),
            {base, dayAndStation(), likeCondition()});
    } else {
        tree = SqlText::fill(
            QStringLiteral("( select id from relation_sendung_genre_genre where main_id = %4 ) and "
                           "id in ( select genre from pdb_sendungen where ( id in (%1)) %2%3))"),
            {base, dayAndStation(), likeCondition(), SqlText::id(genre->id)});
    }
    m_treeSelect = QStringLiteral("select id, name from define_sendung_genre where id in ") + tree +
        QStringLiteral(" order by sequence");
}

void BroadcastMyFilterModel::createQueryDay()
{
    QMutexLocker lock(&m_mutex);
    const QString base = getListSelectString();
    if (base.isEmpty()) {
        m_treeSelect.clear();
        return;
    }
    QString q = genreCondition() + stationCondition() + likeCondition();
    // The conditions begin with " and "; the day list wants them after "and ".
    if (!q.isEmpty())
        q = QStringLiteral("and ") + q.mid(5);
    // Here too the first parenthesis after the base closes its derived table and the second the id
    // list. Grouping by the offset gives each day once, and the limit keeps the seven smallest
    // offsets.
    m_treeSelect = QStringLiteral("select ") + dayOffset() +
        QStringLiteral("  from pdb_sendungen where id in (") + base + QStringLiteral(")) ") + q +
        QStringLiteral(" group by 1 order by 1 limit 7");
}
