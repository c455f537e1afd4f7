/*
 * Builds, for each search word, a select of the channels that might match, so that the search
 * reads fewer rows. candidateSelects() checks that the index tables exist, cuts each spelling of a
 * word into trigrams and unites the index hits with not yet indexed rows and with matches on type,
 * country, language and genre names. condition() then ties the selects to the caller's id column.
 * A candidate too many costs only time, but one missing would lose a result, so a doubtful word is
 * left out of the narrowing.
 */
#include "browse/models/StationSearchIndex.h"

#include "browse/models/SearchWords.h"
#include "browse/models/SqlText.h"
#include "store/Database.h"

#include <QSqlQuery>

#include <algorithm>

namespace
{

// Trigrams need three characters; a shorter word would read the whole index.
constexpr int MinimumLength = 3;

} // namespace

// All three tables must exist, as the selects built below name each of them; a failed query counts
// as no index.
bool StationSearchIndex::available()
{
    QSqlQuery q(Database::instance()->connection());
    return q.exec(QStringLiteral(
               "select count(*) = 3 from sqlite_master where name in ('rdb_channel_search', "
               "'rdb_station_search', 'rdb_search_pending')")) &&
        q.next() && q.value(0).toBool();
}

// `table` goes into the statement as text and must be a fixed name; the patterns are bound. At
// least one pattern is needed, or the "where" would have nothing after it.
QString StationSearchIndex::idsNamed(const QString &table, const QStringList &patterns)
{
    QStringList likes;
    for (qsizetype i = 0; i < patterns.size(); ++i)
        likes << QStringLiteral("name like ?") + SqlText::likeEscapeClause();
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("select id from ") + table + QStringLiteral(" where ") +
        likes.join(QStringLiteral(" or ")));
    for (const QString &pattern : patterns)
        q.addBindValue(pattern);
    QList<int> ids;
    if (q.exec()) {
        while (q.next())
            ids << q.value(0).toInt();
    }
    return SqlText::idList(ids);
}

