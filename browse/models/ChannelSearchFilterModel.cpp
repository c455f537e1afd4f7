#include "browse/models/ChannelSearchFilterModel.h"

#include "browse/models/ChannelLastHeardFilterModel.h"
#include "browse/models/FilterItem.h"
#include "browse/models/SearchWords.h"
#include "browse/models/SqlText.h"
#include "browse/models/StationSearchIndex.h"
#include "core/LogCategories.h"
#include "store/Database.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

// The list's own base select.
const QString kListChannels =
    QStringLiteral("rdb_channels join rdb_stations on rdb_stations.id = rdb_channels.station_id ");
const QString kListBase = QStringLiteral("select distinct rdb_channels.id as id from ") +
    kListChannels +
    QStringLiteral("join rdb_streams on rdb_streams.channel_id = rdb_channels.id AND format_id=3 ");

// What the search keeps of a station beside its hit: the values its word test and its scores
// read (the description is looked up when needed).
const QString kKeptValues =
    QStringLiteral("rdb_stations.name as station_name, rdb_channels.name as channel_name, "
                   "rdb_stations.typ_id as typ_id, rdb_stations.land_id as land_id");

// The columns of the kept hits (_temp_hits), in the order both hits selects give them.
const QString kKeptColumns = QStringLiteral("id, station_name, channel_name, typ_id, land_id");

// Where the word test reads a kept hit's values (the kept hits are "h").
ChannelLastHeardFilterModel::StationColumns keptStationColumns()
{
    ChannelLastHeardFilterModel::StationColumns columns;
    columns.channelName = QStringLiteral("h.channel_name");
    columns.stationName = QStringLiteral("h.station_name");
    columns.description =
        QStringLiteral("( select description from rdb_channels where rdb_channels.id = h.id )");
    columns.typeId = QStringLiteral("h.typ_id");
    columns.countryId = QStringLiteral("h.land_id");
    columns.channelId = QStringLiteral("h.id");
    return columns;
}

// The conditions a chosen root entry puts on the value lists of the other categories.
const QString kTypeCondition = QStringLiteral("rdb_stations.typ_id = %1");
const QString kLanguageCondition = QStringLiteral(
    "rdb_channels.id in ( select channel_id from relation_channel_sprachen where sprachen_id = "
    "%1 )");
const QString kCountryGroupCondition =
    QStringLiteral("rdb_stations.land_id in ( select id from relation_land_land where main_id = "
                   "%1 )");
const QString kCountryMemberCondition = QStringLiteral("rdb_stations.land_id = %1");
const QString kGenreGroupCondition = QStringLiteral(
    "rdb_channels.id in ( select channel_id from relation_channel_genre where genre_id in ( "
    "select id from relation_genre_genre where main_id = %1 ) OR genre_id in(%1) )");
const QString kGenreMemberCondition = QStringLiteral(
    "rdb_channels.id in ( select channel_id from relation_channel_genre where genre_id = %1 )");

// Positions and states that give a condition: (position * 10 + state, text).
constexpr int key(int position, int state)
{
    return position * 10 + state;
}

// The choices that narrow the genre lists and the country lists.
QList<QPair<int, QString>> genreListChoices()
{
    return {{key(3, 1), kTypeCondition}, {key(2, 1), kLanguageCondition},
        {key(1, 1), kCountryGroupCondition}, {key(1, 2), kCountryMemberCondition}};
}

QList<QPair<int, QString>> countryListChoices()
{
    return {{key(3, 1), kTypeCondition}, {key(2, 1), kLanguageCondition},
        {key(0, 1), kGenreGroupCondition}, {key(0, 2), kGenreMemberCondition}};
}

} // namespace

ChannelSearchFilterModel::ChannelSearchFilterModel(QObject *parent)
    : AbstractFilterModel(parent)
{
    const char *const names[] = {QT_TRANSLATE_NOOP("ChannelSearchFilterModel", "TEXT_FILTER_GENRE"),
        QT_TRANSLATE_NOOP("ChannelSearchFilterModel", "TEXT_FILTER_COUNTRY"),
        QT_TRANSLATE_NOOP("ChannelSearchFilterModel", "TEXT_FILTER_LANGUAGE"),
        QT_TRANSLATE_NOOP("ChannelSearchFilterModel", "TEXT_FILTER_TYPE")};
    for (int type = 0; type < 4; ++type)
        m_categoryItems[type] = appendItem(tr(names[type]), type, -1, 0);
}

