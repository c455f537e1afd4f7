/*
 * Keeps a podcast's row and its episode list in step with the local database. Load() fills the
 * fields and LoadFolgen() the episodes; Save() writes them back in one write transaction and
 * numbers a new own podcast on the way. The counts folgen_count and newFolgenCount are cached,
 * with -1 meaning that the next getter has to query. LoadFolgen() replaces the episode objects
 * except those busy with a download, so a pointer taken from the list must not be kept across a
 * reload. ToggleAbo() joins these steps with the questions put to the user.
 */
#include "recording/cPodcast.h"

#include "core/LogCategories.h"
#include "playback/ServiceReports.h"
#include "recording/PodcastFiles.h"
#include "recording/PodcastQuestions.h"
#include "recording/cPodcastFolge.h"
#include "service/cInternet.h"
#include "store/CatalogueRows.h"
#include "store/Database.h"
#include "store/WriteTransaction.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

QSqlQuery newQuery()
{
    return QSqlQuery(Database::instance()->connection());
}

// A null QString would be bound as SQL NULL; the row gets empty text instead.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

// Also runs on a feed reader's thread, where readFeed() builds a short-lived podcast to number and
// insert a new row.
cPodcast::cPodcast()
    : QObject(nullptr)
{
    // The service's episode list may be written on any thread: the count is reset on the
    // podcast's own.
    if (Database *store = Database::existingInstance())
        connect(store, &Database::podcastEpisodesWritten, this, &cPodcast::ResetHasNewFolgen);
}

cPodcast::~cPodcast()
{
    // The request outlives this call until the event loop frees it, so its signals are cut off
    // first.
    if (feedRequest) {
        feedRequest->disconnect(this);
        feedRequest->deleteLater();
    }
    qDeleteAll(folgen);
    qDeleteAll(m_retiredFolgen);
}

// Fills the fields of the podcast's own row only. The episode list and folgenDirty stay as they
// are; LoadFolgen() has to follow when the episodes of the new id are wanted.
bool cPodcast::Load(int podcastId)
{
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select url, titel, description, homepage, channel_id, sprache_id, "
                             "logo, creationtime, podcast_status, zuletzt_aktualisiert, "
                             "folgen_count, ratingsum, ratingcount, autor from pdb_podcasts where "
                             "id = :id"));
    q.bindValue(QStringLiteral(":id"), podcastId);
    if (!q.exec() || !q.next())
        return false;
    id = podcastId;
    url = q.value(0).toString();
    titel = q.value(1).toString();
    description = q.value(2).toString();
    homepage = q.value(3).toString();
    channel_id = q.value(4).toInt();
    sprache_id = q.value(5).toInt();
    logo = q.value(6).toString();
    creationtime = q.value(7).toString();
    podcast_status = q.value(8).toInt();
    zuletzt_aktualisiert = q.value(9).toString();
    // Column 10, the stored folgen_count, is passed over.
    ratingsum = q.value(11).toInt();
    ratingcount = q.value(12).toInt();
    autor = q.value(13).toString();
    // The stored count may be stale; it is counted again when asked for.
    folgen_count = -1;
    // The cached names may belong to another id; GetGenreString() queries again.
    genreText.clear();
    return true;
}

bool cPodcast::Save(bool withEpisodes)
{
    QSqlDatabase db = Database::instance()->connection();
    // Numbering an own podcast reads the highest id and inserts: one write transaction, which
    // also takes the episodes, so a podcast is stored with its list or not at all.
    WriteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    bool inserted = false;
    bool ok = saveRow(db, &inserted);
    if (withEpisodes)
        ok = ok && saveEpisodesOn(db);
    // Reached with ok still true only if the row and, when asked for, each episode went through;
    // otherwise commit() is not called.
    ok = ok && transaction.commit();
    if (!ok && inserted)
        id = 0; // not stored: a later save numbers it again
    return ok;
}

