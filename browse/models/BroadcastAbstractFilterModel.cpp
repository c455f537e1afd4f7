/*
 * Builds the SQL fragments that narrow broadcast lists by genre, day, station and search text.
 * Each condition function returns either an empty string or text starting with " and ", so
 * subclasses can join them in any order behind an existing where clause. A new search text drops
 * the tree's entries, renews the like clause and then runs clicked() on the current row.
 * createTreeSelect() picks the function that sets m_treeSelect for a kind.
 */
#include "browse/models/BroadcastAbstractFilterModel.h"

#include "browse/models/FilterItem.h"
#include "browse/models/SearchWords.h"
#include "browse/models/SqlText.h"

#include <QDate>
#include <QLocale>
#include <QMutexLocker>
#include <QSqlQuery>

BroadcastAbstractFilterModel::BroadcastAbstractFilterModel(QObject *parent)
    : CategoryFilterModel(parent)
{
    addCategory(tr("TEXT_FILTER_GENRE"), GenreKind);
    addCategory(tr("TEXT_FILTER_DAY"), DayKind);
}

QString BroadcastAbstractFilterModel::dayOffset(const QString &column)
{
    // Both days in local time: with UTC "now" the offset is a day off between the two
    // midnights.
    return QStringLiteral("julianday( ") + column +
        QStringLiteral(", 'start of day' ) - julianday( 'now', 'localtime', 'start of day' )");
}

QString BroadcastAbstractFilterModel::dayName(int offset)
{
    if (offset == 0)
        return tr("TEXT_FILTER_DAY_TODAY");
    if (offset == 1)
        return tr("TEXT_FILTER_DAY_TOMORROW");
    // The locale of the interface language: QDate's own names are English only.
    return QLocale().toString(QDate::currentDate().addDays(offset), QStringLiteral("ddd, dd.MM."));
}

QString BroadcastAbstractFilterModel::streamCondition(const QString &table)
{
    return QStringLiteral(" AND (select count(*) from rdb_channels,rdb_streams where "
                          "rdb_streams.channel_id = rdb_channels.id AND format_id=3 AND "
                          "rdb_channels.id=") +
        table + QStringLiteral(".channel_id) > 0 ");
}

void BroadcastAbstractFilterModel::createLike()
{
    m_likeClause = SearchWords::clause(
        m_searchString, SearchWords::broadcastWord(QStringLiteral("pdb_sendungen")));
}

void BroadcastAbstractFilterModel::createQueryStation()
{
    m_treeSelect.clear();
}

void BroadcastAbstractFilterModel::createTreeSelect(int kind)
{
    if (kind == GenreKind)
        createQueryGenre();
    else if (kind == DayKind)
        createQueryDay();
    else if (kind == StationKind)
        createQueryStation();
}

QString BroadcastAbstractFilterModel::entryName(int kind, const QSqlQuery &row) const
{
    // The day offset arrives in column 0 as a real number: 1.0 becomes 1 and is named tomorrow.
    // The other kinds carry their name in column 1.
    if (kind == DayKind)
        return dayName(int(row.value(0).toDouble()));
    if (kind == StationKind)
        return SearchWords::withoutLiveSuffix(row.value(1).toString());
    return row.value(1).toString();
}

void BroadcastAbstractFilterModel::setSearchString(const QString &text)
{
    m_searchString = text;
    {
        QMutexLocker lock(&m_mutex);
        beginResetModel();
        // The entries belong to the old search text. They go inside a reset because views may
        // still hold indexes to them.
        dropEntries();
        endResetModel();
        if (!m_currentOpen)
            m_currentRow = -1;
    }
    // The clause has to be ready before clicked() leads to new selects. With m_currentRow at -1,
    // the index passed on is invalid.
    createLike();
    clicked(index(m_currentRow, 0));
}

QString BroadcastAbstractFilterModel::genreCondition() const
{
    const FilterItem *genre = chosen(GenreKind);
    if (!genre)
        return QString();
    // State 2 stands for a chosen sub-genre, which must match exactly. Otherwise a main genre
    // covers itself and its sub-genres: id 5 matches the ids listed under main_id 5, and 5 itself.
    if (genre->state == 2)
        return QStringLiteral(" and genre = ") + SqlText::id(genre->id);
    return SqlText::fill(QStringLiteral(" and genre in ( select id from "
                                        "relation_sendung_genre_genre where main_id = %1 UNION "
                                        "select %1)"),
        {SqlText::id(genre->id)});
}

QString BroadcastAbstractFilterModel::dayCondition() const
{
    const FilterItem *day = chosen(DayKind);
    // Both sides of the subtraction in dayOffset() are cut to the start of the day, so the
    // difference is a whole number and can be compared with "=".
    return day
        ? QStringLiteral(" and ") + dayOffset() + QStringLiteral(" = ") + SqlText::id(day->id)
        : QString();
}

QString BroadcastAbstractFilterModel::stationCondition() const
{
    const FilterItem *station = chosen(StationKind);
    return station ? QStringLiteral(" and channel_id = ") + SqlText::id(station->id) : QString();
}

QString BroadcastAbstractFilterModel::likeCondition() const
{
    return m_likeClause.isEmpty() ? QString() : QStringLiteral(" and ") + m_likeClause;
}