ChannelSearchFilterModel::~ChannelSearchFilterModel()
{
    // The base frees the root's tree; what stands outside it is freed here, once.
    QList<FilterItem *> outside;
    for (FilterItem *item : m_categoryItems) {
        if (root()->rowOf(item) < 0 && !outside.contains(item))
            outside << item;
    }
    for (FilterItem *item : m_savedGroupItems) {
        if (item && root()->rowOf(item) < 0 && !outside.contains(item))
            outside << item;
    }
    m_categoryItems = {};
    m_savedGroupItems = {};
    for (FilterItem *item : std::as_const(outside)) {
        releaseChildren(item);
        delete item;
    }
}

QString ChannelSearchFilterModel::getListSelectString() const
{
    return kListBase;
}

void ChannelSearchFilterModel::closeCategory()
{
    m_categoryOpen = false;
    m_currentRow = -1;
}

QString ChannelSearchFilterModel::fromPart() const
{
    // The country and type lists read the base select from its from clause on.
    const QString base = getListSelectString();
    const qsizetype from = base.indexOf(QLatin1String("from"));
    return from < 0 ? QString() : base.mid(from);
}

bool ChannelSearchFilterModel::isKept(const FilterItem *item) const
{
    if (root()->rowOf(item) >= 0)
        return true;
    for (const FilterItem *kept : m_categoryItems) {
        if (kept == item)
            return true;
    }
    for (const FilterItem *kept : m_savedGroupItems) {
        if (kept == item)
            return true;
    }
    return false;
}

void ChannelSearchFilterModel::releaseChildren(FilterItem *item)
{
    const QList<FilterItem *> children = item->children;
    item->children.clear();
    for (FilterItem *child : children) {
        if (isKept(child))
            continue;
        releaseChildren(child);
        delete child;
    }
}

void ChannelSearchFilterModel::releaseAllChildren()
{
    for (FilterItem *item : root()->children)
        releaseChildren(item);
    for (FilterItem *item : m_categoryItems)
        releaseChildren(item);
}

void ChannelSearchFilterModel::placeAt(int position, FilterItem *item)
{
    FilterItem *displaced = root()->children.at(position);
    if (FilterItem *above = item->parentItem(); above && above != root())
        above->children.removeOne(item);
    item->setParentItem(root());
    root()->children[position] = item;
    if (displaced != item && !isKept(displaced)) {
        releaseChildren(displaced);
        delete displaced;
    }
}

void ChannelSearchFilterModel::clicked(const QModelIndex &index)
{
    if (!index.isValid() || !index.internalPointer())
        return;
    QMutexLocker lock(&m_mutex);
    auto *item = static_cast<FilterItem *>(index.internalPointer());
    const bool topLevel = !index.parent().isValid();
    if (topLevel && index.column() == 0 && index.row() == m_currentRow)
        m_categoryOpen = !m_categoryOpen;
    else
        m_categoryOpen = true;

    beginResetModel();
    const int type = item->type;
    if (!topLevel) {
        // A value below an entry takes the entry's place; a member keeps its group to step back.
        m_currentRow = type;
        FilterItem *group = item->parentItem();
        if (item->state == 2 && (type == Genre || type == Country)) {
            m_savedGroupItems[type] = group;
            // The group's other members are loaded again when it returns.
            group->children.removeOne(item);
            releaseChildren(group);
        }
        placeAt(type, item);
        releaseAllChildren();
    } else if (index.column() == 1 && item->state >= 1) {
        // The "all" cell: one step back up, the current row stays.
        FilterItem *back = nullptr;
        if (item->state == 2 && type <= Country && m_savedGroupItems[type]) {
            back = m_savedGroupItems[type];
            m_savedGroupItems[type] = nullptr;
        } else {
            back = m_categoryItems[type];
        }
        releaseAllChildren();
        placeAt(type, back);
    } else {
        m_currentRow = type;
    }
    releaseAllChildren();
    createWhere();
    createQueryListModel();
    executeQuery();
    endResetModel();
    announceLayout();
}

void ChannelSearchFilterModel::setSearchString(const QString &text)
{
    m_searchString = text;
    createLike();
    createQueryListModel();
    QMutexLocker lock(&m_mutex);
    beginResetModel();
    releaseAllChildren();
    if (m_categoryOpen) {
        createWhere();
        executeQuery();
    } else {
        m_currentRow = -1;
    }
    endResetModel();
    announceLayout();
}

