/*
 * Writes the SQL text behind the programme tips and runs none of it. The list select and the
 * episode select are published together as one string, while the genre and day selects are left in
 * m_treeSelect. The list and both trees take their source from table() and rowCondition(), so a
 * subclass redirects them by overriding these two; the episode select names its table itself and
 * needs its own override.
 */
#include "browse/models/BroadcastProgramTipFilterModel.h"

#include "browse/models/FilterItem.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

BroadcastProgramTipFilterModel::BroadcastProgramTipFilterModel(QObject *parent)
    : BroadcastAbstractFilterModel(parent)
{
}

QString BroadcastProgramTipFilterModel::table() const
{
    return QStringLiteral("pdb_sendungen");
}

QString BroadcastProgramTipFilterModel::rowCondition() const
{
    return QStringLiteral("vorschau_istipp = 1 and status in ( 0, 1, 3 )");
}

QString BroadcastProgramTipFilterModel::getListSelectString() const
{
    // The list keeps the tips whose station has a stream of format 3 (the trees count all).
    return QStringLiteral("select id from ") + table() + QStringLiteral(" where ") +
        rowCondition() + streamCondition(table()).chopped(1);
}

QString BroadcastProgramTipFilterModel::episodeSelect() const
{
    // The placeholder takes a broadcast id. The innermost select finds the periodical recordings
    // that broadcast is grouped under, the next one the broadcasts grouped under the same ones. A
    // broadcast without a row in pdb_group_recording therefore gets no episodes.
    return QStringLiteral("select id from pdb_sendungen where id in ( select sendungen_id from "
                          "pdb_group_recording where periodical_recording_id in ( select "
                          "periodical_recording_id from pdb_group_recording where sendungen_id "
                          "= ? ) ) and vorschau_istipp = 1 and status in ( 0, 1, 3 )");
}

QString BroadcastProgramTipFilterModel::conditions() const
{
    return genreCondition() + dayCondition() + likeCondition();
}

void BroadcastProgramTipFilterModel::createQueryListModel()
{
    const QString base = getListSelectString();
    QMutexLocker lock(&m_mutex);
    if (base.isEmpty()) {
        publishListSelect(emptySelect());
        return;
    }
    const QString k = conditions();
    // The conditions continue the where clause of both selects, so episodes are narrowed by the
    // same genre, day and words as the list. The order by has to come after them.
    publishListSelect(base + k + QStringLiteral(" order by datum;") + episodeSelect() + k);
}

void BroadcastProgramTipFilterModel::createQueryGenre()
{
    QMutexLocker lock(&m_mutex);
    m_treeSelect.clear();
    const FilterItem *genre = topLevelItem(indexByType(GenreKind));
    if (!genre || genre->state >= 2)
        return;
    QString day;
    if (const FilterItem *chosenDay = chosen(DayKind))
        day = QStringLiteral("and ") + dayOffset() + QStringLiteral(" = ") +
            SqlText::id(chosenDay->id);
    QString tree;
    // While the category stands there, genres are rolled up to main genres: a tip of genre 12 with
    // main_id 3 offers 3, and a tip of genre 5 without a row in relation_sendung_genre_genre
    // offers 5 itself.
    if (genre->state == 0) {
        tree = SqlText::fill(
            QStringLiteral("( select main_id from relation_sendung_genre_genre where id in ( "
                           "select genre from %1 where %2 %3%4) UNION  select "
                           "define_sendung_genre.id from define_sendung_genre,%1 where "
                           "%1.genre = define_sendung_genre.id AND define_sendung_genre.id not "
                           "in (select id from relation_sendung_genre_genre ) AND %2 %3%4 )"),
            {table(), rowCondition(), day, likeCondition()});
    } else {
        // With main genre 3 chosen, its sub-genres are offered, but only those that still have a
        // tip on the chosen day matching the search.
        tree = SqlText::fill(
            QStringLiteral("( select id from relation_sendung_genre_genre where main_id = %5 ) and "
                           "id in ( select genre from %1 where %2 %3%4)"),
            {table(), rowCondition(), day, likeCondition(), SqlText::id(genre->id)});
    }
    m_treeSelect = QStringLiteral("select id, name from define_sendung_genre where id in ") + tree +
        QStringLiteral(" order by sequence");
}

void BroadcastProgramTipFilterModel::createQueryDay()
{
    QMutexLocker lock(&m_mutex);
    // The day condition is left out, or a chosen day would be the only one offered.
    QString q = genreCondition() + likeCondition();
    if (!q.isEmpty())
        q = QStringLiteral("and ") + q.mid(5);
    // Grouping by the offset gives one row per day; the seven smallest offsets are kept.
    m_treeSelect = QStringLiteral("select ") + dayOffset() + QStringLiteral(" from ") + table() +
        QStringLiteral(" where ") + rowCondition() + QLatin1Char(' ') + q +
        QStringLiteral(" group by 1 order by 1 limit 7");
}
