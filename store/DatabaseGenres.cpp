// The genre lookups of Database for the dialogs' genre boxes, and the podcast's genre link.

#include "store/Database.h"

#include "core/LogCategories.h"
#include "store/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace
{

// Answers genre questions by name or id, and links a podcast to its genre. The lookups that take a
// GenreList turn it into a pair of table names, one for the genres and one for their main/sub
// links, and build their SQL from it. The two broadcast queries name their tables directly and
// share one routine that runs them and collects the rows. Only the podcast link writes, and it
// does so in a transaction.
struct GenreTables {
    QString rows;
    QString relation;
};

// The switch has no default, so a compiler can warn when a new list gets no case. A value outside
// the enum gives empty names, and a query built from them fails.
GenreTables tablesOf(Database::GenreList list)
{
    switch (list) {
    case Database::GenreList::Stations:
        return {QStringLiteral("define_genre"), QStringLiteral("relation_genre_genre")};
    case Database::GenreList::Broadcasts:
        return {
            QStringLiteral("define_sendung_genre"), QStringLiteral("relation_sendung_genre_genre")};
    case Database::GenreList::Podcasts:
        return {
            QStringLiteral("define_podcast_genre"), QStringLiteral("relation_podcast_genre_genre")};
    }
    return {};
}

// Expects a prepared query with its values bound, selecting the name first and the id second. Rows
// are appended to what the caller's list already holds, and error may be null.
bool readNamedRows(QSqlQuery &q, QList<Database::NamedRow> *rows, QString *error)
{
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        rows->append({q.value(0).toString(), q.value(1).toString()});
    return true;
}

} // namespace

// Lists the genres that have no sub genres. The left join keeps a genre without links and gives it
// NULL on the relation side, which the where clause selects. With Rock as 1, Pop as 2 and the link
// main_id 1, id 2, Rock drops out and Pop stays, though Pop is itself a sub genre.
bool Database::GenreNamesWithoutSubGenres(GenreList list, QStringList *names, QString *error)
{
    const GenreTables t = tablesOf(list);
    // Table names come from the list above only, never from outside text.
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("SELECT name FROM %1 LEFT JOIN %2 on %1.id = %2.main_id WHERE "
                               "%2.id IS NULL ORDER BY %1.name")
                    .arg(t.rows, t.relation))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        names->append(q.value(0).toString());
    return true;
}

// Returns 0 when no row has the name and also when the query fails, so callers cannot tell the two
// apart.
int Database::GenreIdByName(GenreList list, const QString &name)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select id from %1 where name = ?").arg(tablesOf(list).rows));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// The null string covers both an unknown id and a failed query.
QString Database::GenreNameById(GenreList list, int id)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select name from %1 where id = ?").arg(tablesOf(list).rows));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// Follows the same rule as GenreIdByName: 0 means that no id was found.
int Database::StreamFormatIdByName(const QString &name)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select id from define_streamformat where name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// A main genre is one that appears in no link as the sub entry. With the link main_id 1, id 5,
// genre 5 is left out and genre 1 stays; a genre without any link counts as a main genre too.
bool Database::BroadcastMainGenres(QList<NamedRow> *rows, QString *error)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral(
        "SELECT define_sendung_genre.name,define_sendung_genre.id FROM define_sendung_genre "
        "where define_sendung_genre.id not in (select id from relation_sendung_genre_genre) "
        "ORDER BY define_sendung_genre.sequence"));
    return readNamedRows(q, rows, error);
}

// Reads the links from the other side: main_id is fixed and each linked id brings its genre. A
// genre linked under two main genres shows up for both, and a main genre without links gives no
// rows but still returns true.
bool Database::BroadcastSubGenres(int mainId, QList<NamedRow> *rows, QString *error)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral(
        "SELECT define_sendung_genre.name, define_sendung_genre.id FROM define_sendung_genre, "
        "relation_sendung_genre_genre WHERE define_sendung_genre.id = "
        "relation_sendung_genre_genre.id AND relation_sendung_genre_genre.main_id = :mainGenreId "
        "ORDER BY define_sendung_genre.sequence"));
    q.bindValue(QStringLiteral(":mainGenreId"), mainId);
    return readNamedRows(q, rows, error);
}

// Replaces all genre links of the podcast with at most one. A name that matches no genre removes
// the old links, adds none and still returns true once the commit succeeds.
bool Database::SetPodcastGenre(int podcastId, const QString &genreName)
{
    QSqlDatabase db = connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select id from define_podcast_genre where name = ?"));
    q.addBindValue(genreName);
    const int genre = q.exec() && q.next() ? q.value(0).toInt() : 0;
    // The same query object is prepared again below, so the finished lookup is released first.
    q.finish();
    q.prepare(QStringLiteral("delete from relation_podcast_genre where podcast_id = ?"));
    q.addBindValue(podcastId);
    if (!q.exec()) {
        qCWarning(lcStore) << "own podcast: the genre links were not removed:"
                           << q.lastError().text();
        return false;
    }
    // Genre 0 stands for no match and must not be stored as a link.
    if (genre != 0) {
        q.prepare(QStringLiteral(
            "insert into relation_podcast_genre (podcast_id, genre_id) values (?, ?)"));
        q.addBindValue(podcastId);
        q.addBindValue(genre);
        if (!q.exec()) {
            qCWarning(lcStore) << "own podcast: the genre link was not stored:"
                               << q.lastError().text();
            return false;
        }
    }
    return transaction.commit();
}