void ChannelSearchFilterModel::createLike()
{
    m_likeClause = ChannelLastHeardFilterModel::stationLikeClause(m_searchString, true);
    // The index only narrows what the LIKE clause then tests: the rows listed stay the same.
    m_candidateSelects = StationSearchIndex::candidateSelects(m_searchString);
    const QString narrowed =
        StationSearchIndex::condition(m_candidateSelects, QStringLiteral("rdb_channels.id"));
    if (!narrowed.isEmpty() && !m_likeClause.isEmpty())
        m_likeClause = narrowed + QStringLiteral(" and ") + m_likeClause;
}

void ChannelSearchFilterModel::createWhere()
{
    QMutexLocker lock(&m_mutex);
    if (m_currentRow < 0 || m_currentRow >= 4)
        return;
    const FilterItem *current = entry(m_currentRow);
    if (!current)
        return;
    switch (current->type) {
    case Genre:
        if (current->state == 0)
            createQueryGenreGroup();
        else if (current->state == 1)
            createQueryGenre(current->id);
        break;
    case Country:
        if (current->state == 0)
            createQueryCountryGroup();
        else if (current->state == 1)
            createQueryCountry(current->id);
        break;
    case Language:
        createQueryLanguage();
        break;
    case StationType:
        createQueryType();
        break;
    default:
        break;
    }
}

void ChannelSearchFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    FilterItem *current = entry(m_currentRow);
    if (!current)
        return;
    const bool member = current->type <= Country && current->state >= 2;
    const bool chosenValue = current->type >= Language && current->state >= 1;
    if (member || chosenValue || m_treeSelect.isEmpty())
        return;
    releaseChildren(current);
    QSqlQuery q(Database::instance()->connection());
    if (!q.exec(m_treeSelect)) {
        qCDebug(lcBrowse) << "station search: tree select failed" << q.lastError().text();
        return;
    }
    while (q.next())
        appendItem(
            q.value(1).toString(), current->type, q.value(0).toInt(), current->state + 1, current);
}

QStringList ChannelSearchFilterModel::chosenConditions(
    const QList<QPair<int, QString>> &parts) const
{
    QStringList out;
    for (const auto &part : parts) {
        const int position = part.first / 10;
        const int state = part.first % 10;
        const FilterItem *chosen = entry(position);
        if (!chosen || chosen->state == 0)
            continue;
        // Language and station type have one level: any state above 0 counts.
        const bool matches = position >= Language ? true : chosen->state == state;
        if (matches)
            out << SqlText::fill(part.second, {SqlText::id(chosen->id)});
    }
    return out;
}

void ChannelSearchFilterModel::buildTreeSelect(bool noBase, const QString &treeTemplate,
    const QString &restriction, const QString &wrapper, const QStringList &conditions)
{
    // Without a base select (no skin select) no list is built and none runs.
    if (noBase) {
        m_treeSelect.clear();
        return;
    }
    QStringList all = conditions;
    if (!m_likeClause.isEmpty())
        all << m_likeClause;
    const QString joined = all.isEmpty() ? QStringLiteral("1") : all.join(QStringLiteral(" and "));
    QString r = wrapper.isEmpty() ? restriction : SqlText::fill(restriction, {wrapper});
    r = SqlText::fill(r, {joined});
    m_treeSelect = SqlText::fill(treeTemplate, {r});
}

void ChannelSearchFilterModel::createQueryGenreGroup()
{
    QMutexLocker lock(&m_mutex);
    const QString base = getListSelectString();
    buildTreeSelect(base.isEmpty(),

        QStringLiteral("select define_genre.id, define_genre.name from define_genre where "
                       "define_genre.id in ( select main_id from relation_genre_genre where %1 "
                       "UNION select id from define_genre where id not in (select id from "
                       "relation_genre_genre ) AND %1 ) order by sequence"),
        QStringLiteral("id in ( select genre_id from relation_channel_genre where channel_id in "
                       "%1 )"),
        QStringLiteral("( ") + base + QStringLiteral(" where %1 )"),
        chosenConditions(genreListChoices()));
}

void ChannelSearchFilterModel::createQueryGenre(int mainId)
{
    QMutexLocker lock(&m_mutex);
    const QString base = getListSelectString();
    const QString id = SqlText::id(mainId);
    buildTreeSelect(base.isEmpty(),

        QStringLiteral(
            "select define_genre.id, define_genre.name from define_genre where "
            "define_genre.id in ( select id from relation_genre_genre where main_id = ") +
            id + QStringLiteral(" ) %1order by sequence"),
        QStringLiteral("and define_genre.id in ( select genre_id from relation_channel_genre "
                       "where channel_id in %1 ) "),
        QStringLiteral("( ") + base +
            QStringLiteral(" where rdb_channels.id in ( select channel_id from "
                           "relation_channel_genre where genre_id in ( select id from "
                           "relation_genre_genre where main_id = ") +
            id + QStringLiteral(" ) ) and %1 )"),
        chosenConditions(genreListChoices()));
}

