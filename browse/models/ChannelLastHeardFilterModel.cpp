/*
 * Composes the SQL for the stations heard last: a genre tree and a station list, both narrowed by
 * the search text. The text is turned into m_likeClause, which both selects embed, so it has to be
 * built before either of them. The tree query runs here and fills the items, while the list select
 * is only put together and handed to publishListSelect(). m_currentRow ties the two: row 0 stands
 * for all stations, a higher row for the genre item whose id narrows the list. The static clause
 * builder keeps no state, and other station filters use it too.
 */
#include "browse/models/ChannelLastHeardFilterModel.h"

#include "browse/models/FilterItem.h"
#include "browse/models/SearchWords.h"
#include "browse/models/SqlText.h"
#include "core/LogCategories.h"
#include "store/Database.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace
{

// The places a station's word may be found; %1 is the word's LIKE literal, %2 the place for
// the description, %3 to %7 the columns (channel name, broadcaster name, type, country, channel).
// The description, the longest text and for kept hits a lookup, is tested last: a row found by
// a name or a list is not read further.
const QString kWordCondition =
    QStringLiteral("(%3 like %1"
                   " OR %4 like %1"
                   " OR %5 in ( select id from define_stationtyp where name like %1 )"
                   " OR %6 in ( select id from define_land where name like %1 )"
                   " OR %7 in ( select channel_id from relation_channel_sprachen where sprachen_id"
                   " in ( select id from define_sprache where name like %1 ) )"
                   " OR %7 in ( select channel_id from relation_channel_genre where genre_id"
                   " in ( select id from define_genre where name like %1 ) )%2)");

// Each word gets a bracketed group and the groups are joined with "and": all words must match, but
// each may do so in a different place. For "jazz paris" a genre can supply the first word and the
// channel's name the second.
QString wordsCondition(const QStringList &words, bool withDescription,
    const ChannelLastHeardFilterModel::StationColumns &columns)
{
    const QString description = withDescription
        ? QStringLiteral(" OR ") + columns.description + QStringLiteral(" like %1")
        : QString();
    QStringList conditions;
    for (const QString &word : words) {
        const QString literal = SqlText::likeContains(word);
        // The description part carries a %1 of its own, so it gets the literal before it goes in
        // as %2.
        conditions << SqlText::fill(kWordCondition,
            {literal, SqlText::fill(description, {literal}), columns.channelName,
                columns.stationName, columns.typeId, columns.countryId, columns.channelId});
    }
    return conditions.join(QStringLiteral(" and "));
}

// Together with hasLowerUmlaut() this decides which words get a second spelling; other letters
// outside ASCII, such as é, get none.
bool hasUpperUmlaut(const QString &word)
{
    return word.contains(QChar(0xC4)) || word.contains(QChar(0xD6)) || word.contains(QChar(0xDC));
}

bool hasLowerUmlaut(const QString &word)
{
    return word.contains(QChar(0xE4)) || word.contains(QChar(0xF6)) || word.contains(QChar(0xFC));
}

} // namespace

ChannelLastHeardFilterModel::ChannelLastHeardFilterModel(QObject *parent)
    : AbstractFilterModel(parent)
{
    m_currentRow = 0;
    rebuildTree();
}

QString ChannelLastHeardFilterModel::stationLikeClause(
    const QString &searchText, bool withDescription)
{
    return stationLikeClause(searchText, withDescription, StationColumns());
}

// "Köln" gives the tests for "Köln" OR the tests for "KÖLN"; "Radio" has no umlaut and gives one
// set of tests.
QString ChannelLastHeardFilterModel::stationLikeClause(
    const QString &searchText, bool withDescription, const StationColumns &columns)
{
    const QStringList words = SearchWords::words(searchText);
    if (words.isEmpty())
        return QString();
    QStringList alternatives;
    bool anyUmlaut = false;
    for (const QString &word : words) {
        // A word holding both cases counts as upper case and is lowered whole. The ASCII letters
        // change too, which does not matter because SQLite's LIKE ignores their case by default.
        if (hasUpperUmlaut(word)) {
            alternatives << word.toLower();
            anyUmlaut = true;
        } else if (hasLowerUmlaut(word)) {
            alternatives << word.toUpper();
            anyUmlaut = true;
        } else {
            alternatives << word;
        }
    }
    const QString first = wordsCondition(words, withDescription, columns);
    if (!anyUmlaut)
        return first;
    // The outer brackets keep the OR together when a caller joins the clause to further conditions
    // with "and".
    return QStringLiteral("((") + first + QStringLiteral(") OR (") +
        wordsCondition(alternatives, withDescription, columns) + QStringLiteral("))");
}

