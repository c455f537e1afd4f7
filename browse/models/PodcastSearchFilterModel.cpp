/*
 * Turns the choices in a category tree and the search words into SQL over the podcast catalogue.
 * createTreeSelect() picks the builder for a category, which leaves the select for its entries in
 * m_treeSelect; createQueryListModel() combines the same choices into the select of the result
 * list. The genre and language builders narrow their entries by what is chosen in the other
 * categories. A new search text must pass through createLike() first, because the builders read
 * m_likeClause and not the text itself.
 */
#include "browse/models/PodcastSearchFilterModel.h"

#include "browse/models/FilterItem.h"
#include "browse/models/SearchWords.h"
#include "browse/models/SqlText.h"

#include <QMutexLocker>
#include <QSqlQuery>

PodcastSearchFilterModel::PodcastSearchFilterModel(QObject *parent)
    : CategoryFilterModel(parent)
{
    addCategory(tr("TEXT_FILTER_GENRE"), GenreKind);
    addCategory(tr("TEXT_FILTER_LANGUAGE"), LanguageKind);
}

QString PodcastSearchFilterModel::getListSelectString() const
{
    // The constant condition lets callers append " and ..." without checking whether they are the
    // first. An override has to end in a where part too and return a single id column, since the
    // select is also placed inside "id in (...)"; an empty string means there is no list.
    return QStringLiteral("select id from pdb_podcasts where 1 ");
}

void PodcastSearchFilterModel::createLike()
{
    // This clause has no leading "and"; the builders test it for emptiness and add the joining
    // word themselves. Its columns are qualified with pdb_podcasts, so it fits in selects on that
    // table.
    m_likeClause = SearchWords::clause(m_searchString,
        QStringLiteral("( pdb_podcasts.titel like %1 or pdb_podcasts.sprache_id in ( select id "
                       "from define_sprache where name like %1 ) or pdb_podcasts.description "
                       "like %1 or pdb_podcasts.id in ( select podcast_id from "
                       "relation_podcast_genre where genre_id in ( select id from "
                       "define_podcast_genre where name like %1 ) ) or pdb_podcasts.id in ( "
                       "select podcast_id from pdb_podcast_folgen where titel like %1 or "
                       "description like %1 ) or pdb_podcasts.channel_id in ( select "
                       "rdb_channels.id from rdb_channels,rdb_stations where rdb_stations.id = "
                       "rdb_channels.station_id AND rdb_stations.name like %1 ) )"));
}

void PodcastSearchFilterModel::setSearchString(const QString &text)
{
    m_searchString = text;
    {
        // The lock covers just the reset and is released before clicked(), as the select builders
        // take m_mutex themselves.
        QMutexLocker lock(&m_mutex);
        beginResetModel();
        dropEntries();
        endResetModel();
    }
    // Has to run before clicked(), or a select built from there would still carry the previous
    // words.
    createLike();
    clicked(index(m_currentRow, 0));
}

void PodcastSearchFilterModel::createTreeSelect(int kind)
{
    // A kind that matches none of these leaves m_treeSelect as it was.
    if (kind == GenreKind)
        createQueryGenre();
    else if (kind == LanguageKind)
        createQueryLanguage();
    else if (kind == StationKind)
        createQueryStation();
}

QString PodcastSearchFilterModel::entryName(int kind, const QSqlQuery &row) const
{
    // Column 1 is the name, as the tree selects here deliver id and name in that order.
    const QString name = row.value(1).toString();
    return kind == StationKind ? SearchWords::withoutLiveSuffix(name, Qt::CaseInsensitive) : name;
}

void PodcastSearchFilterModel::createQueryStation()
{
    // There are no station entries at this level; clearing keeps the select of another category
    // from being taken for the station's.
    m_treeSelect.clear();
}

QString PodcastSearchFilterModel::genreCondition() const
{
    // Reads the tree without locking, so the caller must hold m_mutex. The result starts with "
    // and ", ready to follow another condition, and is empty when no genre is chosen.
    const FilterItem *genre = chosen(GenreKind);
    if (!genre)
        return QString();
    const QString id = SqlText::id(genre->id);
    // State 1 is a chosen main genre: with id 4 it matches podcasts in the genres whose main_id is
    // 4. Otherwise the id is a sub-genre and is compared with genre_id directly.
    if (genre->state == 1) {
        return QStringLiteral(" and id in ( select podcast_id from relation_podcast_genre where "
                              "genre_id in ( select id from relation_podcast_genre_genre where "
                              "main_id = ") +
            id + QStringLiteral(" ) )");
    }
    return QStringLiteral(" and id in ( select podcast_id from relation_podcast_genre where "
                          "genre_id = ") +
        id + QStringLiteral(" )");
}