void ChannelSearchFilterModel::createQueryCountryGroup()
{
    QMutexLocker lock(&m_mutex);
    const QString from = fromPart();
    buildTreeSelect(from.isEmpty(),

        QStringLiteral("select define_land.id, define_land.name from define_land where "
                       "define_land.id in ( select main_id from relation_land_land %1 ) order by "
                       "define_land.sequence"),
        QStringLiteral("where id in ( select rdb_stations.land_id as id ") + from +
            QStringLiteral(" where %1 )"),
        QString(), chosenConditions(countryListChoices()));
}

void ChannelSearchFilterModel::createQueryCountry(int mainId)
{
    QMutexLocker lock(&m_mutex);
    const QString from = fromPart();
    buildTreeSelect(from.isEmpty(),

        QStringLiteral("select define_land.id, define_land.name from define_land where "
                       "define_land.id in ( select id from relation_land_land where main_id = ") +
            SqlText::id(mainId) + QStringLiteral(" ) %1 order by define_land.name"),
        QStringLiteral("and define_land.id in ( select rdb_stations.land_id as id ") + from +
            QStringLiteral(" where %1 ) "),
        QString(), chosenConditions(countryListChoices()));
}

void ChannelSearchFilterModel::createQueryLanguage()
{
    QMutexLocker lock(&m_mutex);
    const QString base = getListSelectString();
    buildTreeSelect(base.isEmpty(),
        QStringLiteral("select define_sprache.id, define_sprache.name from "
                       "define_sprache %1 order by define_sprache.name"),
        QStringLiteral("where define_sprache.id in ( select sprachen_id from "
                       "relation_channel_sprachen where channel_id in ( ") +
            base + QStringLiteral(" where %1 ) )"),
        QString(),
        chosenConditions(
            {{key(StationType, 1), kTypeCondition}, {key(Genre, 1), kGenreGroupCondition},
                {key(Genre, 2), kGenreMemberCondition}, {key(Country, 1), kCountryGroupCondition},
                {key(Country, 2), kCountryMemberCondition}}));
}

void ChannelSearchFilterModel::createQueryType()
{
    QMutexLocker lock(&m_mutex);
    const QString from = fromPart();
    buildTreeSelect(from.isEmpty(),

        QStringLiteral(
            "select define_stationtyp.id, define_stationtyp.name ,REPLACE( REPLACE( REPLACE( "
            "REPLACE( REPLACE( REPLACE( REPLACE(define_stationtyp.name, 'Ä', 'A'), 'Ö', 'O'), "
            "'Ü', 'U'),'ä', 'a'), 'ö', 'o'), 'ü','u'), 'ß', 's') AS sortiert from "
            "define_stationtyp %1 order by sortiert collate NOCASE"),
        QStringLiteral("where define_stationtyp.id in ( select rdb_stations.typ_id as id ") + from +
            QStringLiteral(" where %1)"),
        QString(),
        chosenConditions(
            {{key(Language, 1), kLanguageCondition}, {key(Genre, 1), kGenreGroupCondition},
                {key(Genre, 2), kGenreMemberCondition}, {key(Country, 1), kCountryGroupCondition},
                {key(Country, 2), kCountryMemberCondition}}));
}

