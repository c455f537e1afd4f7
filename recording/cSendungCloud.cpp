// The cloud side of cSendung: its state groups, its options row, orders, changes and removals
// through the service, and the download of a finished cloud recording into a local recording.
//
// A download makes a local copy only when every file arrived whole and every file reached its
// final name; otherwise no row is written and no file is left behind (temporary files go with
// their requests, names reserved or copied by this download are removed). A name is reserved by
// creating it exclusively, so an existing file is never replaced.

#include "recording/cSendung.h"

#include "core/PlayerHelpers.h"
#include "playback/cChannel.h"
#include "playback/cUserDefinedStation.h"
#include "recording/CloudNotices.h"
#include "recording/cFileInCloud.h"
#include "service/cInternet.h"
#include "store/CloudRecordingRow.h"
#include "store/Database.h"
#include "store/Log.h"
#include "store/WriteTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <memory>

namespace
{

void log(const QString &text)
{
    Log::instance()->writeToFile(text);
}

constexpr int kNoticeSeconds = 3;
constexpr int kBigNoticeSeconds = 6;
// How many suffixes a name search tries before it gives up.
constexpr int kMaxNameTries = 1000;

// Taken from CloudRecordingRow, so the SQL status lists and the membership tests below work on the
// same states.
const QList<int> kPlannedStates = CloudRecordingRow::plannedStates();
const QList<int> kReadyStates = CloudRecordingRow::readyStates();
// Narrower than the ready states: a recording with status 9 (CloudNoStream) counts as ready, yet a
// group download passes it over.
const QList<int> kDownloadableStates = {6, 7, 8};

// {5, 4, 16, 15} becomes "5,4,16,15", in the list's own order. The parts are plain numbers, so the
// text can go into a statement without quoting.
QString stateList(const QList<int> &states)
{
    QStringList parts;
    for (int state : states)
        parts << QString::number(state);
    return parts.join(QLatin1Char(','));
}

// The time is written as it stands, without a change of time zone: 5 March 2024, 20:15 gives
// "20240305201500". An invalid time gives an empty text.
QString serviceTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QSqlQuery query()
{
    return QSqlQuery(Database::instance()->connection());
}

// Reserves `count` free names "<folder><base>_NN.mp3" from suffix 0 upwards by creating each
// exclusively. False when the folder takes no file (or no free name turns up); what was reserved
// is removed again then.
bool reserveNames(const QString &folder, QString base, int count, QStringList *names)
{
    // The result is not looked at: if the folder could not be made, creating the first file below
    // fails and ends the search.
    QDir().mkpath(folder);
    // A rule's subfolder is never entered through a link planted in its place.
    const qsizetype slash = base.indexOf(QLatin1Char('/'));
    // "Serie/Titel" needs the subfolder "Serie"; when that is refused, the base becomes "Titel"
    // and the files go into the folder itself. `base` is a copy, so a second call for another
    // folder still gets the full name.
    if (slash > 0 && !cSendung::ownSubfolder(folder, base.left(slash)))
        base = base.mid(slash + 1);
    // The suffix runs on over all files and does not start again for each: with "_00" already
    // taken, two files get "_01" and "_02". The limit therefore holds for the whole download, not
    // per file.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        bool reserved = false;
        for (; n < kMaxNameTries && !reserved; ++n) {
            const QString name = folder + base + cSendung::partSuffix(n) + QStringLiteral(".mp3");
            QFile file(name);
            // NewOnly makes the check and the creation one step: the open fails when the name
            // exists, so two downloads cannot both get it.
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                file.close();
                *names << name;
                reserved = true;
            } else if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) {
                // Creating failed although nothing has this name, so the folder itself is the
                // obstacle and further suffixes would fail as well. The link test is needed
                // because exists() follows links and reports false for one that leads nowhere;
                // such a name counts as taken and the search goes on.
                log(QStringLiteral("cloud download: cannot create %1: %2")
                        .arg(name, file.errorString()));
                break;
            }
        }
        if (!reserved) {
            for (const QString &name : std::as_const(*names))
                QFile::remove(name);
            // The caller passes the same list again for the fallback folder, so it has to be empty
            // after a failure.
            names->clear();
            return false;
        }
    }
    return true;
}

// The copies of one download still on their way.
struct CopyRound {
    // `names` and `copied` run in parallel: entry i is the reserved path of cloud file i and
    // whether its copy succeeded. `pending` counts the copies that have not reported yet.
    QStringList names;
    QList<bool> copied;
    int pending = 0;
};

} // namespace

