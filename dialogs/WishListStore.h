#pragma once

#include <QString>

// The rows of a wish list (a row of pdb_periodical_recording of kind 3 with a keyword and a
// genre) as the wish-list dialog and the search panel store and remove them, and the guide
// request that fetches a new wish list's matches.
//
// Thread: GUI thread only (the default connection).
class WishListStore
{
public:
    enum class Result { Stored, Duplicate, Failed };

    // Tests the duplicate (same kind, keyword exactly, genre) and inserts the row, in one write
    // transaction; the new row id goes to `newId` when stored.
    static Result store(const QString &keyword, int genreId, int *newId);
    // store(), and on success requestMatches(); the outcome of the store.
    static Result create(const QString &keyword, int genreId);
    // Rebuilds the current filter tree, clears the guide stamp and asks the service for the
    // matches of the next 7 days; the lists are refreshed when the request has ended.
    static void requestMatches(int id, const QString &keyword, int genreId);
    // Deletes the wish list and its links to matches in one write transaction; the matched
    // broadcasts stay. Whether both statements succeeded (nothing changed otherwise).
    static bool remove(int id);
};
