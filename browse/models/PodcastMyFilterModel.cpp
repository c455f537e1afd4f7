/*
 * Builds the filter tree and the list select for subscribed podcasts, those with podcast_status 1.
 * Tree items carry a type and an id: executeQuery() hands them out and createQueryListModel()
 * turns the current item's pair back into a condition, so the type numbers must agree in both.
 * createLike() leaves the search words in m_likeClause, which both methods append to their
 * selects. m_mutex is held while the tree is filled and while its current item is read.
 */
#include "browse/models/PodcastMyFilterModel.h"

#include "browse/models/FilterItem.h"
#include "browse/models/SearchWords.h"
#include "browse/models/SqlText.h"
#include "store/Database.h"

#include <QMutexLocker>
#include <QSqlQuery>

PodcastMyFilterModel::PodcastMyFilterModel(QObject *parent)
    : FlatFilterModel(parent)
{
    m_currentRow = 0;
    // Called from this constructor because the overrides of this class cannot be reached while the
    // base constructor runs.
    rebuildTree();
}

void PodcastMyFilterModel::createLike()
{
    // The callers append this clause straight after a complete condition without a joining word,
    // hence andClause() and not clause().
    m_likeClause = SearchWords::andClause(m_searchString,
        QStringLiteral("( pdb_podcasts.titel like %1 or pdb_podcasts.sprache_id in ( select id "
                       "from define_sprache where name like %1 ) or pdb_podcasts.id in ( select "
                       "podcast_id from relation_podcast_genre where genre_id in ( select id "
                       "from define_podcast_genre where name like %1 ) ) or "
                       "pdb_podcasts.channel_id in ( select id from rdb_channels where name like "
                       "%1 ) or pdb_podcasts.id in ( select podcast_id from pdb_podcast_folgen "
                       "where titel like %1) or pdb_podcasts.id in ( select podcast_id from "
                       "relation_podcast_user_genre where genre_id in ( select id from "
                       "define_user_genre where name like %1 ) ) )"));
}

void PodcastMyFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    clearTree();
    appendItem(tr("TEXT_FILTER_ALL"), 0, 0);
    QSqlQuery own(Database::instance()->connection());
    // Own podcasts are those with an id above 1000000. The count looks at neither the subscription
    // nor the search words, and the list select later goes by type 3, not by the id -2.
    if (own.exec(QStringLiteral("select count(1) from pdb_podcasts where id > 1000000")) &&
        own.next() && own.value(0).toInt() != 0)
        appendItem(tr("TEXT_FILTER_PODOWN"), 3, -2);
    const QString subscribed =
        QStringLiteral("select id from pdb_podcasts where podcast_status = 1") + m_likeClause;
    appendRows(QStringLiteral("select id, name from define_user_genre where id in ( select "
                              "genre_id from relation_podcast_user_genre where podcast_id in ( ") +
            subscribed + QStringLiteral(") )"),
        1);
    // The genres of the podcasts are mapped up to their main_id, so the tree offers main genres
    // here.
    appendRows(QStringLiteral("select id, name from define_podcast_genre where id in ( select "
                              "main_id from relation_podcast_genre_genre where id in ( select "
                              "genre_id from relation_podcast_genre where podcast_id in ( ") +
            subscribed + QStringLiteral(") ) )"),
        2);
}

void PodcastMyFilterModel::createQueryListModel()
{
    QMutexLocker lock(&m_mutex);
    // A row past the end of the tree (left by a rebuild) stands for the show-all item.
    const FilterItem *item = currentItem();
    QString select = QStringLiteral("select id from pdb_podcasts where podcast_status = 1");
    const QString id = SqlText::id(item ? item->id : 0);
    // Type 1 with id 7 gives "genre_id = 7" on the user genres, type 2 with id 7 takes the
    // podcasts of all genres below main genre 7. Type 0 adds nothing and leaves all subscribed
    // podcasts.
    switch (item ? item->type : 0) {
    case 1:
        select += QStringLiteral(" and id in ( select podcast_id from relation_podcast_user_genre "
                                 "where genre_id = ") +
            id + QStringLiteral(" )");
        break;
    case 2:
        select += QStringLiteral(" and id in ( select podcast_id from relation_podcast_genre where "
                                 "genre_id in ( select id from relation_podcast_genre_genre where "
                                 "main_id = ") +
            id + QStringLiteral(" ) )");
        break;
    case 3:
        select += QStringLiteral(" and id >1000000");
        break;
    default:
        break;
    }
    publishListSelect(select + m_likeClause);
}
