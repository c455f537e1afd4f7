/*
 * Stores a podcast episode as a database row and downloads its media file. DownloadEpisode leads
 * through startTransfer, which waits on a timer while no slot is free, to a cInternet request;
 * ReceivedData, moveDownload and copyDone then put the file in place and save its path. Episodes
 * share one count of running transfers, so each increment needs exactly one decrement. A non-null
 * `transfer` marks the episode as busy until the move has ended.
 */
#include "recording/cPodcastFolge.h"

#include "core/LogCategories.h"
#include "recording/PodcastFiles.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/WriteTransaction.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimerEvent>
#include <QVariant>
#include <QtDebug>

int anzahl_aktueller_podcast_downloads = 0;

namespace
{

// Larger media files than this are no podcast episode; the cap also keeps a hostile server from
// filling the disk.
qint64 g_downloadLimit = qint64(4) * 1024 * 1024 * 1024;

// "20240315" gives 15 March 2024; text that does not fit gives an invalid date, which operator<
// relies on.
QDate publicationDay(const QString &datum)
{
    return QDate::fromString(datum, QStringLiteral("yyyyMMdd"));
}

// A null QString would be bound as SQL NULL, so it is turned into empty text.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

cPodcastFolge::cPodcastFolge()
    : QObject(nullptr)
{
}

cPodcastFolge::~cPodcastFolge()
{
    if (!transfer)
        return;
    // The podcast keeps an episode alive while its transfer runs; this is the end of the run.
    cInternet *request = transfer;
    transfer = nullptr;
    // With `transfer` cleared and the signals cut first, the abort below cannot enter ReceivedData
    // and lower the count a second time.
    request->disconnect(this);
    // A move still running ends in its own time; the name is free for others from now on.
    PodcastFiles::release(m_movingTo);
    // A request that is only moving its file has already given its slot back in ReceivedData.
    if (request->transfer) {
        --anzahl_aktueller_podcast_downloads;
        request->DownloadAbbrechen();
    }
    request->deleteLater();
}

// Zero or a negative value restores the 4 GiB default. Running transfers keep the limit they were
// started with.
void cPodcastFolge::setDownloadLimit(qint64 bytes)
{
    g_downloadLimit = bytes > 0 ? bytes : qint64(4) * 1024 * 1024 * 1024;
}

qint64 cPodcastFolge::downloadLimit()
{
    return g_downloadLimit;
}

bool cPodcastFolge::Save()
{
    QSqlDatabase db = Database::instance()->connection();
    WriteTransaction transaction(db);
    if (!transaction.isActive() || !saveOn(db))
        return false;
    return transaction.commit();
}

// The enclosure URL is the key: a known one updates its row, a new one inserts. The caller
// supplies the transaction, so that lookup and write belong together.
bool cPodcastFolge::saveOn(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from pdb_podcast_folgen where enclosure_url = :url"));
    q.bindValue(QStringLiteral(":url"), enclosure_url);
    if (!q.exec() || !q.next()) {
        qCDebug(lcRecording) << "cPodcastFolge::Save" << q.lastError().text();
        return false;
    }
    const bool exists = q.value(0).toInt() > 0;
    q.finish();

    q.prepare(exists ? updateSql() : insertSql());
    // Both statements use the same nine placeholder names, so one binding routine serves either; a
    // new column has to be added in all three places.
    bindRow(q);
    if (!q.exec()) {
        qCDebug(lcRecording) << "cPodcastFolge::Save" << q.lastError().text();
        return false;
    }
    q.finish();
    return true;
}

QString cPodcastFolge::insertSql()
{
    return QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, description, "
                          "enclosure_url, enclosure_mime_type, enclosure_size, datei_pfad, "
                          "schon_gehoert, datum) values (:podcast, :titel, :description, :url, "
                          ":mime, :size, :pfad, :gehoert, :datum)");
}