bool cPodcast::saveEpisodesOn(QSqlDatabase db)
{
    if (folgen.isEmpty())
        return true;
    // Update by address, else insert; both prepared once, as a long feed has thousands.
    QSqlQuery update(db);
    QSqlQuery insert(db);
    if (!update.prepare(cPodcastFolge::updateSql()) ||
        !insert.prepare(cPodcastFolge::insertSql())) {
        qCDebug(lcRecording) << "cPodcast::Save" << update.lastError().text()
                             << insert.lastError().text();
        return false;
    }
    for (const cPodcastFolge *folge : std::as_const(folgen)) {
        folge->bindRow(update);
        if (!update.exec()) {
            qCDebug(lcRecording) << "cPodcast::Save" << update.lastError().text();
            return false;
        }
        // No row matched the address, so the episode is new. This needs a driver that counts
        // matched rows even when their values stay the same; a 0 for an unchanged row would lead
        // to a second insert of it.
        if (update.numRowsAffected() > 0)
            continue;
        folge->bindRow(insert);
        if (!insert.exec()) {
            qCDebug(lcRecording) << "cPodcast::Save" << insert.lastError().text();
            return false;
        }
    }
    // Both statements are released before the caller commits the transaction they ran on.
    update.finish();
    insert.finish();
    return true;
}

bool cPodcast::saveRow(QSqlDatabase db, bool *inserted)
{
    // An id of 0 marks a podcast that has no row yet; the caller learns through `inserted` whether
    // to take the new number back.
    QSqlQuery q(db);
    *inserted = id == 0;
    if (*inserted) {
        id = FirstOwnId;
        // With 1000007 as the highest own id the new one is 1000008. Without own podcasts max()
        // still returns one row, holding NULL, and FirstOwnId (1000001) stands.
        if (q.exec(QStringLiteral("select max(id) from pdb_podcasts where id > 1000000")) &&
            q.next() && !q.value(0).isNull() && q.value(0).toInt() >= FirstOwnId)
            id = q.value(0).toInt() + 1;
        q.finish();
    }
    // Counted under the id just given, and before saveEpisodesOn() adds its rows. Load() does not
    // rely on the stored number.
    const int count = GetFolgenCount();
    // Neither statement names ratingsum or ratingcount. AddNewRating() changes those in the
    // database itself, so a save with older totals in the fields does not put them back.
    if (*inserted)
        q.prepare(QStringLiteral(
            "insert into pdb_podcasts (id, folgen_count, url, titel, description, "
            "homepage, channel_id, sprache_id, logo, creationtime, podcast_status, "
            "zuletzt_aktualisiert, autor) values (:id, :count, :url, :titel, "
            ":description, :homepage, :channel, :sprache, :logo, :creationtime, :status, "
            ":aktualisiert, :autor)"));
    else
        q.prepare(QStringLiteral(
            "update pdb_podcasts set folgen_count = :count, url = :url, titel = :titel, "
            "description = :description, homepage = :homepage, channel_id = :channel, "
            "sprache_id = :sprache, logo = :logo, creationtime = :creationtime, "
            "podcast_status = :status, zuletzt_aktualisiert = :aktualisiert, autor = "
            ":autor where id = :id"));
    // Both statements use the same placeholder names, so one set of bindings serves either; :id is
    // the new key in the insert and the condition in the update.
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":count"), count);
    q.bindValue(QStringLiteral(":url"), textValue(url));
    q.bindValue(QStringLiteral(":titel"), textValue(titel));
    q.bindValue(QStringLiteral(":description"), textValue(description));
    q.bindValue(QStringLiteral(":homepage"), textValue(homepage));
    q.bindValue(QStringLiteral(":channel"), channel_id);
    q.bindValue(QStringLiteral(":sprache"), sprache_id);
    q.bindValue(QStringLiteral(":logo"), GetBild());
    q.bindValue(QStringLiteral(":creationtime"), textValue(creationtime));
    q.bindValue(QStringLiteral(":status"), podcast_status);
    q.bindValue(QStringLiteral(":aktualisiert"), textValue(zuletzt_aktualisiert));
    q.bindValue(QStringLiteral(":autor"), textValue(autor));
    const bool ok = q.exec();
    if (!ok)
        qCDebug(lcRecording) << "cPodcast::Save" << q.lastError().text();
    return ok;
}

