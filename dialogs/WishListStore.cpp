/*
 * Writes wish lists through the Database and asks the service for broadcasts that match a new one.
 * create() joins both steps; the answer arrives later and refreshes the lists through the
 * FilterManager.
 */
#include "dialogs/WishListStore.h"

#include "browse/models/FilterManager.h"
#include "service/cInternet.h"
#include "store/Database.h"

namespace
{

constexpr int kWishListKind = 3;
constexpr int kMatchDays = 7;

} // namespace

WishListStore::Result WishListStore::store(const QString &keyword, int genreId, int *newId)
{
    switch (Database::instance()->AddWishList(keyword, genreId, newId)) {
    case Database::WishListWrite::Stored:
        return Result::Stored;
    case Database::WishListWrite::Duplicate:
        return Result::Duplicate;
    case Database::WishListWrite::Failed:
        break;
    }
    return Result::Failed;
}

WishListStore::Result WishListStore::create(const QString &keyword, int genreId)
{
    // Filled by the store only on success, so the request, which needs the row's id, is made only
    // then.
    int id = 0;
    const Result result = store(keyword, genreId, &id);
    if (result == Result::Stored)
        requestMatches(id, keyword, genreId);
    return result;
}

void WishListStore::requestMatches(int id, const QString &keyword, int genreId)
{
    FilterManager *filters = FilterManager::instance();
    // Rebuilt now, without waiting for the service, and once more when the request has ended.
    filters->updateModel();
    auto *request = new cInternet();
    // The filter manager is the context, so the connections end with it. On completion the list is
    // refreshed first, then the tree.
    QObject::connect(request, &cInternet::RequestComplete, filters,
        [filters](int) { filters->slotRefreshListModel(); });
    QObject::connect(
        request, &cInternet::RequestComplete, filters, [filters](int) { filters->updateModel(); });
    // The next guide update starts from an empty stamp.
    Database::instance()->SetDBSettings(QStringLiteral("DB_Sendungen_Time"), QString(), true);
    // Sent last, after both connections are in place.
    request->UpdateRegularSendungen(id, kWishListKind, 0, keyword, kMatchDays, genreId);
}

bool WishListStore::remove(int id)
{
    return Database::instance()->RemoveWishList(id);
}