QString cPodcastFolge::updateSql()
{
    return QStringLiteral("update pdb_podcast_folgen set podcast_id = :podcast, titel = :titel, "
                          "description = :description, enclosure_mime_type = :mime, "
                          "enclosure_size = :size, datei_pfad = :pfad, schon_gehoert = :gehoert, "
                          "datum = :datum where enclosure_url = :url");
}

void cPodcastFolge::bindRow(QSqlQuery &q) const
{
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
}

void cPodcastFolge::setState(DownloadState state)
{
    downloadState = state;
    Q_EMIT displayChanged();
}

// Does nothing while a request exists, even one that is just moving its file, or while a retry is
// pending. The state must be set first, because startTransfer returns unless it is
// DownloadRunning.
void cPodcastFolge::DownloadEpisode()
{
    if (transfer || m_retry.isActive())
        return;
    setState(DownloadRunning);
    startTransfer();
}

void cPodcastFolge::startTransfer()
{
    if (downloadState != DownloadRunning || transfer)
        return;
    if (anzahl_aktueller_podcast_downloads >= MaxDownloads) {
        // Shows as running meanwhile; the slots free in no particular order.
        m_retry.start(RetryMs, this);
        return;
    }
    // Count, `transfer` and connections must be in place before GetPageToFile: a refused address
    // ends at once, and ReceivedData then checks the sender and gives the slot back.
    ++anzahl_aktueller_podcast_downloads;
    transfer = new cInternet();
    // Keeps the data so that copyDone can try another file name without downloading again.
    transfer->keepDownloadAfterFailedCopy = true;
    connect(transfer, &cInternet::RequestComplete, this, &cPodcastFolge::ReceivedData);
    connect(transfer, &cInternet::DownloadingProgress, this, &cPodcastFolge::ReceivedProgress);
    bytesReceived = 0;
    m_sizeRead = false;
    Q_EMIT displayChanged();
    repaintClock.start();
    // Only http and https are fetched; anything else ends at once as a failed transfer.
    transfer->GetPageToFile(enclosure_url, g_downloadLimit);
}

void cPodcastFolge::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_retry.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // The timer would repeat, and CancelDownloadEpisode takes an active one to mean waiting for a
    // slot. startTransfer arms it again if there is still no room.
    m_retry.stop();
    startTransfer();
}

void cPodcastFolge::ReceivedProgress(qint64 received)
{
    // The header is read once per transfer, at the first progress signal.
    if (!m_sizeRead && transfer && transfer->transfer) {
        m_sizeRead = true;
        const qint64 announced =
            HttpResponseHeader::fromReply(transfer->transfer.data()).contentLength();
        // Small lengths are error pages or placeholders, not the media file.
        if (announced > 1000)
            enclosure_size = announced;
    }
    bytesReceived = received;
    // Repaints at most about once a second, while the byte count follows every signal.
    if (!repaintClock.isValid() || repaintClock.elapsed() > 1000) {
        repaintClock.restart();
        Q_EMIT displayChanged();
    }
}

// With a size of 40000000, 30000000 received bytes show "75%", while 52428800 would be 131 percent
// and show "50 MB". An unknown size shows "0%" and avoids a division by zero.
QString cPodcastFolge::getProgress() const
{
    if (enclosure_size <= 0)
        return QStringLiteral("0%");
    const qint64 percent = bytesReceived * 100 / enclosure_size;
    if (percent <= 100)
        return QStringLiteral("%1%").arg(percent);
    // The announced size was wrong: the amount is the better news.
    return QStringLiteral("%1 MB").arg(bytesReceived / 1048576);
}

void cPodcastFolge::ReceivedData()
{
    cInternet *request = transfer;
    if (!request || sender() != request)
        return;
    // The slot is freed before the move, so another episode can start downloading meanwhile.
    --anzahl_aktueller_podcast_downloads;
    const HttpResponseHeader &header = request->responseHeader;
    const bool ok = request->requestOk && header.isValid() && header.statusCode() <= 399;
    if (!ok || m_abandoned) {
        transfer = nullptr;
        request->disconnect(this);
        request->deleteLater();
        // An end that was asked for returns to idle; other failures show as failed.
        setState(downloadState == DownloadCancelRequested || m_abandoned ? DownloadIdle
                                                                         : DownloadFailed);
        return;
    }
    // The request stays this episode's until its file has been moved into place.
    moveDownload(request, 0);
}