// --- states -------------------------------------------------------------------------------------

QString cSendung::listOfCloudPlannedStates()
{
    return stateList(kPlannedStates);
}

QString cSendung::listOfCloudReadyStates()
{
    return stateList(kReadyStates);
}

CloudRecordingRow cSendung::cloudRow() const
{
    CloudRecordingRow row;
    // Assigns just the GuideColumns part, the columns both types share; the members outside it
    // follow one by one.
    static_cast<GuideColumns &>(row) = *this;
    row.id = id;
    row.preSeconds = m_cloudPreSeconds;
    row.postSeconds = m_cloudPostSeconds;
    row.runterfahren = m_settings.runterfahren;
    row.aufnahme_format = m_settings.aufnahme_format;
    row.format_setting = m_settings.format_setting;
    row.schneiden = m_settings.schneiden;
    row.groupId = m_groupId;
    // The list as it stands in memory; nothing is loaded here, so a record whose playlist was not
    // read yet hands over what it has.
    row.files = m_playlist;
    return row;
}

QList<CloudRecordingRow> cSendung::cloudRows(const QList<cSendung *> &records)
{
    QList<CloudRecordingRow> rows;
    rows.reserve(records.size());
    for (const cSendung *s : records) {
        if (s)
            rows << s->cloudRow();
    }
    return rows;
}

bool cSendung::isScheduledCloudRecording() const
{
    return kPlannedStates.contains(status);
}

bool cSendung::isCloudReadyState() const
{
    return kReadyStates.contains(status);
}