QStringList StationSearchIndex::candidateSelects(const QString &searchText)
{
    QStringList out;
    const QStringList words = SearchWords::words(searchText);
    bool anyLong = false;
    for (const QString &word : words)
        anyLong = anyLong || word.size() >= MinimumLength;
    // The store is asked only when some word is long enough, so short input costs no query.
    if (!anyLong || !available())
        return out;

    for (const QString &word : words) {
        // The LIKE clause tries the word as given and, with umlauts, in the other case too, where
        // a word may change its length ("gr\u00fc\u00dfe" is "GR\u00dcSSE" in capitals). The
        // index folds case itself, but only letter by letter: each spelling gets its own
        // trigrams, and a channel is a candidate when it holds all trigrams of one of them.
        QStringList variants = {word};
        if (word != word.toLower() || word != word.toUpper()) {
            for (const QChar c : word) {
                if (c.unicode() > 0x7f && c.isLetter()) {
                    variants << word.toLower() << word.toUpper();
                    break;
                }
            }
        }
        variants.removeDuplicates();
        bool narrowable = true;
        QStringList spellings;
        for (const QString &variant : std::as_const(variants)) {
            QString plain = variant;
            // SqlText::quoted() drops NUL characters, so length and trigrams are taken from the
            // text without them.
            plain.remove(QChar::Null);
            const bool surrogates =
                std::any_of(plain.begin(), plain.end(), [](QChar c) { return c.isSurrogate(); });
            // One unusable spelling rules out the whole word: searching for the others alone would
            // lose channels that only this spelling finds. Surrogates are refused because three
            // QChars are then not three characters, and a cut could split a pair.
            if (plain.size() < MinimumLength || surrogates) {
                narrowable = false;
                break;
            }
            // Every trigram of the spelling, each a quoted token (its double quotes doubled).
            QStringList trigrams;
            // "jazz" gives "jaz" and "azz"; a spelling of n characters gives n - 2 trigrams before
            // duplicates are removed.
            for (qsizetype i = 0; i + MinimumLength <= plain.size(); ++i) {
                QString token = plain.mid(i, MinimumLength);
                token.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                trigrams << QLatin1Char('"') + token + QLatin1Char('"');
            }
            trigrams.removeDuplicates();
            spellings << QLatin1Char('(') + trigrams.join(QStringLiteral(" AND ")) +
                    QLatin1Char(')');
        }
        // The other words may still narrow the search; this one is left to the LIKE clause.
        if (!narrowable)
            continue;
        spellings.removeDuplicates();
        QStringList patterns;
        for (const QString &variant : std::as_const(variants))
            patterns << QLatin1Char('%') + SqlText::likeEscaped(variant) + QLatin1Char('%');
        // Two layers of quoting meet here: double quotes around each trigram for the match
        // expression, single quotes around the whole expression for SQL. The word it's gives
        // '("it''" AND "t''s")'.
        const QString tokens = SqlText::quoted(spellings.join(QStringLiteral(" OR ")));
        // Channel hits give channel ids directly, station hits lead through station_id to the
        // channels. Pending rows are split the same way: kind 0 holds channel ids, kind 1 station
        // ids.
        QStringList parts = {
            QStringLiteral("select rowid from rdb_channel_search where rdb_channel_search match ") +
                tokens,
            QStringLiteral("select id from rdb_channels where station_id in ( select rowid from "
                           "rdb_station_search where rdb_station_search match ") +
                tokens + QStringLiteral(" )"),
            // Rows noted since the store opened are not indexed yet: all are candidates.
            QStringLiteral("select id from rdb_search_pending where kind = 0"),
            QStringLiteral("select rdb_channels.id from rdb_search_pending join rdb_channels on "
                           "rdb_channels.station_id = rdb_search_pending.id where "
                           "rdb_search_pending.kind = 1")};
        const QString types = idsNamed(QStringLiteral("define_stationtyp"), patterns);
        const QString countries = idsNamed(QStringLiteral("define_land"), patterns);
        const QString languages = idsNamed(QStringLiteral("define_sprache"), patterns);
        const QString genres = idsNamed(QStringLiteral("define_genre"), patterns);
        // These name tables are searched at once and only their ids enter the select; a table
        // without a match adds no part.
        if (!types.isEmpty()) {
            parts << QStringLiteral("select rdb_channels.id from rdb_channels join rdb_stations "
                                    "on rdb_stations.id = rdb_channels.station_id where "
                                    "rdb_stations.typ_id in (") +
                    types + QLatin1Char(')');
        }
        if (!countries.isEmpty()) {
            parts << QStringLiteral("select rdb_channels.id from rdb_channels join rdb_stations "
                                    "on rdb_stations.id = rdb_channels.station_id where "
                                    "rdb_stations.land_id in (") +
                    countries + QLatin1Char(')');
        }
        if (!languages.isEmpty()) {
            parts << QStringLiteral("select channel_id from relation_channel_sprachen where "
                                    "sprachen_id in (") +
                    languages + QLatin1Char(')');
        }
        if (!genres.isEmpty()) {
            parts << QStringLiteral("select channel_id from relation_channel_genre where "
                                    "genre_id in (") +
                    genres + QLatin1Char(')');
        }
        // "in ( ... )" drops repeated ids itself: no sorting out of duplicates per part.
        out << parts.join(QStringLiteral(" union all "));
    }
    return out;
}

// Each word narrows further, as the ids must lie in every select: candidates A and B on column
// c.id give "c.id in ( A ) and c.id in ( B )". For no candidates the result is empty, so a caller
// must not put an " and " before it unchecked.
QString StationSearchIndex::condition(const QStringList &candidates, const QString &idColumn)
{
    QStringList out;
    for (const QString &select : candidates)
        out << idColumn + QStringLiteral(" in ( ") + select + QStringLiteral(" )");
    return out.join(QStringLiteral(" and "));
}