void PodcastSearchFilterModel::createQueryGenre()
{
    QMutexLocker lock(&m_mutex);
    m_treeSelect.clear();
    const FilterItem *genre = topLevelItem(indexByType(GenreKind));
    // The state tells how deep the choice is: 0 offers main genres, 1 the sub-genres of the chosen
    // one. From 2 on there is nothing below, and the select stays empty as cleared above.
    if (!genre || genre->state >= 2)
        return;
    const FilterItem *language = chosen(LanguageKind);
    const FilterItem *station = chosen(StationKind);
    // Opens two brackets that the user of this prefix must close after its own condition. The
    // leading id is a sub-genre in both branches, though it belongs to
    // relation_podcast_genre_genre in the first and to define_podcast_genre in the second.
    const QString podcastsOf = QStringLiteral(
        "id in ( select genre_id from relation_podcast_genre where podcast_id in ( select id "
        "from pdb_podcasts where ");
    QString list;
    if (genre->state == 0) {
        // The conditions are separate subselects joined by "and", so different podcasts of one
        // sub-genre may meet them. With none, the where part is left out and the main genres are
        // not narrowed.
        QStringList conditions;
        if (language)
            conditions << podcastsOf + QStringLiteral("sprache_id = ") + SqlText::id(language->id) +
                    QStringLiteral(" ) )");
        if (station)
            conditions << podcastsOf + QStringLiteral("channel_id = ") + SqlText::id(station->id) +
                    QStringLiteral(" ) )");
        if (!m_likeClause.isEmpty())
            conditions << podcastsOf + m_likeClause + QStringLiteral(" ) )");
        list = QStringLiteral("( select main_id from relation_podcast_genre_genre ") +
            (conditions.isEmpty()
                    ? QString()
                    : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "))) +
            QStringLiteral(")");
    } else {
        // The list is already closed here, so what follows is added to the outer select and not
        // inside the brackets.
        list = QStringLiteral("( select id from relation_podcast_genre_genre where main_id = ") +
            SqlText::id(genre->id) + QStringLiteral(" )");
        if (language) {
            list += QStringLiteral(" and ") + podcastsOf + QStringLiteral("sprache_id = ") +
                SqlText::id(language->id) + QStringLiteral(" ))");
            // The words narrow the sub-genres together with a chosen language.
            if (!m_likeClause.isEmpty())
                list +=
                    QStringLiteral(" and ") + podcastsOf + m_likeClause + QStringLiteral(" ) )");
        }
        if (station) {
            list += QStringLiteral(" and ") + podcastsOf + QStringLiteral("channel_id = ") +
                SqlText::id(station->id) + QStringLiteral(" ) )");
        }
    }
    m_treeSelect = QStringLiteral("select id, name from define_podcast_genre where id in ") + list +
        QStringLiteral(" order by sequence");
}

void PodcastSearchFilterModel::createQueryLanguage()
{
    QMutexLocker lock(&m_mutex);
    const QString base = getListSelectString();
    // A derived class without a base select gets no language entries, and an earlier select does
    // not linger.
    if (base.isEmpty()) {
        m_treeSelect.clear();
        return;
    }
    QString select = QStringLiteral("select id, name from define_sprache where id in ( select "
                                    "sprache_id from pdb_podcasts where id in (") +
        base + QStringLiteral(")) ");
    if (chosen(GenreKind)) {
        // The condition comes right after "where" here, so its leading " and " is cut off: " and
        // id in (...)" becomes "id in (...)". That id is then the podcast's, not the language's.
        const QString inner = genreCondition().mid(QStringLiteral(" and ").size());
        select += QStringLiteral(" and id in ( select sprache_id from pdb_podcasts where ") +
            inner + QStringLiteral(" )");
    }
    if (const FilterItem *station = chosen(StationKind)) {
        select += QStringLiteral(" and id in ( select sprache_id from pdb_podcasts where id in (") +
            base + QStringLiteral(") AND channel_id = ") + SqlText::id(station->id) +
            QStringLiteral(")");
    }
    // The words are tested on podcasts and mapped to their language, because define_sprache has
    // none of the clause's columns.
    if (!m_likeClause.isEmpty()) {
        select += QStringLiteral(" and id in ( select sprache_id from pdb_podcasts where ") +
            m_likeClause + QStringLiteral(" )");
    }
    m_treeSelect = select + QStringLiteral(" order by define_sprache.name");
}

void PodcastSearchFilterModel::createQueryListModel()
{
    const QString base = getListSelectString();
    QMutexLocker lock(&m_mutex);
    if (base.isEmpty()) {
        // An empty select is published instead of nothing, so the list does not keep the previous
        // result.
        publishListSelect(emptySelect());
        return;
    }
    QString select = base + genreCondition();
    if (const FilterItem *language = chosen(LanguageKind))
        select += QStringLiteral(" and sprache_id = ") + SqlText::id(language->id);
    // A station narrows the list at state 1 alone, while a chosen language counts in any state.
    if (const FilterItem *station = chosen(StationKind); station && station->state == 1)
        select += QStringLiteral(" and channel_id = ") + SqlText::id(station->id);
    if (!m_likeClause.isEmpty())
        select += QStringLiteral(" and ") + m_likeClause;
    // The order goes last because all conditions before it extend the where part.
    publishListSelect(select + QStringLiteral(" order by pdb_podcasts.titel"));
}
