#include "dialogs/WishListStore.h"

#include "browse/models/FilterManager.h"
#include "core/LogCategories.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace
{

constexpr int kWishListKind = 3;
constexpr int kMatchDays = 7;

} // namespace

WishListStore::Result WishListStore::store(const QString &keyword, int genreId, int *newId)
{
    QSqlDatabase db = Database::instance()->connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return Result::Failed;
    // An empty keyword is bound as empty text, never as NULL, which no comparison would find.
    const QString stored = keyword.isNull() ? QStringLiteral("") : keyword;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select eintrag_typ from pdb_periodical_recording where "
                             "eintrag_typ=? AND stichwort=? AND genre_id=?"));
    q.addBindValue(kWishListKind);
    q.addBindValue(stored);
    q.addBindValue(genreId);
    if (!q.exec()) {
        qCWarning(lcDialogs) << "wish list: the duplicate test failed:" << q.lastError().text();
        return Result::Failed;
    }
    if (q.next())
        return Result::Duplicate;
    q.finish();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "insert into pdb_periodical_recording (sendungen_id, eintrag_typ, sendung_id, "
        "anzahl_teil, stichwort, genre_id) values (?, ?, ?, ?, ?, ?)"));
    insert.addBindValue(0);
    insert.addBindValue(kWishListKind);
    insert.addBindValue(0);
    insert.addBindValue(0);
    insert.addBindValue(stored);
    insert.addBindValue(genreId);
    if (!insert.exec()) {
        qCWarning(lcDialogs) << "wish list: the insert failed:" << insert.lastError().text();
        return Result::Failed;
    }
    const int id = insert.lastInsertId().toInt();
    if (!transaction.commit())
        return Result::Failed;
    if (newId)
        *newId = id;
    return Result::Stored;
}

WishListStore::Result WishListStore::create(const QString &keyword, int genreId)
{
    int id = 0;
    const Result result = store(keyword, genreId, &id);
    if (result == Result::Stored)
        requestMatches(id, keyword, genreId);
    return result;
}

void WishListStore::requestMatches(int id, const QString &keyword, int genreId)
{
    FilterManager *filters = FilterManager::instance();
    filters->updateModel();
    auto *request = new cInternet();
    QObject::connect(request, &cInternet::RequestComplete, filters,
        [filters](int) { filters->slotRefreshListModel(); });
    QObject::connect(
        request, &cInternet::RequestComplete, filters, [filters](int) { filters->updateModel(); });
    // The next guide update starts from an empty stamp.
    Database::instance()->SetDBSettings(QStringLiteral("DB_Sendungen_Time"), QString(), true);
    request->UpdateRegularSendungen(id, kWishListKind, 0, keyword, kMatchDays, genreId);
}

bool WishListStore::remove(int id)
{
    QSqlDatabase db = Database::instance()->connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete FROM pdb_periodical_recording where id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        qCWarning(lcDialogs) << "wish list: deleting the row failed:" << q.lastError().text();
        return false;
    }
    q.prepare(QStringLiteral("delete FROM relation_sendung_wishlist where "
                             "pdb_periodical_recording_id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        qCWarning(lcDialogs) << "wish list: deleting the links failed:" << q.lastError().text();
        return false;
    }
    return transaction.commit();
}