QString ChannelSearchFilterModel::scoresStatement(const QString &searchText)
{
    // Each channel's score is the sum of the points of the conditions it meets: the whole text
    // in (10) or equal to (10) the broadcaster's name; per word the broadcaster's name beginning
    // with it (20), equal to it (10), beginning with it and a blank (7), holding it (5); the
    // channel's name holding it (4); and per genre link, the genre's name holding it (2) or
    // equal to it (50).
    //
    // A name equal to a text, or beginning with it, also holds it, and "word" and "word %" exclude
    // each other (a word has no blank): the tests are nested, so a name without the word costs one
    // test instead of four. The sums are the same.
    auto points = [](const QString &test, const QString &score, const QString &more) {
        return QStringLiteral("case when ") + test + QStringLiteral(" then ") + score +
            (more.isEmpty() ? QString() : QStringLiteral(" + ") + more) +
            QStringLiteral(" else 0 end");
    };
    const QString station = QStringLiteral("h.station_name");
    auto holds = [](const QString &column, const QString &text) {
        return column + QStringLiteral(" like ") + SqlText::likeContains(text);
    };
    auto equals = [](const QString &column, const QString &text) {
        return column + QStringLiteral(" = ") + SqlText::quoted(text);
    };
    QStringList terms = {points(holds(station, searchText), QStringLiteral("10"),
        points(equals(station, searchText), QStringLiteral("10"), QString()))};
    QStringList genre;
    for (const QString &word : SearchWords::words(searchText)) {
        const QString beginsWithBlank = QStringLiteral("case when ") + equals(station, word) +
            QStringLiteral(" then 10 when ") + station + QStringLiteral(" like ") +
            SqlText::likeLiteral(SqlText::likeEscaped(word) + QStringLiteral(" %")) +
            QStringLiteral(" then 7 else 0 end");
        terms << points(holds(station, word), QStringLiteral("5"),
                     points(station + QStringLiteral(" like ") +
                             SqlText::likeLiteral(SqlText::likeEscaped(word) + QLatin1Char('%')),
                         QStringLiteral("20"), beginsWithBlank))
              << points(
                     holds(QStringLiteral("h.channel_name"), word), QStringLiteral("4"), QString());
        genre << points(holds(QStringLiteral("define_genre.name"), word), QStringLiteral("2"),
            points(equals(QStringLiteral("define_genre.name"), word), QStringLiteral("50"),
                QString()));
    }
    // One row per listed channel with its score and the names the list is ordered by (kept
    // beside the hits), so neither this pass nor the result reads the catalogue's tables. The
    // genre points depend on the genre only: they are worked out once per genre (a few dozen
    // rows), and a channel sums those of its linked genres that score at all; when no genre
    // scores, no channel's links are read.
    QString scores = QStringLiteral("create temp table _temp_table as ");
    QString genrePoints = QStringLiteral("0");
    if (!genre.isEmpty()) {
        scores += QStringLiteral("with g as materialized ( select id, ") +
            genre.join(QStringLiteral(" + ")) + QStringLiteral(" as relevanz from define_genre ) ");
        genrePoints = QStringLiteral(
            "case when exists ( select 1 from g where g.relevanz <> 0 ) then coalesce(( select "
            "sum(g.relevanz) from relation_channel_genre cross join g on g.id = "
            "relation_channel_genre.genre_id where relation_channel_genre.channel_id = h.id and "
            "g.relevanz <> 0 ), 0) else 0 end");
    }
    scores += QStringLiteral("select h.id as id, ") + terms.join(QStringLiteral(" + ")) +
        QStringLiteral(" + ") + genrePoints +
        QStringLiteral(" as relevanz, h.station_name as station_name, h.channel_name as "
                       "channel_name from temp._temp_hits as h");
    return scores;
}

namespace
{

// The store's change marks as this connection sees them: data_version moves when another
// connection commits, total_changes() when this one writes rows. Creating, dropping and
// renaming tables (all the search does) moves neither.
const QString kChangeMarks =
    QStringLiteral("(select data_version from pragma_data_version) as dv, total_changes() as tc");
const QString kUnchanged =
    QStringLiteral("dv = (select data_version from pragma_data_version) and tc = total_changes()");

// The ordered rows the list keeps for a filter (see orderedListSequence), their note, and where
// each channel stands among them (its row).
const QString kOrderTables = QStringLiteral(
    "create temp table if not exists _temp_order_state (filter text, dv integer, tc "
    "integer)##SEQ##create temp table if not exists _temp_order (id integer, station_name text, "
    "channel_name text, typ_id integer, land_id integer, description text)##SEQ##create temp "
    "table if not exists _temp_order_rows (id integer primary key, pos integer)");

// Whether the ordered rows kept are those of `filter` in an unchanged store (one row, 0 or 1).
QString orderKept(const QString &filter)
{
    return QStringLiteral("select count(*) > 0 from temp._temp_order_state where filter = ") +
        SqlText::quoted(filter) + QStringLiteral(" and ") + kUnchanged;
}

// Whether a word within another means its matches lie within the other's: umlauts give the LIKE
// clause a second spelling that substrings do not carry over, and a NUL does not survive the
// note of the kept text.
bool carriesOver(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0 || u == 0xC4 || u == 0xD6 || u == 0xDC || u == 0xE4 || u == 0xF6 || u == 0xFC)
            return false;
    }
    return true;
}

} // namespace