// Reserves a name, starting the search at `attempt`, and starts the move. The reservation lasts
// until copyDone or the destructor releases it.
void cPodcastFolge::moveDownload(cInternet *request, int attempt)
{
    const QString stem = PodcastFiles::episodeStem(*this);
    const QString extension = PodcastFiles::extension(enclosure_url, enclosure_mime_type);
    int n = attempt;
    const QString name = PodcastFiles::reserveFreeName(stem, extension, &n);
    if (name.isEmpty()) {
        qCDebug(lcRecording) << "cPodcastFolge: no free file name for" << stem;
        transfer = nullptr;
        request->disconnect(this);
        request->deleteLater();
        setState(DownloadFailed);
        return;
    }
    m_movingTo = name;
    // Each attempt connects anew on the same request; a lasting connection would run again on a
    // retry with the old name.
    connect(
        request, &cInternet::copyFinished, this,
        [this, request, name, n](bool copied) { copyDone(request, name, n, copied); },
        Qt::SingleShotConnection);
    request->WriteToFile(name);
}

void cPodcastFolge::copyDone(cInternet *request, const QString &name, int attempt, bool ok)
{
    PodcastFiles::release(name);
    m_movingTo.clear();
    if (m_abandoned) {
        if (ok)
            QFile::remove(name);
        transfer = nullptr;
        request->disconnect(this);
        request->deleteLater();
        setState(DownloadIdle);
        return;
    }
    // If the name for attempt 0 turns out to be taken, the search resumes at 1. A failure with no
    // file at that name has another cause, so it is not retried.
    if (!ok && QFileInfo::exists(name) && attempt < PodcastFiles::MaxNumberedNames) {
        // Someone took the name between the choice and the move: the next number.
        moveDownload(request, attempt + 1);
        return;
    }
    transfer = nullptr;
    request->disconnect(this);
    request->deleteLater();
    if (!ok) {
        setState(DownloadFailed);
        return;
    }
    // Recorded only after a successful move, so a failed one leaves the old path untouched.
    datei_pfad = name;
    Save();
    setState(DownloadIdle);
}

// Ends a wait for a slot or a running network transfer; a move in progress is left to finish.
void cPodcastFolge::CancelDownloadEpisode()
{
    if (m_retry.isActive()) {
        m_retry.stop();
        setState(DownloadIdle);
        return;
    }
    if (transfer && transfer->transfer) {
        // Must precede the abort, since ReceivedData reads this state to choose between idle and
        // failed.
        setState(DownloadCancelRequested);
        // The abort completes the transfer as failed at once (ReceivedData: DownloadIdle).
        transfer->DownloadAbbrechen();
    }
}

// The flag is set first because cancelling can complete at once. During a move the cancel has no
// effect, and copyDone acts on the flag by removing the file.
void cPodcastFolge::abandon()
{
    m_abandoned = true;
    CancelDownloadEpisode();
}

// The path is kept when removal fails, so the episode still knows its file.
bool cPodcastFolge::DeleteEpisode()
{
    if (!PodcastFiles::removeEpisodeFile(datei_pfad))
        return false;
    datei_pfad.clear();
    Save();
    Q_EMIT displayChanged();
    return true;
}

// Sorts newest first: 20240315 comes before 20240101. Undated episodes go last and count as equal
// among themselves, which keeps the ordering valid for sorting.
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

// Lets lists of pointers sort by date instead of address; neither pointer may be null.
bool myLessThan(const cPodcastFolge *a, const cPodcastFolge *b)
{
    return *a < *b;
}