void cPodcast::LoadFolgen()
{
    // A podcast without a row has nothing to load; its list and folgenDirty stay untouched.
    if (id == 0)
        return;
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select titel, description, enclosure_url, enclosure_mime_type, "
                             "enclosure_size, datei_pfad, schon_gehoert, datum from "
                             "pdb_podcast_folgen where podcast_id = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    const bool ran = q.exec();

    // An episode whose download runs (or waits for a slot) keeps its object: its transfer
    // reports to it, a second download of its address must not start, and the list shows its
    // state and, at the end, its file. It stays the list's object for its address; without a row
    // it is kept aside until its download has ended.
    QHash<QString, cPodcastFolge *> running;
    QList<cPodcastFolge *> aside;
    // Idle episodes are deleted here, so callers must not hold on to them. The retired ones come
    // first: of two busy objects with the same address the retired one is matched to the row, and
    // the other goes aside.
    for (cPodcastFolge *old : std::as_const(m_retiredFolgen) + folgen) {
        if (!old->transfer && !old->isWaitingForSlot())
            delete old;
        else if (running.contains(old->enclosure_url))
            aside << old;
        else
            running.insert(old->enclosure_url, old);
    }
    folgen.clear();
    folgenDirty = false;

    if (ran) {
        while (q.next()) {
            const QString address = q.value(2).toString();
            // take() also removes the object from the hash. What is left in it after the last row
            // has a running download but no row, and is retired together with those set aside.
            cPodcastFolge *folge = running.take(address);
            const bool kept = folge != nullptr;
            if (!kept)
                folge = new cPodcastFolge();
            folge->podcast_id = id;
            folge->titel = q.value(0).toString();
            folge->description = q.value(1).toString();
            folge->enclosure_url = address;
            folge->enclosure_mime_type = q.value(3).toString();
            // A running download knows its size and file better than the row.
            if (!kept) {
                folge->enclosure_size = q.value(4).toLongLong();
                folge->datei_pfad = q.value(5).toString();
            }
            // "true"/"false" from this class, 1/0 from the service's episode writer.
            folge->schon_gehoert = q.value(6).toBool();
            // The service's writer stores days with dashes.
            folge->datum = q.value(7).toString().remove(QLatin1Char('-'));
            folgen << folge;
        }
        qCDebug(lcRecording) << "cPodcast::LoadFolgen" << id << folgen.size();
    }
    m_retiredFolgen = aside + running.values();
    // In myLessThan's order, with each day read once: a long list is loaded on the window's
    // thread.
    std::vector<std::pair<QDate, cPodcastFolge *>> byDay;
    byDay.reserve(size_t(folgen.size()));
    for (cPodcastFolge *folge : std::as_const(folgen))
        byDay.emplace_back(QDate::fromString(folge->datum, QStringLiteral("yyyyMMdd")), folge);
    // Newest first, days that do not parse last. For example "20240105", "20130005" (month 00,
    // from an unreadable month name) and "20240301" end as 20240301, 20240105, 20130005. Two
    // unparsable days compare as equal, so the stable sort leaves them in the order the query
    // gave.
    std::stable_sort(byDay.begin(), byDay.end(), [](const auto &a, const auto &b) {
        return a.first.isValid() && (!b.first.isValid() || a.first > b.first);
    });
    // byDay holds one entry for each episode, so writing back by index neither loses nor doubles
    // an object.
    for (qsizetype i = 0; i < folgen.size(); ++i)
        folgen[i] = byDay[size_t(i)].second;
    // The rows just read may carry other heard marks than those counted before.
    newFolgenCount = -1;
}

// The flag starts as true and LoadFolgen() clears it, so repeated calls cost no query until it is
// set again.
void cPodcast::LoadFolgenCached()
{
    if (folgenDirty)
        LoadFolgen();
}

int cPodcast::GetFolgenCount()
{
    // When the query fails the -1 stays: the caller gets it, and the next call tries again.
    if (folgen_count == -1) {
        QSqlQuery q = newQuery();
        q.prepare(QStringLiteral("select count(*) from pdb_podcast_folgen where podcast_id = :id"));
        q.bindValue(QStringLiteral(":id"), id);
        if (q.exec() && q.next())
            folgen_count = q.value(0).toInt();
    }
    return folgen_count;
}

