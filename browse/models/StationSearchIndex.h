#pragma once

#include <QString>
#include <QStringList>

// Narrows the station search before its LIKE clause runs: for each search word of three or more
// characters, the channels that can hold it at all: those with all trigrams of one of its
// spellings (as given, and for umlauts in either case) in the store's trigram indexes of channel
// names and descriptions (rdb_channel_search) or of broadcaster names (rdb_station_search), those
// written by other statements than the catalogue writers since the store opened (noted, not indexed
// yet), and those whose type, country, language or genre name holds it. The search's own LIKE
// clause stays the final test, so the result is the same; only the rows read shrink.
//
// Thread: GUI thread (reads on the GUI thread's store connection).
class StationSearchIndex
{
public:
    // One select of candidate channel ids per word that the index can narrow; empty when the
    // store has no index or no word is long enough.
    static QStringList candidateSelects(const QString &searchText);
    // "<idColumn> in ( ... )" for every candidate select, joined by " and "; empty for none.
    static QString condition(const QStringList &candidates, const QString &idColumn);

private:
    static bool available();
    // The ids of `table` whose name holds one of `patterns`, as a decimal list; empty for none.
    static QString idsNamed(const QString &table, const QStringList &patterns);
};