QString ChannelSearchFilterModel::keptValuesSelect(const QString &base, const QString &conditions)
{
    const QString where =
        QStringLiteral(" where ") + (conditions.isEmpty() ? QStringLiteral("1") : conditions);
    // The list's own base select reads the values where it finds the channels; another base
    // (a skin's) is read as it stands and its channels looked up. A channel has one broadcaster
    // (both ids are keys): asking for a stream of the format instead of joining the streams
    // lists each channel once without sorting out repeats, the same channels as the base.
    if (base == kListBase) {
        return QStringLiteral("select rdb_channels.id as id, ") + kKeptValues +
            QStringLiteral(" from ") + kListChannels + where +
            QStringLiteral(" and exists ( select 1 from rdb_streams where "
                           "rdb_streams.channel_id = rdb_channels.id and format_id=3 )");
    }
    return QStringLiteral("select x.id as id, ") + kKeptValues + QStringLiteral(" from ( ") + base +
        where +
        QStringLiteral(" ) as x cross join rdb_channels on rdb_channels.id = x.id join "
                       "rdb_stations on rdb_stations.id = rdb_channels.station_id");
}

QString ChannelSearchFilterModel::relevanceSequence(const QString &searchText,
    const QString &hitsSelect, const QString &filter, const QString &narrowedSelect,
    const QString &orderedSelect, const QStringList &keptTexts)
{
    // Tables of this connection only: the shared store file is never written by a search, so
    // a catalogue writer holding its lock cannot stall the typing.
    //
    // Where the hits are read from is settled when the sequence runs, not when it is built (a
    // select may run again long after, the store changed meanwhile): a gate of one row, and
    // each of the three hits selects reads only when the gate lets it (a LIMIT of 0 reads
    // nothing). The kept hits narrow when they are those of the filter and one of the kept
    // texts; otherwise the ordered rows a shorter text left (the filter's channels with their
    // values, read from the catalogue already) are tested when they are still those of the
    // filter, each noted with its row; otherwise the catalogue is. Whatever happened before (a
    // failed step, another list), the notes of the kept hits and rows exist, so the gate compiles;
    // the note of the kept hits is dropped before the hits change and written again once both
    // tables stand (a failed step leaves none).
    QStringList texts;
    for (const QString &text : keptTexts)
        texts << SqlText::quoted(text);
    auto from = [](const QString &select, const QString &limit) {
        return QStringLiteral("select ") + kKeptColumns + QStringLiteral(" from ( ") + select +
            QStringLiteral(" limit ( select ") + limit +
            QStringLiteral(" from temp._temp_hits_gate ) )");
    };
    return QStringLiteral("drop table if exists temp._temp_table##SEQ##") + kOrderTables +
        QStringLiteral(
            "##SEQ##create temp table if not exists _temp_hits_state (filter text, words text, dv "
            "integer, tc integer)##SEQ##create temp table if not exists _temp_hits (id integer, "
            "station_name text, channel_name text, typ_id integer, land_id integer)##SEQ##drop "
            "table if exists temp._temp_hits_gate##SEQ##create temp table _temp_hits_gate as "
            "select ok, ") +
        (orderedSelect.isEmpty() ? QStringLiteral("0")
                                 : QStringLiteral("iif(ok, 0, ( ") + orderKept(filter) +
                    QStringLiteral(" ) and ( select count(*) from temp._temp_order ) = ( select "
                                   "count(*) from temp._temp_order_rows ))")) +
        QStringLiteral(" as kept_order from ( select count(*) > 0 "
                       "as ok from "
                       "temp._temp_hits_state where filter = ") +
        SqlText::quoted(filter) + QStringLiteral(" and words in (") + texts.join(QLatin1Char(',')) +
        QStringLiteral(") and ") + kUnchanged +
        QStringLiteral(" )##SEQ##drop table if exists temp._temp_hits_state##SEQ##drop table if "
                       "exists temp._temp_hits_next##SEQ##create temp table _temp_hits_next as ") +
        from(narrowedSelect, QStringLiteral("-ok")) + QStringLiteral(" union all ") +
        (orderedSelect.isEmpty() ? QString()
                                 : from(orderedSelect, QStringLiteral("-kept_order")) +
                    QStringLiteral(" union all ")) +
        from(hitsSelect, QStringLiteral("(ok or kept_order) - 1")) +
        QStringLiteral("##SEQ##drop table if exists temp._temp_hits##SEQ##alter table "
                       "temp._temp_hits_next rename to _temp_hits##SEQ##") +
        scoresStatement(searchText) +
        QStringLiteral("##SEQ##create temp table _temp_hits_state as select ") +
        SqlText::quoted(filter) + QStringLiteral(" as filter, ") + SqlText::quoted(searchText) +
        QStringLiteral(" as words, ") + kChangeMarks +
        QStringLiteral(" where ( select count(*) from temp._temp_hits ) >= 0 and ( select "
                       "count(*) from temp._temp_table ) >= 0");
}

