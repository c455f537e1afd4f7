#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>

// An episode's row is keyed by the address of its media file, stored trimmed; rows written
// before that may hold blanks around theirs. The writers of episodes (the service's list, a
// feed's reading) compare trimmed addresses, so they take those rows' addresses, trimmed, as
// stored already.
namespace EpisodeAddresses
{

// The trimmed addresses of the rows stored with blanks around theirs, on `db` (any thread);
// `ok` is false when the query failed.
QSet<QString> storedWithBlanks(QSqlDatabase db, bool *ok);

} // namespace EpisodeAddresses