void ChannelLastHeardFilterModel::createLike()
{
    m_likeClause = stationLikeClause(m_searchString);
}

void ChannelLastHeardFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    // Show-all has to be row 0, since createQueryListModel() looks up a genre only for rows above
    // 0. It is also the one item left when the select below fails.
    appendItem(tr("TEXT_FILTER_STATIONALL"), 0, -1);
    // The main genres of the genres of the stations heard last, and those of their genres that
    // belong to no main genre.
    static const QString treeTemplate = QStringLiteral(
        "select define_genre.id, define_genre.name from define_genre where define_genre.id in "
        "( select main_id from relation_genre_genre where id in ( select genre_id from "
        "relation_channel_genre where channel_id in ( select id from rdb_recent_sender ) %1 ) "
        "UNION select id from define_genre where id not in (select id from relation_genre_genre ) "
        "AND id in  ( select genre_id from relation_channel_genre where channel_id in ( select id "
        "from rdb_recent_sender ) %1 ) ) order by sequence");
    // The leading "and" continues the channel_id test before each %1, so main genres and genres
    // without one are narrowed alike. Empty text leaves the select valid.
    const QString narrowing = m_likeClause.isEmpty()
        ? QString()
        : QStringLiteral("and channel_id in ( select rdb_channels.id as id from rdb_channels join "
                         "rdb_stations on rdb_channels.station_id = rdb_stations.id where ") +
            m_likeClause + QStringLiteral(" ) ");
    m_treeSelect = SqlText::fill(treeTemplate, {narrowing});
    QSqlQuery q(Database::instance()->connection());
    if (!q.exec(m_treeSelect)) {
        qCDebug(lcBrowse) << "last heard: tree select failed" << q.lastError().text();
        return;
    }
    while (q.next())
        appendItem(q.value(1).toString(), 1, q.value(0).toInt());
}

void ChannelLastHeardFilterModel::clicked(const QModelIndex &index)
{
    m_currentRow = index.isValid() ? index.row() : 0;
    if (m_dirty)
        update();
    createQueryListModel();
    Q_EMIT itemExpanded(this->index(m_currentRow, 0));
}

// createLike() comes first because the list select and the tree query both read m_likeClause.
void ChannelLastHeardFilterModel::setSearchString(const QString &text)
{
    m_searchString = text;
    createLike();
    createQueryListModel();
    update();
}

void ChannelLastHeardFilterModel::createQueryListModel()
{
    QMutexLocker lock(&m_mutex);
    QString select;
    // Show-all without a search needs no catalogue tables and takes the short select below.
    if (m_currentRow > 0 || !m_likeClause.isEmpty()) {
        QString base = QStringLiteral(
            "select rdb_channels.id from rdb_channels join rdb_recent_sender on rdb_channels.id = "
            "rdb_recent_sender.id %1 order by rdb_recent_sender.position desc");
        if (!m_likeClause.isEmpty()) {
            // The broadcaster's table is joined only for a search, whose clause reads its columns.
            // The %1 at the end of the join text keeps a place open for the condition.
            base = SqlText::fill(base,
                {QStringLiteral("join rdb_stations on rdb_channels.station_id = rdb_stations.id "
                                "%1 ")});
        }
        QString condition;
        // A row without an item gives null here, and the list is then not narrowed by genre.
        const FilterItem *genre = m_currentRow > 0 ? topLevelItem(m_currentRow) : nullptr;
        if (genre) {
            const QString id = SqlText::id(genre->id);
            // The second test is needed for tree items that are genres without a main genre: they
            // have no sub-genres to find, so stations are matched by the genre's own id.
            condition = SqlText::fill(
                QStringLiteral("where (rdb_channels.id in ( select channel_id from "
                               "relation_channel_genre where genre_id in ( select id from "
                               "relation_genre_genre where main_id = %1 ) ) OR rdb_channels.id in "
                               "( select channel_id from relation_channel_genre where genre_id = "
                               "%1))"),
                {id});
        }
        if (!m_likeClause.isEmpty()) {
            // The genre test is bracketed, so the search clause applies to both of its halves.
            condition += condition.isEmpty() ? QStringLiteral("where ") : QStringLiteral(" and ");
            condition += m_likeClause;
        }
        // The words go in last, in one pass.
        select = SqlText::fill(base, {condition});
    } else {
        select = QStringLiteral("select id from rdb_recent_sender order by position desc");
    }
    publishListSelect(select, QStringLiteral(" Limit ") + QString::number(ListLimit));
}
