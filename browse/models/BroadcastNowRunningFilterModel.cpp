/*
 * Lists the own broadcasts that are on air at this moment, with a flat filter of one show-all item
 * and the genres that occur among them. The same two SQL fragments, on air and own, feed both the
 * genre query and the list, so the two agree on what counts as running. executeQuery() fills the
 * rows, and createQueryListModel() turns the current row and the like clause into a list statement
 * and an episode statement, published as one string.
 */
#include "browse/models/BroadcastNowRunningFilterModel.h"

#include "browse/models/BroadcastAbstractFilterModel.h"
#include "browse/models/FilterItem.h"
#include "browse/models/SearchWords.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>

namespace
{

// dauer is added as seconds: a start at 20:15 with 5400 runs until 21:45, both ends included.
// datum is compared as local time, so "now" needs 'localtime' as well.
const QString kOnAir = QStringLiteral(
    "datetime( 'now', 'localtime' ) between datetime( datum ) and datetime( strftime( '%s', "
    "datum ) + dauer, 'unixepoch' )");
// This begins with "and", so it has to follow another condition. The outer parentheses keep the
// "or" alternatives together when more conditions are appended.
const QString kOwn = QStringLiteral(
    " and ( id in ( select sendungen_id from pdb_group_recording ) OR ( status in ( 1, 3 ) )  OR "
    "(id in ( select sendungen_id from relation_sendung_wishlist where status != 2)))");

} // namespace

BroadcastNowRunningFilterModel::BroadcastNowRunningFilterModel(QObject *parent)
    : FlatFilterModel(parent)
{
    // Row 0 is the show-all item, which executeQuery() appends first. The rebuild can run here
    // because virtual calls in this constructor already reach this class's executeQuery().
    m_currentRow = 0;
    rebuildTree();
}

QString BroadcastNowRunningFilterModel::shortLikeClause(const QString &searchText)
{
    // One hit is enough: the broadcast's name or headline, its genre's name, its station's name,
    // or the name of a user genre the station belongs to.
    return SearchWords::clause(searchText,
        QStringLiteral("( pdb_sendungen.sendung_name like %1 or pdb_sendungen.vorschau_headline "
                       "like %1 or pdb_sendungen.genre in ( select id from define_sendung_genre "
                       "where name like %1 ) or pdb_sendungen.channel_id in ( select id from "
                       "rdb_channels where name like %1 or id in ( select channel_id from "
                       "relation_channel_user_genre where genre_id in ( select id from "
                       "define_user_genre where name like %1 ) ) ) )"));
}

void BroadcastNowRunningFilterModel::createLike()
{
    m_likeClause = shortLikeClause(m_searchString);
}

void BroadcastNowRunningFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    appendItem(tr("TEXT_FILTER_BROADCAST_ALL"), 0, 0);
    const QString like =
        m_likeClause.isEmpty() ? QString() : QStringLiteral(" and ") + m_likeClause;
    const QString running = kOnAir + kOwn + like;
    // The second branch wraps the condition in a select of its own, because the bare id in kOwn
    // would be ambiguous in the join of define_sendung_genre and pdb_sendungen.
    appendRows(SqlText::fill(
                   QStringLiteral("select id, name from define_sendung_genre where id in ( select "
                                  "main_id from relation_sendung_genre_genre where id in ( select "
                                  "genre from pdb_sendungen where %1) UNION  select "
                                  "define_sendung_genre.id from "
                                  "define_sendung_genre,pdb_sendungen where pdb_sendungen.genre = "
                                  "define_sendung_genre.id AND define_sendung_genre.id not in "
                                  "(select id from relation_sendung_genre_genre ) and "
                                  "pdb_sendungen.id in ( select id from pdb_sendungen where %1))"),
                   {running}),
        1);
}

void BroadcastNowRunningFilterModel::createQueryListModel()
{
    QMutexLocker lock(&m_mutex);
    // A row past the end of the tree (left by a rebuild) stands for the show-all item.
    const FilterItem *item = currentItem();
    QString restriction = kOwn;
    // Only genre rows, of type 1, narrow the list. Genre 4 matches broadcasts of genre 4 itself
    // and of the genres listed under main_id 4.
    if (item && item->type == 1) {
        restriction += SqlText::fill(QStringLiteral(" and genre in ( select id from "
                                                    "relation_sendung_genre_genre where main_id "
                                                    "= %1 UNION select %1)"),
            {SqlText::id(item->id)});
    }
    if (!m_likeClause.isEmpty())
        restriction += QStringLiteral(" and ") + m_likeClause;
    const QString list = QStringLiteral("select id from pdb_sendungen where ") + kOnAir +
        restriction + BroadcastAbstractFilterModel::streamCondition() +
        QStringLiteral(" order by datum asc");
    // The "?" takes the id of a listed broadcast. The on-air test applies again, so other episodes
    // of the series appear only while they are running.
    const QString episodes =
        QStringLiteral("select id from pdb_sendungen where  id in ( select "
                       "sendungen_id from pdb_group_recording where "
                       "periodical_recording_id in ( select periodical_recording_id "
                       "from pdb_group_recording where sendungen_id = ? ) ) and ") +
        kOnAir + restriction;
    publishListSelect(list + QLatin1Char(';') + episodes);
}
