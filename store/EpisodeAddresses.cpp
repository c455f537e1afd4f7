/*
 * Finds the episode rows whose stored address has white space at either end and returns those
 * addresses trimmed; SQLite picks the rows and Qt does the trimming.
 */
#include "store/EpisodeAddresses.h"

#include "core/LogCategories.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

QSet<QString> EpisodeAddresses::storedWithBlanks(QSqlDatabase db, bool *ok)
{
    QSet<QString> addresses;
    QSqlQuery q(db);
    // The white space QString::trimmed() removes, as far as addresses ever held it.
    *ok = q.exec(QStringLiteral("select enclosure_url from pdb_podcast_folgen where enclosure_url "
                                "<> trim(enclosure_url, char(32, 9, 10, 11, 12, 13, 133, 160, "
                                "8232, 8233, 12288))"));
    if (!*ok)
        qCDebug(lcStore) << "store: looking up the episode addresses with blanks failed"
                         << q.lastError().text();
    // After a failed query the set stays empty. Two rows that differ only in their outer blanks
    // become one entry.
    while (*ok && q.next())
        addresses.insert(q.value(0).toString().trimmed());
    return addresses;
}
