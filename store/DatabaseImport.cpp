// The import of an older installation's favourites and own stations into Database.

#include "store/Database.h"

#include "store/WriteTransaction.h"

#include <QSqlQuery>
#include <QVariant>

// Adds favourites first and then stations in one transaction, skipping what is already there, so a
// repeated import adds nothing twice. Any failed step stops both loops and prevents the commit.
// Both counters are set on every return and are 0 unless the commit succeeded.
bool Database::ImportFavouritesAndStations(const QList<int> &favouriteIds,
    const QList<ImportedStation> &stations, int *favouritesAdded, int *stationsAdded)
{
    QSqlDatabase db = connection();
    int favourites = 0;
    int added = 0;
    bool ok = false;
    {
        WriteTransaction transaction(db);
        ok = transaction.isActive();
        QSqlQuery favourite(db);
        // The select yields a row only for an id that rdb_channels knows, and "or ignore" passes
        // over an existing favourite. Neither case is an error; both add 0 to the count.
        ok = ok &&
            favourite.prepare(QStringLiteral("insert or ignore into rdb_favoriten (id) "
                                             "select id from rdb_channels where id = ?"));
        for (int id : favouriteIds) {
            if (!ok)
                break;
            favourite.addBindValue(id);
            ok = favourite.exec();
            favourites += ok ? favourite.numRowsAffected() : 0;
        }
        QSqlQuery station(db);
        ok = ok &&
            station.prepare(QStringLiteral(
                "insert into rdb_user_stations (name,homepage,genre_id,format_id,stream_url) "
                "select ?,?,?,?,? where not exists (select 1 from rdb_user_stations where "
                "name = ? and stream_url = ?)"));
        for (const ImportedStation &s : stations) {
            if (!ok)
                break;
            // Seven values for seven marks, in order: five columns to insert, then name and stream
            // URL again for the duplicate test. A station listed twice is inserted once, since the
            // second test sees the first row.
            for (const QVariant &value :
                {QVariant(s.name), QVariant(s.homepage), QVariant(s.genreId), QVariant(s.formatId),
                    QVariant(s.streamUrl), QVariant(s.name), QVariant(s.streamUrl)})
                station.addBindValue(value);
            ok = station.exec();
            added += ok ? station.numRowsAffected() : 0;
        }
        favourite.finish();
        station.finish();
        ok = ok && transaction.commit();
    }
    *favouritesAdded = ok ? favourites : 0;
    *stationsAdded = ok ? added : 0;
    return ok;
}