// Rebuilds both lists on every call, entry for entry in the order of folgen, so an index into one
// fits the others and SetSchonGehoert(). It does not load the episodes: an unloaded list gives an
// empty playlist. The returned reference is to the member, which the next call overwrites.
QStringList &cPodcast::GetPlaylist()
{
    playlist.clear();
    playlistTitles.clear();
    for (const cPodcastFolge *folge : std::as_const(folgen)) {
        playlist << (folge->datei_pfad.isEmpty() ? folge->enclosure_url : folge->datei_pfad);
        playlistTitles << folge->titel;
    }
    return playlist;
}

void cPodcast::SetSchonGehoert(int index)
{
    // An index may come from a playlist made before the list was reloaded shorter.
    if (index < 0 || index >= folgen.size())
        return;
    cPodcastFolge *folge = folgen.at(index);
    // Already marked: no write, and the cached count stays valid.
    if (folge->schon_gehoert)
        return;
    folge->schon_gehoert = true;
    folge->Save();
    newFolgenCount = -1;
}

bool cPodcast::HasNewFolgen()
{
    if (newFolgenCount == -1) {
        QSqlQuery q = newQuery();
        // This class writes "false", the service's episode writer 0: both are unheard.
        q.prepare(QStringLiteral("select count(*) from pdb_podcast_folgen where podcast_id = :id "
                                 "and (schon_gehoert = 'false' or schon_gehoert = 0)"));
        q.bindValue(QStringLiteral(":id"), id);
        // A failed query leaves -1, which reads as no new episodes now and is counted again at the
        // next call.
        if (q.exec() && q.next())
            newFolgenCount = q.value(0).toInt();
    }
    return newFolgenCount > 0;
}

bool cPodcast::AddNewRating(int rating)
{
    // False means the podcast was already rated in this run: nothing is added or reported, and the
    // answer is still true.
    if (!Database::instance()->SetPodcastBewertet(id))
        return true;
    // The database adds to its own total instead of taking the field's, which may be older. NULL
    // plus a number would stay NULL, hence coalesce: a first rating of 4 on empty columns gives 4
    // and 1.
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("update pdb_podcasts set ratingsum = coalesce(ratingsum, 0) + "
                             ":rating, ratingcount = coalesce(ratingcount, 0) + 1 where id = :id"));
    q.bindValue(QStringLiteral(":rating"), rating);
    q.bindValue(QStringLiteral(":id"), id);
    q.exec();
    // The fields follow by the same step, so the new totals show without another Load().
    ratingsum += rating;
    ratingcount += 1;
    ServiceReports::sendPodcastRated(id, rating);
    return true;
}

// saveRow() stores this result, so a podcast saved without a logo comes back from Load() with the
// placeholder name in `logo`.
QString cPodcast::GetBild() const
{
    return logo.isEmpty() ? QString::fromLatin1(PodcastRow::NoLogo) : logo;
}

QString cPodcast::GetGenreString()
{
    // The text for no genre is cached as well, so a podcast without genres is not queried each
    // time. Names are joined as in "News | Sport".
    if (genreText.isEmpty()) {
        QSqlQuery q = newQuery();
        q.prepare(QStringLiteral("select g.name from relation_podcast_genre r join "
                                 "define_podcast_genre g on g.id = r.genre_id where r.podcast_id = "
                                 ":id"));
        q.bindValue(QStringLiteral(":id"), id);
        QStringList names;
        if (q.exec()) {
            while (q.next())
                names << q.value(0).toString();
        }
        genreText =
            names.isEmpty() ? tr("TEXT_GENRE_UNBEKANNT") : names.join(QStringLiteral(" | "));
    }
    return genreText;
}

void cPodcast::SetGenre(const QString &ids)
{
    // Appends: a second call adds its ids to those of the first.
    genreIds << catalogueIdList(ids);
}

