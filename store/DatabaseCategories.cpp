// The user's own categories of Database: the list of categories and the one link per station,
// broadcast or podcast.

#include "store/Database.h"

#include "core/LogCategories.h"
#include "store/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace
{

// Assigns stations, broadcasts and podcasts to the user's categories with one set of statements
// for all three. linkTableOf turns the kind of item into a link table and its item column; the
// functions that deal with links put these two names into the SQL with arg(), while ids and
// category names are bound as values. SetUserCategory replaces an item's link inside one
// WriteTransaction and reports success only after commit().
struct LinkTable {
    QString table;
    QString column;
};

// Names from this table only ever go into the statements, never outside text.
LinkTable linkTableOf(Database::CategoryItem kind)
{
    switch (kind) {
    case Database::CategoryItem::Station:
        return {QStringLiteral("relation_channel_user_genre"), QStringLiteral("channel_id")};
    case Database::CategoryItem::Broadcast:
        return {QStringLiteral("relation_sendung_user_genre"), QStringLiteral("sendung_id")};
    case Database::CategoryItem::Podcast:
        return {QStringLiteral("relation_podcast_user_genre"), QStringLiteral("podcast_id")};
    }
    // Reached only by a value outside the three kinds; the empty table name lets a caller stop
    // before it builds a statement.
    return {};
}

} // namespace

// -1 stands for an unknown kind, a failed query and an item without a link alike. Reading one row
// is enough, as SetUserCategory leaves at most one link per item.
int Database::UserCategoryOf(CategoryItem kind, int itemId)
{
    const LinkTable link = linkTableOf(kind);
    if (link.table.isEmpty())
        return -1;
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select genre_id from %1 where %2 = ?").arg(link.table, link.column));
    q.addBindValue(itemId);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Appends to `rows` without clearing it, name first and then the id as text, in no requested
// order. `rows` must not be null; `error` may be.
bool Database::UserCategories(QList<NamedRow> *rows, QString *error)
{
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("select name, id  from define_user_genre"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        rows->append({q.value(0).toString(), q.value(1).toString()});
    return true;
}

bool Database::HasUserCategoryLink(CategoryItem kind, int itemId, int categoryId)
{
    const LinkTable link = linkTableOf(kind);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select count(%2) from %1 where %2 = ? and genre_id = ?")
                  .arg(link.table, link.column));
    q.addBindValue(itemId);
    q.addBindValue(categoryId);
    // count() yields a row even when nothing matches, so the number decides, not next(). A failed
    // query also gives false.
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

// A non-empty `newName` overrides `categoryId`. With an empty name, item 7 and category 3 end as
// the single link (7, 3), while category 0 just removes the link.
bool Database::SetUserCategory(
    CategoryItem kind, int itemId, int categoryId, const QString &newName, int *linkedId)
{
    const LinkTable link = linkTableOf(kind);
    if (link.table.isEmpty())
        return false;
    QSqlDatabase db = connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    QSqlQuery q(db);
    if (!newName.isEmpty()) {
        q.prepare(QStringLiteral("select id from define_user_genre where name = ?"));
        q.addBindValue(newName);
        if (!q.exec()) {
            qCWarning(lcStore) << "category dialog: looking up the name failed:"
                               << q.lastError().text();
            return false;
        }
        // A name that already exists reuses its id, so entering it again adds no second category.
        if (q.next()) {
            categoryId = q.value(0).toInt();
        } else {
            q.finish();
            q.prepare(QStringLiteral("insert into define_user_genre (name) values (?)"));
            q.addBindValue(newName);
            if (!q.exec()) {
                qCWarning(lcStore)
                    << "category dialog: the category was not stored:" << q.lastError().text();
                return false;
            }
            categoryId = q.lastInsertId().toInt();
        }
        q.finish();
    }
    // Removes the item's link whatever its category, so the insert below cannot leave it with two.
    q.prepare(QStringLiteral("delete from %1 where %2 = ?").arg(link.table, link.column));
    q.addBindValue(itemId);
    if (!q.exec()) {
        qCWarning(lcStore) << "category dialog: the old link was not removed:"
                           << q.lastError().text();
        return false;
    }
    if (categoryId > 0) {
        q.prepare(QStringLiteral("insert into %1 (%2, genre_id) values (?, ?)")
                      .arg(link.table, link.column));
        q.addBindValue(itemId);
        q.addBindValue(categoryId);
        if (!q.exec()) {
            qCWarning(lcStore) << "category dialog: the link was not stored:"
                               << q.lastError().text();
            return false;
        }
    }
    if (!transaction.commit())
        return false;
    // Written only after the commit: the id found or created for the name, otherwise the id passed
    // in, which may be 0.
    if (linkedId)
        *linkedId = categoryId;
    return true;
}