int cSendung::getCloudRecordingStatus()
{
    // The broadcast id alone is not enough: the start is compared as well, so another airing under
    // the same id does not count.
    QSqlQuery q = query();
    q.prepare(QStringLiteral(
        "select status from pdb_cloud_recordings where sendung_id = ? and datum = ? limit 1"));
    q.addBindValue(sendung_id);
    // A null QString would be bound as SQL NULL, and a comparison with NULL matches no row.
    q.addBindValue(datum.isNull() ? QStringLiteral("") : datum);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

int cSendung::GetDownloadedSendung()
{
    QSqlQuery q = query();
    q.prepare(QStringLiteral(
        "select sendungen_lokal_id from rel_cloud_lokale_sendung where sendungen_id = ?"));
    q.addBindValue(id);
    int local = 0;
    // With several links the last row returned wins. A failed query gives 0, the same as no link.
    if (q.exec()) {
        while (q.next())
            local = q.value(0).toInt();
    }
    return local;
}

bool cSendung::HasAlreadyBeenDownloaded()
{
    QSqlQuery q = query();
    q.prepare(QStringLiteral("select 1 from rel_cloud_lokale_sendung where sendungen_id = ?"));
    q.addBindValue(id);
    // The link row decides, not the local files. A failed query reads as "not downloaded".
    return q.exec() && q.next();
}

QString cSendung::getDownloadProgress() const
{
    // One figure for the whole download: files at 30 of 100 and 10 of 300 count as 40 of 400, so a
    // large file weighs more than a small one. Without files both sums stay 0.
    qint64 total = 0;
    qint64 received = 0;
    for (const cFileInCloud *file : m_cloudFiles) {
        total += file->m_totalSize;
        received += file->m_received;
    }
    return cFileInCloud::progressText(received, total, QStringLiteral("0 %"));
}

void cSendung::saveCloudRecordingSettings()
{
    if (m_cloudPreSeconds > 0 || m_cloudPostSeconds > 0) {
        cRecordingSettings options;
        options.setIsCloudRecording();
        options.sendungen_id = id;
        // Whole minutes by integer division: 90 seconds are stored as 1.
        options.anfang_verlaengern = m_cloudPreSeconds / 60;
        options.ende_verlaengern = m_cloudPostSeconds / 60;
        options.Save();
        return;
    }
    // With both at 0 a row stored earlier has to go, or its old pre- and post-roll would stay in
    // force.
    QSqlQuery q = query();
    q.prepare(QStringLiteral("delete from pdb_cloud_recording_settings where sendungen_id = ?"));
    q.addBindValue(id);
    q.exec();
}

// --- orders, changes, removals -----------------------------------------------------------------

void cSendung::DoCloudRecording()
{
    CloudNotices *notices = CloudNotices::installed();
    // sender() is null for a direct call, which may open the login. When a signal brings the call
    // and the service is still offline, the order ends here without a notice, so the login cannot
    // open in a loop.
    if (!notices->isOnline()) {
        // A call from the login's closing is the one retry: it opens nothing again.
        if (!sender())
            notices->openCloudLogin(this);
        return;
    }
    const QDateTime start = PlayerHelpers::getQDateTime(datum);
    // A guide broadcast is named by its id and start; the other fields stay empty. Without an id,
    // the order below has to describe station, times and title itself.
    if (sendung_id > 0) {
        auto *request = new cInternet;
        // OnPlannedInCloud deletes the request once its answer has been read.
        connect(request, &cInternet::RequestComplete, this, &cSendung::OnPlannedInCloud);
        request->SendCloudRecordingCommandSendung(
            QString::number(sendung_id), serviceTime(start), QString(), QString(), 0, QString(), 0);
        return;
    }
    cChannel *channel = Database::instance()->GetChannel(channel_id);
    if (!channel) {
        log(QStringLiteral("cloud order: no station %1; not sent").arg(channel_id));
        return;
    }
    // A station of type 1 is ordered by its stream address with station id 0; any other by its id
    // with an empty address.
    const bool own = channel->GetChannelType() == 1;
    const auto *station = dynamic_cast<cUserDefinedStation *>(channel);
    const QString url = own && station ? station->stream_url : QString();
    auto *request = new cInternet;
    connect(request, &cInternet::RequestComplete, this, &cSendung::OnPlannedInCloud);
    // The end is the start plus `dauer` in seconds: 20:15:00 with 2700 gives 21:00:00.
    request->SendCloudRecordingCommandSendung(QString(), serviceTime(start),
        serviceTime(start.addSecs(dauer)), GetTitel(), own ? 0 : channel_id, url, genre);
}

void cSendung::OnPlannedInCloud()
{
    auto *request = qobject_cast<cInternet *>(sender());
    // The answer text counts as the new recording's id only when the request succeeded; in every
    // other case it stays empty and leads to the failure notice.
    const QString recordingId = request && request->requestOk ? request->resultText : QString();
    QString quota;
    QString used;
    QString planned;
    // The figures come as texts. One that is no number reads as 0, and a quota of 0 takes the
    // failure branch.
    Database::instance()->GetCloudStatus(quota, used, planned);
    CloudNotices *notices = CloudNotices::installed();
    // Only an answer naming the new recording is an accepted order; anything else keeps the
    // local plan, whatever the stored figures say.
    if (recordingId.isEmpty() || quota.toLongLong() <= 0) {
        notices->showPopup(tr("TEXT_POPUP_PLANNED_IN_CLOUD_FAILED_TITEL"),
            tr("TEXT_POPUP_PLANNED_IN_CLOUD_FAILED_TEXT"), CloudNotices::PopupNotice,
            kNoticeSeconds, false);
    } else {
        // The order is accepted either way; this only picks the notice. Quota 100 with 60 used and
        // 40 planned still fits, with 41 planned the longer warning appears.
        if (quota.toLongLong() >= used.toLongLong() + planned.toLongLong()) {
            notices->showPopup(tr("TEXT_POPUP_PLANNED_IN_CLOUD_OK_TITEL"),
                tr("TEXT_POPUP_PLANNED_IN_CLOUD_OK_TEXT"), CloudNotices::PopupNotice,
                kNoticeSeconds, false);
        } else {
            notices->showPopup(tr("TEXT_POPUP_PLANNED_IN_CLOUD_OK_TITEL"),
                tr("TEXT_POPUP_PLANNED_IN_CLOUD_OK_TEXT") +
                    QStringLiteral("\n\nDie Aufnahme stößt an die Grenzen deiner Cloud. Bitte "
                                   "kontrolliere deinen verfügbaren Speicherplatz."),
                CloudNotices::PopupNotice, kBigNoticeSeconds, true);
        }
        // A repeat that is not based on a guide broadcast takes a second request, which turns the
        // recording just ordered into a series. It needs the id from the first answer, so it
        // cannot be sent earlier. Its own result is not evaluated; the request just deletes
        // itself.
        if (wiederholungs_art != NoRepeat && sendung_id == 0) {
            auto *schedule = new cInternet;
            connect(schedule, &cInternet::RequestComplete, schedule, &cInternet::deleteLater);
            schedule->changeRecording(recordingId, QString(), QString(), QStringLiteral("series"),
                wiederholungs_art == Weekly ? QStringLiteral("weekly") : QStringLiteral("monthly"),
                wiederholung_tage, wiederholungs_art_details);
        }
        // The cloud records the broadcast now, so the local plan is dropped; otherwise it would be
        // recorded twice. After a failed order this is not reached and the local plan stays.
        AbortTimer(true);
    }
    // deleteLater, because this slot runs inside the request's own signal.
    if (request)
        request->deleteLater();
}

void cSendung::changeRecording(const QString &start, const QString &end, const QString &periodic)
{
    // A local record's id counts in another table; sent to the service, it could name an unrelated
    // cloud recording.
    if (!m_isCloud)
        return;
    auto *request = new cInternet;
    connect(request, &cInternet::RequestComplete, this, &cSendung::OnCloudChangeReady);
    request->changeRecording(QString::number(id), start, end, periodic);
}

namespace
{

// The result of a change or removal: its notice and, after success, both lists asked again.
void commandResult(QObject *sender, const QString &okText, const QString &okTitle,
    const QString &okMessage, const QString &failTitle, const QString &failMessage)
{
    auto *request = qobject_cast<cInternet *>(sender);
    const QString result = request ? request->resultText : QString();
    if (request)
        request->deleteLater();
    CloudNotices *notices = CloudNotices::installed();
    // The text may stand anywhere in the answer. Without a request the result is empty and counts
    // as a failure.
    if (result.contains(okText)) {
        notices->showPopup(okTitle, okMessage, CloudNotices::PopupNotice, kNoticeSeconds, false);
        (new cInternet)->UpdateScheduledCloudRecordings(false);
        (new cInternet)->UpdateCloudRecordings(false);
    } else {
        notices->showPopup(
            failTitle, failMessage, CloudNotices::PopupFailure, kNoticeSeconds, false);
    }
}

} // namespace

void cSendung::OnCloudChangeReady()
{
    // sender() is protected and valid only while the slot runs, so it is fetched here and handed
    // to the free function.
    commandResult(sender(), QStringLiteral("change ok"), tr("TEXT_POPUP_CHANGE_OK_TITEL"),
        tr("TEXT_POPUP_CHANGE_OK_TEXT"), tr("TEXT_POPUP_CHANGE_FAIL_TITEL"),
        tr("TEXT_POPUP_CHANGE_FAIL_TEXT"));
}

void cSendung::OnCloudDeleteReady()
{
    commandResult(sender(), QStringLiteral("delete ok"), tr("TEXT_POPUP_DELETE_OK_TITEL"),
        tr("TEXT_POPUP_DELETE_OK_TEXT"), tr("TEXT_POPUP_DELETE_FAIL_TITEL"),
        tr("TEXT_POPUP_DELETE_FAIL_TEXT"));
}

// --- downloads ----------------------------------------------------------------------------------

void cSendung::downloadFilesFromCloud()
{
    // A second call during a download would append its files to the same list and upset the count
    // of pending ones.
    if (m_cloudDownloading)
        return;
    // When the cloud cache is emptied during the download, this record enters itself again, so
    // lookups keep finding the object that holds the progress. endDownload cuts the connection.
    connect(Database::instance(), &Database::cloudHashCleared, this, &cSendung::OnCloudHashCleared,
        Qt::UniqueConnection);
    auto *request = new cInternet;
    connect(request, &cInternet::RequestComplete, this, &cSendung::OnCloudDetailInfoReady);
    // Set before the request goes out: an answer arriving during the call could already end the
    // download, and setting the flag afterwards would leave it on.
    m_cloudDownloading = true;
    request->GetCloudRecordingDetails(QString::number(id));
}

void cSendung::downloadGroupFromCloud()
{
    if (m_groupId <= 0)
        return;
    QSqlQuery q = query();
    q.prepare(QStringLiteral("select sendungen_id from pdb_cloud_group_recording where "
                             "periodical_recording_id = ?"));
    q.addBindValue(m_groupId);
    QList<int> members;
    if (q.exec()) {
        while (q.next())
            members << q.value(0).toInt();
    }
    // The ids are collected first and the query closed, so it is not open while the loop runs
    // statements of its own.
    q.finish();
    for (int memberId : std::as_const(members)) {
        cSendung *member = Database::instance()->GetCloudSendung(memberId, false);
        // Members that are gone, already downloading, already copied or not downloadable are
        // passed over; the rest still start.
        if (!member || member->m_cloudDownloading || member->HasAlreadyBeenDownloaded() ||
            !kDownloadableStates.contains(member->status))
            continue;
        // Set before the download, because storeLocalCopy reads it at the end: group 12 puts the
        // local copy into group -12. The call below just sends a request, so the members'
        // downloads overlap.
        member->m_groupId = m_groupId;
        member->downloadFilesFromCloud();
    }
}

void cSendung::OnCloudHashCleared()
{
    Database::instance()->AddToCloudHash(id, this);
}

namespace
{

// Ends a download: its files go, and the record no longer follows the cloud cache.
void endDownload(cSendung *s, bool failed)
{
    // deleteLater, because this can run inside a signal of one of these files or of its `m_inet`.
    // Clearing the list right after keeps getDownloadProgress away from them.
    for (cFileInCloud *file : std::as_const(s->m_cloudFiles))
        file->deleteLater();
    s->m_cloudFiles.clear();
    s->m_cloudFilesPending = 0;
    s->m_cloudDownloading = false;
    QObject::disconnect(
        Database::instance(), &Database::cloudHashCleared, s, &cSendung::OnCloudHashCleared);
    if (failed)
        CloudNotices::installed()->showPopup(
            QCoreApplication::translate("cSendung", "TEXT_POPUP_CLOUD_DOWNLOAD_FAILED_TITEL"),
            QCoreApplication::translate("cSendung", "TEXT_POPUP_CLOUD_DOWNLOAD_FAILED_TEXT"),
            CloudNotices::PopupNotice, kNoticeSeconds, false);
    // Comes after the flag and the list were reset, so the repainted row no longer shows a
    // download.
    CloudNotices::installed()->repaintList();
}

// The local copy's rows, once every file is in place: the broadcast row (status recorded), the
// link to the cloud recording, the series group of the local copies and the file rows.
bool storeLocalCopy(cSendung *s, const QStringList &names)
{
    // The cloud record itself is saved as the local one: with id 0, Save inserts a row and leaves
    // the new id here. A cloud record 40 is briefly 0, then perhaps 7, and is 40 again before the
    // first return, so its cached object keeps its identity.
    const int cloudId = s->id;
    const int cloudStatus = s->status;
    const bool cloud = s->m_isCloud;
    s->id = 0;
    s->status = cSendung::Recorded;
    s->m_isCloud = false;
    // No notice yet, since the file rows are still missing; RecordingChanged at the end announces
    // the finished copy.
    const bool saved = s->Save(false);
    const int localId = s->id;
    s->id = cloudId;
    s->status = cloudStatus;
    s->m_isCloud = cloud;
    if (!saved || localId <= 0)
        return false;

    Database *db = Database::instance();
    bool ok = false;
    {
        QSqlDatabase sql = db->connection();
        WriteTransaction transaction(sql);
        QSqlQuery q(sql);
        ok = transaction.isActive();
        // After the first failure the remaining calls do nothing, so one check at the end covers
        // all statements.
        auto run = [&q, &ok](const QString &statement, const QVariantList &values) {
            if (!ok)
                return;
            q.prepare(statement);
            for (const QVariant &value : values)
                q.addBindValue(value);
            ok = q.exec();
        };
        run(QStringLiteral("insert into rel_cloud_lokale_sendung (sendungen_id, "
                           "sendungen_lokal_id) values (?, ?)"),
            {cloudId, localId});
        // The local copies of one cloud series form a group of their own.
        if (s->m_groupId != 0)
            run(QStringLiteral("insert into pdb_group_recording (periodical_recording_id, "
                               "sendungen_id) values (?, ?)"),
                {-s->m_groupId, localId});
        // index_nr counts from 0 in the order of the names, which is the order of the cloud files.
        for (int i = 0; i < names.size(); ++i)
            run(QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, dateiname, "
                               "index_nr) values (?, ?, ?)"),
                {localId, names.at(i), i});
        // Closes the last statement before the commit.
        q.finish();
        if (ok)
            ok = transaction.commit();
    }
    // The broadcast row was inserted by Save before the transaction began, so the transaction
    // cannot take it back; it is deleted by hand.
    if (!ok) {
        QSqlQuery q(db->connection());
        q.prepare(QStringLiteral("delete from pdb_sendungen where id = ?"));
        q.addBindValue(localId);
        q.exec();
        return false;
    }
    db->RecordingChanged(localId);
    return true;
}

} // namespace

