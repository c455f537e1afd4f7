#include "recording/cPodcastFolge.h"

#include "store/Database.h"
#include "store/WriteTransaction.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariant>

namespace
{

QDate publicationDay(const QString &datum)
{
    return QDate::fromString(datum, QStringLiteral("yyyyMMdd"));
}

QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

cPodcastFolge::cPodcastFolge()
    : QObject(nullptr)
{
}

bool cPodcastFolge::Save()
{
    QSqlDatabase db = Database::instance()->connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from pdb_podcast_folgen where enclosure_url = :url"));
    q.bindValue(QStringLiteral(":url"), enclosure_url);
    if (!q.exec() || !q.next())
        return false;
    const bool exists = q.value(0).toInt() > 0;
    q.finish();

    if (exists)
        q.prepare(QStringLiteral("update pdb_podcast_folgen set podcast_id = :podcast, titel = "
                                 ":titel, description = :description, enclosure_mime_type = "
                                 ":mime, enclosure_size = :size, datei_pfad = :pfad, schon_gehoert "
                                 "= :gehoert, datum = :datum where enclosure_url = :url"));
    else
        q.prepare(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, description, "
                                 "enclosure_url, enclosure_mime_type, enclosure_size, datei_pfad, "
                                 "schon_gehoert, datum) values (:podcast, :titel, :description, "
                                 ":url, :mime, :size, :pfad, :gehoert, :datum)"));
    q.bindValue(QStringLiteral(":podcast"), podcast_id);
    q.bindValue(QStringLiteral(":titel"), textValue(titel));
    q.bindValue(QStringLiteral(":description"), textValue(description));
    q.bindValue(QStringLiteral(":url"), textValue(enclosure_url));
    q.bindValue(QStringLiteral(":mime"), textValue(enclosure_mime_type));
    q.bindValue(QStringLiteral(":size"), enclosure_size);
    q.bindValue(QStringLiteral(":pfad"), textValue(datei_pfad));
    // The unheard count looks for the text "false"; rows of the service's writer hold 0 or 1.
    q.bindValue(QStringLiteral(":gehoert"),
        schon_gehoert ? QStringLiteral("true") : QStringLiteral("false"));
    q.bindValue(QStringLiteral(":datum"), textValue(datum));
    if (!q.exec())
        return false;
    q.finish();
    return transaction.commit();
}

bool cPodcastFolge::operator<(const cPodcastFolge &other) const
{
    const QDate mine = publicationDay(datum);
    const QDate theirs = publicationDay(other.datum);
    if (!mine.isValid())
        return false;
    if (!theirs.isValid())
        return true;
    return mine > theirs;
}

bool myLessThan(const cPodcastFolge *a, const cPodcastFolge *b)
{
    return *a < *b;
}
