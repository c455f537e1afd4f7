/*
 * Builds the SQL shared by the recording lists from pieces the derived classes supply.
 * statusCondition() gives the base set, categoryCondition() the part for the current tree item,
 * and createLike() the search words; wherePart() joins all three. createQueryListModel() puts that
 * where part into a grouped list select and an episode select and publishes them as one text. The
 * select pieces name the recording table ps1, so conditions from derived classes must use that
 * alias.
 */
#include "browse/models/RecordingFilterModel.h"

#include "browse/models/FilterItem.h"
#include "browse/models/SearchWords.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

RecordingFilterModel::RecordingFilterModel(const QString &table, const QString &groupTable,
    Order rowOrder, bool orderedEpisodes, QObject *parent)
    : FlatFilterModel(parent)
    , m_table(table)
    , m_groupTable(groupTable)
    , m_rowOrder(rowOrder)
    , m_orderedEpisodes(orderedEpisodes)
{
    // The tree is left to the derived constructors, because statusCondition() is pure virtual and
    // cannot be called from here.
    m_currentRow = 0;
}

void RecordingFilterModel::createLike()
{
    m_likeClause =
        SearchWords::clause(m_searchString, SearchWords::broadcastWord(QStringLiteral("ps1")));
}

QString RecordingFilterModel::genreCondition(int id)
{
    // For id 5 the set is the sub-genres of 5 plus 5 itself, so recordings filed directly under
    // the main genre match too.
    return SqlText::fill(QStringLiteral(" AND ps1.genre in ( select id from "
                                        "relation_sendung_genre_genre where main_id = %1 UNION "
                                        "select %1)"),
        {SqlText::id(id)});
}

QString RecordingFilterModel::categoryCondition(const FilterItem *item) const
{
    return item->type == 1 ? genreCondition(item->id) : QString();
}

QString RecordingFilterModel::matchingRows() const
{
    // The current category is left out, so choosing one genre does not remove the others from the
    // tree.
    QString out = statusCondition();
    if (!m_likeClause.isEmpty())
        out += QStringLiteral(" and ") + m_likeClause;
    return out;
}

void RecordingFilterModel::appendGenres(int type)
{
    const QString rows = matchingRows();
    // The first half maps sub-genres up to their main genre; the second adds genres that are no
    // one's sub-genre, which the first would miss.
    appendRows(SqlText::fill(
                   QStringLiteral("select id, name from define_sendung_genre where id in (select "
                                  "main_id from relation_sendung_genre_genre where id in ( select "
                                  "genre from %1 AS ps1 where %2) UNION select genre from %1 as "
                                  "ps1 where (%2) AND genre not in (select id from "
                                  "relation_sendung_genre_genre))"),
                   {m_table, rows}),
        type);
}

QString RecordingFilterModel::wherePart() const
{
    // Takes no lock, so the caller must hold m_mutex. Category conditions bring their own leading
    // " AND "; the search words do not.
    QString out = statusCondition();
    if (const FilterItem *item = currentItem())
        out += categoryCondition(item);
    if (!m_likeClause.isEmpty())
        out += QStringLiteral(" and ") + m_likeClause;
    return out;
}

QString RecordingFilterModel::ungroupedSelect() const
{
    QMutexLocker lock(&m_mutex);
    return QStringLiteral("select id from ") + m_table + QStringLiteral(" as ps1 where ") +
        wherePart() + QStringLiteral(" order by datum desc");
}

void RecordingFilterModel::createQueryListModel()
{
    QMutexLocker lock(&m_mutex);
    const QString where = wherePart();
    const bool newest = m_rowOrder == NewestFirst;
    // The inner rows carry their group; the outer select keeps one per group, named by the
    // newest (or earliest) recording of it (SQLite takes the bare columns from that row).
    const QString list = SqlText::fill(
        QStringLiteral("select id, %1(datum) as row_datum from ( select ps1.id as id, ps1.datum "
                       "as datum, IFNULL(-my_group.periodical_recording_id, ps1.id) as "
                       "die_gruppe from %2 as ps1 left join %3 as my_group on "
                       "my_group.sendungen_id = ps1.id where %4) group by die_gruppe order by "
                       "row_datum %5"),
        {newest ? QStringLiteral("max") : QStringLiteral("min"), m_table, m_groupTable, where,
            newest ? QStringLiteral("desc") : QStringLiteral("asc")});
    // The row's id replaces "?" and leads through its rule to the rule's other recordings,
    // filtered like the list. A recording without a rule yields no episodes.
    QString episodes = SqlText::fill(
        QStringLiteral("select id from %1 as ps1 where id in ( select sendungen_id from %2 where "
                       "periodical_recording_id in ( select periodical_recording_id from %2 "
                       "where sendungen_id = ? ) ) and %3"),
        {m_table, m_groupTable, where});
    if (m_orderedEpisodes)
        episodes += QStringLiteral(" order by datum asc");
    // Has to be set before publishing, so that an unchanged select is emitted as well.
    if (emitsAlways())
        m_dirty = true;
    // The semicolon is where ListModelSelect::parse() separates the list select from the episode
    // select.
    publishListSelect(list + QLatin1Char(';') + episodes);
}
