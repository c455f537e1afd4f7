/*
 * Offers the wish lists as a flat tree and selects the broadcasts they found. executeQuery() fills
 * the tree with a show-all item of type 0 and one item of type 1 per wish list, whose id is the
 * wish list's. createQueryListModel() reads type and id back from the current item and publishes
 * the list select and the episode select as one string. Both methods use m_likeClause, so
 * createLike() has to run before them when the search words change.
 */
#include "browse/models/BroadcastWishListFilterModel.h"

#include "browse/models/BroadcastAbstractFilterModel.h"
#include "browse/models/BroadcastNowRunningFilterModel.h"
#include "browse/models/FilterItem.h"
#include "browse/models/SqlText.h"
#include "core/LogCategories.h"
#include "store/Database.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

BroadcastWishListFilterModel::BroadcastWishListFilterModel(QObject *parent)
    : FlatFilterModel(parent)
{
    m_currentRow = 0;
    // Called here and not left to a base constructor, because virtual calls made while a base is
    // being constructed do not reach the overrides of this class.
    rebuildTree();
}

void BroadcastWishListFilterModel::createLike()
{
    m_likeClause = BroadcastNowRunningFilterModel::shortLikeClause(m_searchString);
}

void BroadcastWishListFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    appendItem(tr("TEXT_FILTER_SENDUNGEN_WISHLIST_ALL"), 0, 0);
    // Only hits that are not recorded and whose station streams count. Without a search
    // every wish list is offered, one still waiting for its first hits with (0): a list the
    // user just saved must be there to see and to delete. A search offers only the wish
    // lists with hits that match it.
    const bool searching = !m_likeClause.isEmpty();
    // This belongs to the join's on clause. In the where clause it would drop the wish lists
    // without hits, whose broadcast columns are null.
    const QString hitCondition = BroadcastAbstractFilterModel::streamCondition() +
        (searching ? QStringLiteral(" and ") + m_likeClause : QString());
    // The count skips nulls, so a wish list without hits gets 0, and distinct counts a broadcast
    // once even if it is joined twice. Of three hits on streaming stations, one of them with
    // status 2, two are counted.
    m_treeSelect =
        QStringLiteral("select pdb_periodical_recording.id, pdb_periodical_recording.stichwort, "
                       "count( distinct pdb_sendungen.id ) as size, "
                       "pdb_periodical_recording.genre_id from pdb_periodical_recording left "
                       "join relation_sendung_wishlist on pdb_periodical_recording.id = "
                       "relation_sendung_wishlist.pdb_periodical_recording_id left join "
                       "pdb_sendungen on pdb_sendungen.id = relation_sendung_wishlist.sendungen_id "
                       "AND pdb_sendungen.status != 2") +
        hitCondition + QStringLiteral(" where eintrag_typ = 3") +
        (searching ? QStringLiteral(" and pdb_sendungen.id is not null") : QString()) +
        QStringLiteral(" group by 1, 2 order by 2");
    QSqlDatabase db = Database::instance()->connection();
    QSqlQuery q(db);
    if (!q.exec(m_treeSelect)) {
        qCDebug(lcBrowse) << "wish lists: tree select failed" << q.lastError().text();
        // After a failed select the tree still holds the show-all item.
        return;
    }
    QSqlQuery genre(db);
    genre.prepare(QStringLiteral("select name from define_sendung_genre where id = ?"));
    while (q.next()) {
        QString name = q.value(1).toString();
        genre.addBindValue(q.value(3).toInt());
        // Keyword "moon" with genre "Film" and two hits becomes "moon + Film (2)". Without a
        // keyword it is "Film (2)", and without a matching genre row "moon (2)".
        if (genre.exec() && genre.next()) {
            if (!name.isEmpty())
                name += QStringLiteral(" + ");
            name += genre.value(0).toString();
        }
        name += QStringLiteral(" (") + q.value(2).toString() + QLatin1Char(')');
        appendItem(name, 1, q.value(0).toInt());
    }
}

void BroadcastWishListFilterModel::createQueryListModel()
{
    QMutexLocker lock(&m_mutex);
    // A row past the end of the tree (left by a rebuild) stands for the show-all item.
    const FilterItem *item = currentItem();
    const QString w = item && item->type == 1
        ? QStringLiteral("and pdb_periodical_recording_id = ") + SqlText::id(item->id)
        : QString();
    // For show-all w is empty and the hits of all entries with eintrag_typ 3 count; otherwise w
    // narrows the inner select to one wish list.
    const QString hits =
        QStringLiteral("id in ( select sendungen_id from relation_sendung_wishlist "
                       "where pdb_periodical_recording_id in ( select id from "
                       "pdb_periodical_recording where eintrag_typ = 3 ) ") +
        w + QStringLiteral(")") + BroadcastAbstractFilterModel::streamCondition();
    const QString like =
        m_likeClause.isEmpty() ? QString() : QStringLiteral(" and ") + m_likeClause;
    const QString list = QStringLiteral("select id from pdb_sendungen where status != 2 AND ") +
        hits + like + QStringLiteral(" order by datum asc");
    // Episodes pass the same hit and search conditions as the list, so a broadcast of the same
    // group that no wish list found is not among them.
    const QString episodes =
        QStringLiteral("select id from pdb_sendungen where status != 2 AND id in ( "
                       "select sendungen_id from pdb_group_recording where "
                       "periodical_recording_id in ( select periodical_recording_id "
                       "from pdb_group_recording where sendungen_id = ? ) ) and ") +
        hits + like + QStringLiteral(" order by datum asc");
    publishListSelect(list + QLatin1Char(';') + episodes);
}