void cSendung::OnCloudDetailInfoReady()
{
    m_cloudFilesPending = 0;
    LoadPlaylist();
    // An empty list is the sign that the details brought no files; the download then ends as
    // failed.
    if (m_playlist.isEmpty()) {
        endDownload(this, true);
        return;
    }
    for (const QString &address : std::as_const(m_playlist)) {
        auto *file = new cFileInCloud;
        m_cloudFiles.append(file);
        connect(file, &cFileInCloud::downloadReady, this, &cSendung::OnFileDownloadReady);
        // The count is 0 just for the first file, so one splash opens however many files follow.
        if (m_cloudFilesPending == 0)
            CloudNotices::installed()->showSplashCloudDownload(file);
        // Counted before Download(), so the file's own report finds it in the count.
        ++m_cloudFilesPending;
        file->m_fileUrl = address;
        file->Download();
    }
}

void cSendung::OnFileDownloadReady()
{
    // With three files the first two reports return here and the third goes on. A failed file does
    // not stop the others; the outcome is judged once all have reported.
    if (--m_cloudFilesPending > 0)
        return;
    m_cloudFilesPending = 0;
    // Starts as false for an empty list, because the loop would otherwise call nothing at all
    // complete.
    bool whole = !m_cloudFiles.isEmpty();
    for (const cFileInCloud *file : std::as_const(m_cloudFiles))
        whole = whole && file->isComplete();
    if (!whole) {
        endDownload(this, true);
        return;
    }

    // Shared by the lambdas below, which run after this function has returned; the last one to go
    // frees it.
    auto round = std::make_shared<CopyRound>();
    const QString base = FileNameFromDBEntry(nullptr);
    const QString folder = PlayerHelpers::getPath(PlayerHelpers::RecordingPath);
    // All names are reserved before the first copy starts, so a lack of names shows while there is
    // nothing to undo but empty files.
    bool reserved = reserveNames(folder, base, int(m_cloudFiles.size()), &round->names);
    if (!reserved) {
        // This download goes to the default folder; the user's setting stays as it is.
        const QString fallback = PlayerHelpers::defaultFolder(PlayerHelpers::RecordingPath);
        // When both folders are the same, a second attempt would fail for the same reason.
        if (fallback != folder) {
            log(QStringLiteral("cloud download: recordings folder %1 not writable; using %2")
                    .arg(folder, fallback));
            reserved = reserveNames(fallback, base, int(m_cloudFiles.size()), &round->names);
        }
    }
    if (!reserved) {
        endDownload(this, true);
        return;
    }

    // The full count is set before any copy starts; counting up in the loop could let an early
    // copy look like the last one.
    round->pending = int(m_cloudFiles.size());
    round->copied = QList<bool>(round->pending, false);
    for (int i = 0; i < m_cloudFiles.size(); ++i) {
        cFileInCloud *file = m_cloudFiles.at(i);
        const QString name = round->names.at(i);
        // `this` as context drops the connection when the record is destroyed, so the lambda never
        // runs on a dead one. It is connected before saveFile, so a quick result is not missed.
        connect(file->m_inet, &cInternet::copyFinished, this, [this, round, i](bool ok) {
            round->copied[i] = ok;
            if (--round->pending > 0)
                return;
            const bool allCopied = !round->copied.contains(false);
            // The && keeps storeLocalCopy from running unless every copy succeeded, so no row
            // names a file that was not copied.
            const bool stored = allCopied && storeLocalCopy(this, round->names);
            if (!stored) {
                // Only what this download made goes: its copies, and its reservations that no
                // copy replaced (an empty file).
                for (int k = 0; k < round->names.size(); ++k) {
                    const QString &made = round->names.at(k);
                    const QFileInfo info(made);
                    if (round->copied.at(k) ||
                        (info.isFile() && !info.isSymLink() && info.size() == 0))
                        QFile::remove(made);
                }
            }
            // Last, because it empties m_cloudFiles and allows a new download; the clean-up above
            // works on the names in `round`.
            endDownload(this, !stored);
        });
        // The reservation holds the name until the copy replaces it: another download of the
        // same name meanwhile takes the next one.
        file->saveFile(name);
    }
}