QString cPodcast::GetSprachenString()
{
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select name from define_sprache where id = :id"));
    q.bindValue(QStringLiteral(":id"), sprache_id);
    // An unknown sprache_id gives a null string. Nothing is cached here, so a changed sprache_id
    // takes effect at once.
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

void cPodcast::ToggleAbo()
{
    PodcastQuestions *questions = PodcastQuestions::instance();
    if (podcast_status == 0) {
        // Set before the fetch starts, because startAutomaticDownloads() does nothing unless the
        // status is 1 when the feed has been read.
        podcast_status = 1;
        questions->showNotice(tr("TEXT_POPUP_PODABO_OK_TITEL"), tr("TEXT_POPUP_PODABO_OK_TEXT"));
        LoadFromUrl();
    } else {
        const PodcastQuestions::UnsubscribeAnswer answer = questions->askUnsubscribe(
            tr("TEXT_POPUP_PODABO_OFF_DELETE_TITEL"), tr("TEXT_POPUP_PODABO_OFF_DELETE_TEXT"));
        // After a cancel the status stays as it was; only the save and the announcements at the
        // end still run.
        if (answer != PodcastQuestions::CancelUnsubscribe) {
            podcast_status = 0;
            Save(false);
            if (answer == PodcastQuestions::DeleteFiles) {
                // Only the loaded list: a podcast whose list was never loaded keeps its files.
                for (cPodcastFolge *folge : GetFolgen()) {
                    // An empty path, or one of a single character, counts as no file.
                    if (folge->datei_pfad.size() < 2)
                        continue;
                    PodcastFiles::removeEpisodeFile(folge->datei_pfad);
                    folge->datei_pfad.clear();
                    folge->Save();
                }
                questions->showNotice(tr("TEXT_POPUP_PODABO_OFF_DELETE_OK_TITEL"),
                    tr("TEXT_POPUP_PODABO_OFF_DELETE_OK_TEXT"));
            } else {
                questions->showNotice(tr("TEXT_POPUP_PODABO_OFF_KEEP_OK_TITEL"),
                    tr("TEXT_POPUP_PODABO_OFF_KEEP_OK_TEXT"));
            }
            // Own podcasts exist only here, so unsubscribing removes them, whichever answer was
            // given about the files. Catalogue podcasts keep their row with status 0.
            if (id > 1000000)
                removeOwnPodcast();
        }
    }
    // After removeOwnPodcast() the id is still set, so this is an update that matches no row. Were
    // the id reset to 0 there, this save would number the podcast anew and insert it again.
    Save(false);
    Database::instance()->announceListsChanged(Database::Lists::Shown);
    Database::instance()->announceListsChanged(Database::Lists::ShownRows);
}

void cPodcast::removeOwnPodcast()
{
    // The episode rows go too: a feed added again later would otherwise find every item stored
    // (under this old id) and show an empty list.
    QSqlDatabase db = Database::instance()->connection();
    // Both deletes share one transaction, so a failure of the second does not leave a podcast
    // stripped of its episodes.
    WriteTransaction transaction(db);
    QSqlQuery q(db);
    bool ok = transaction.isActive();
    if (ok) {
        q.prepare(QStringLiteral("delete from pdb_podcast_folgen where podcast_id = :id"));
        q.bindValue(QStringLiteral(":id"), id);
        ok = q.exec();
    }
    if (ok) {
        q.prepare(QStringLiteral("delete from pdb_podcasts where id = :id"));
        q.bindValue(QStringLiteral(":id"), id);
        ok = q.exec();
    }
    // Released before commit(), as in saveEpisodesOn().
    q.finish();
    if (!ok || !transaction.commit()) {
        qCDebug(lcRecording) << "cPodcast: removing own podcast" << id << "failed"
                             << q.lastError().text();
    } else {
        // A download still running for one of the episodes has nowhere to go any more: it ends
        // without a file or a row.
        for (cPodcastFolge *folge : std::as_const(folgen) + m_retiredFolgen)
            folge->abandon();
    }
    // The reload fits either outcome. After a failure the rows are still there and the list comes
    // back; after a success it ends empty, with idle episodes deleted and those still busy moved
    // to m_retiredFolgen. It has to follow abandon(), which needs the objects alive.
    folgen_count = -1;
    LoadFolgen();
}