QString ChannelSearchFilterModel::orderedListSequence(
    const QString &base, const QString &filter, const QString &chosen, const QString &searchText)
{
    // The channels of the filter in the list's order, with what the word test reads of them,
    // kept in this connection's _temp_order while the filter and the store stay the same: a
    // text of one or two characters lists most of the catalogue, and sorting it anew on every
    // keystroke costs more than the test itself. As with the kept hits, whether the kept order
    // still holds is settled when the sequence runs (a gate of one row): only when it does not
    // are the rows dropped and read again, in order. Rows that a text of its own lists are then
    // read from the kept ones in their order. Each channel's row is noted beside them
    // (_temp_order_rows), so that a longer text finds the channels the word index names among
    // them without reading all rows.
    ChannelLastHeardFilterModel::StationColumns columns = keptStationColumns();
    columns.description = QStringLiteral("h.description");
    const QString like = ChannelLastHeardFilterModel::stationLikeClause(searchText, true, columns);
    return QStringLiteral("##SEQ##") + kOrderTables +
        QStringLiteral("##SEQ##drop table if exists temp._temp_order_gate##SEQ##create temp "
                       "table _temp_order_gate as select ( ") +
        orderKept(filter) +
        QStringLiteral(" ) as ok##SEQ##delete from temp._temp_order where ( select ok from "
                       "temp._temp_order_gate ) = 0##SEQ##delete from temp._temp_order_rows where "
                       "id in ( select id from temp._temp_order_rows limit ( select ok - 1 from "
                       "temp._temp_order_gate ) )##SEQ##insert into temp._temp_order select ") +
        kKeptColumns +
        QStringLiteral(", ( select description from rdb_channels where rdb_channels.id = v.id ) "
                       "from ( ") +
        keptValuesSelect(base, chosen) +
        QStringLiteral(" ) as v order by station_name collate NOCASE,channel_name collate NOCASE "
                       "limit ( select ok - 1 from temp._temp_order_gate )##SEQ##insert or "
                       "ignore into temp._temp_order_rows select id, rowid from temp._temp_order "
                       "limit ( select ok - 1 from temp._temp_order_gate )##SEQ##drop table if "
                       "exists temp._temp_order_state##SEQ##create temp table _temp_order_state "
                       "as select ") +
        SqlText::quoted(filter) + QStringLiteral(" as filter, ") + kChangeMarks +
        QStringLiteral("##RESULT##select id from temp._temp_order as h") +
        (like.isEmpty() ? QString() : QStringLiteral(" where ") + like) +
        QStringLiteral(" order by rowid");
}

QString ChannelSearchFilterModel::keptHitsText(const QString &filter)
{
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("select words from temp._temp_hits_state where filter = ? and ") +
        kUnchanged);
    q.addBindValue(filter);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

void ChannelSearchFilterModel::createQueryListModel()
{
    QMutexLocker lock(&m_mutex);
    const QString base = getListSelectString();
    if (base.isEmpty()) {
        publishListSelect(emptySelect());
        return;
    }
    QStringList conditions;
    if (const FilterItem *language = entry(Language); language && language->state >= 1)
        conditions << SqlText::fill(kLanguageCondition, {SqlText::id(language->id)});
    if (const FilterItem *type = entry(StationType); type && type->state >= 1)
        conditions << SqlText::fill(kTypeCondition, {SqlText::id(type->id)});
    if (const FilterItem *genre = entry(Genre); genre && genre->state >= 1) {
        const QString id = SqlText::id(genre->id);
        conditions << (genre->state == 1
                ? SqlText::fill(QStringLiteral("(( rdb_channels.id in ( select channel_id from "
                                               "relation_channel_genre where genre_id in ( "
                                               "select id from relation_genre_genre where "
                                               "main_id = %1 ) )) or ( rdb_channels.id in ( "
                                               "select channel_id from relation_channel_genre "
                                               "where genre_id = %1 )    ))"),
                      {id})
                : SqlText::fill(kGenreMemberCondition, {id}));
    }
    if (const FilterItem *country = entry(Country); country && country->state >= 1) {
        conditions << SqlText::fill(
            country->state == 1 ? kCountryGroupCondition : kCountryMemberCondition,
            {SqlText::id(country->id)});
    }
    const QStringList chosen = conditions;
    if (!m_likeClause.isEmpty())
        conditions << m_likeClause;

    QString select;
    if (conditions.isEmpty() || m_searchString.size() <= 2) {
        // No text, or one too short to score: the channels in the order of their names.
        const QString filter = base + QLatin1Char('\n') + chosen.join(QStringLiteral(" and "));
        select =
            orderedListSequence(base, filter, chosen.join(QStringLiteral(" and ")), m_searchString);
    } else {
        // The listed channels first, then their scores; the list reads the listed channels
        // (they met the base select and every condition already) in the order of the scores.
        // While typing on, the new text's channels are among the previous text's as long as
        // every earlier word lies in a new one: those kept hits are tested instead of the whole
        // catalogue. The LIKE clause stays the test.
        const QString filter = base + QLatin1Char('\n') + chosen.join(QStringLiteral(" and "));
        const QString kept = keptHitsText(filter);
        // The same text over the same filter in an unchanged store: its own hits.
        QStringList keptTexts = {m_searchString};
        if (!kept.isEmpty() && SearchWords::narrows(m_searchString, kept) &&
            carriesOver(m_searchString) && carriesOver(kept))
            keptTexts << kept;
        // The kept hits met the base select and the chosen values already (same filter,
        // unchanged store): only the text is tested, on the kept rows alone, and of the text
        // only the words that are not words of every kept text as well (the kept rows met
        // those). What the test and the scores read of a station is kept beside its hit; only
        // the description is looked up, when the names did not hold the word.
        // (Every word of the text is a word of the text itself: only the earlier text's words
        // leave some untested.)
        const QStringList carried = SearchWords::words(keptTexts.last());
        QStringList untested;
        for (const QString &word : SearchWords::words(m_searchString)) {
            if (!carried.contains(word))
                untested << word;
        }
        const QString like = ChannelLastHeardFilterModel::stationLikeClause(
            untested.join(QLatin1Char(' ')), true, keptStationColumns());
        const QString narrowed = QStringLiteral("select ") + kKeptColumns +
            QStringLiteral(" from temp._temp_hits as h") +
            (like.isEmpty() ? QString() : QStringLiteral(" where ") + like);
        // The ordered rows a shorter text left hold the filter's channels with every value the
        // LIKE clause reads: the text is tested on them instead of the catalogue's tables, the
        // word index narrowing as it does there (not offered when the kept hits are expected to
        // narrow: the catalogue stays the fallback).
        // The index's candidates are looked up by their noted rows; without candidates every
        // row is tested.
        ChannelLastHeardFilterModel::StationColumns ordered = keptStationColumns();
        ordered.description = QStringLiteral("h.description");
        const QString candidates =
            StationSearchIndex::condition(m_candidateSelects, QStringLiteral("k.id"));
        QStringList orderedTests = {candidates,
            ChannelLastHeardFilterModel::stationLikeClause(m_searchString, true, ordered)};
        orderedTests.removeAll(QString());
        const QString fromOrder = QStringLiteral("select ") +
            QStringList(
                {QStringLiteral("h.id as id"), QStringLiteral("h.station_name as station_name"),
                    QStringLiteral("h.channel_name as channel_name"),
                    QStringLiteral("h.typ_id as typ_id"), QStringLiteral("h.land_id as land_id")})
                .join(QStringLiteral(", ")) +
            (candidates.isEmpty()
                    ? QStringLiteral(" from temp._temp_order as h")
                    : QStringLiteral(" from temp._temp_order_rows as k cross join temp._temp_order "
                                     "as h on h.rowid = k.pos")) +
            (orderedTests.isEmpty()
                    ? QString()
                    : QStringLiteral(" where ") + orderedTests.join(QStringLiteral(" and ")));
        select = QStringLiteral("##SEQ##") +
            relevanceSequence(m_searchString,
                keptValuesSelect(base, conditions.join(QStringLiteral(" and "))), filter, narrowed,
                keptTexts.size() > 1 ? QString() : fromOrder, keptTexts) +
            QStringLiteral("##RESULT##select id from temp._temp_table order by relevanz desc,"
                           "station_name collate NOCASE,channel_name collate NOCASE");
    }
    publishListSelect(select);
}
