#include "recording/fs_maintenance.h"

#include "core/LogCategories.h"
#include "core/PlayerHelpers.h"
#include "recording/RecordingControl.h"
#include "service/ServiceClock.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>

namespace
{

constexpr int kFirstOrderDelayMs = 200;
constexpr int kNextOrderDelayMs = 10;
constexpr int kBusyRetryMs = 500;
constexpr int kPlannedCopies = 4;
constexpr int kRegularDays = 7;
constexpr int kSeriesDays = 30;
constexpr int kWishListDays = 7;
constexpr qint64 kKiBPerGB = 1048576;

// The runs whose threads may still be running; GUI thread only.
QList<QPointer<fs_maintenance>> &liveRuns()
{
    static QList<QPointer<fs_maintenance>> runs;
    return runs;
}

void quotaLine(const QString &text)
{
    qCDebug(lcRecording).noquote() << QStringLiteral("             ") + text;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The limit in GB the stored choice stands for; -1 for none (also for anything unreadable).
int limitInGB(const QString &setting)
{
    static const int kLimits[] = {-1, 5, 10, 20, 40, 60, 80};
    bool ok = false;
    const int index = setting.trimmed().toInt(&ok);
    if (!ok || index < 0 || index > 6)
        return -1;
    return kLimits[index];
}

// One file of the recordings folder as the quota step counts it.
struct CountedFile {
    QString path; // as listed
    QString name;
    QDateTime modified;
    qint64 kib = 0;
    bool gone = false;
};

// Whether `path` lies inside the folder `root` (both canonical, `root` ending in '/').
bool inside(const QString &path, const QString &root)
{
    return !path.isEmpty() && path.startsWith(root);
}

// Whether every file of the recording lies inside the recordings folder. A file that is no
// longer there is judged by its cleaned path, a link by where it points.
bool allFilesInside(const QStringList &files, const QString &root)
{
    for (const QString &file : files) {
        const QFileInfo info(file);
        const QString where =
            info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
        if (!inside(where, root))
            return false;
        if (info.isSymLink() && !inside(QFileInfo(info.symLinkTarget()).absoluteFilePath(), root))
            return false;
    }
    return true;
}

// Whether the recording is running or a writer has it open: such a recording is never deleted.
bool isRecordingNow(const cSendung &recording)
{
    return recording.status == cSendung::RecordingNow ||
        Database::instance()->GetChannelPlayer(recording.id) != nullptr;
}

} // namespace

fs_maintenance::fs_maintenance(const QString &folder, QObject *parent)
    : QThread(parent)
    , path(folder)
{
}

fs_maintenance::~fs_maintenance() = default;

void fs_maintenance::start_fs_maintenance(const QString &folder)
{
    auto *runObject = new fs_maintenance(folder);
    QList<QPointer<fs_maintenance>> &runs = liveRuns();
    runs.removeAll(QPointer<fs_maintenance>());
    runs.append(runObject);
    // Released once its thread is over; a run still going when the application closes is
    // stopped by stopAll() first.
    connect(runObject, &QThread::finished, runObject, &QObject::deleteLater);
    static bool closeHooked = false;
    if (!closeHooked && QCoreApplication::instance()) {
        closeHooked = true;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
            QCoreApplication::instance(), [] { fs_maintenance::stopAll(); });
    }
    runObject->start(QThread::InheritPriority);
}

void fs_maintenance::stopAll(int waitMs)
{
    const QList<QPointer<fs_maintenance>> runs = liveRuns();
    for (const QPointer<fs_maintenance> &run : runs) {
        if (!run)
            continue;
        run->requestInterruption();
        run->exit(0);
    }
    for (const QPointer<fs_maintenance> &run : runs) {
        if (run && !run->wait(QDeadlineTimer(waitMs))) {
            qCDebug(lcRecording) << "THREAD INFO: FS maintenance did not stop in time";
            // A thread that is still running must not be destroyed with its object.
            disconnect(run.data(), &QThread::finished, run.data(), &QObject::deleteLater);
        }
    }
    liveRuns().removeAll(QPointer<fs_maintenance>());
}

int fs_maintenance::runningCount()
{
    int running = 0;
    for (const QPointer<fs_maintenance> &run : std::as_const(liveRuns())) {
        if (run && run->isRunning())
            ++running;
    }
    return running;
}

void fs_maintenance::run()
{
    qCDebug(lcRecording) << "THREAD INFO: FS maintenance started";
    if (!stopping())
        run_FS_space_quota_handling();
    if (!stopping())
        Database::instance()->RemoveOldSendungen(ServiceClock::now());
    if (!stopping())
        run_check_periodical_recordings();
    qCDebug(lcRecording) << "THREAD INFO: FS maintenance done";

    if (!stopping()) {
        ++number_inets_aktive;
        auto *request = new cInternet;
        m_skinRequest = request;
        // Queued to this object's thread, where the count is kept from here on.
        connect(request, &cInternet::RequestComplete, this, &fs_maintenance::onRequestComplete);
        request->UpdateSendungenFuerSkin();
        qCDebug(lcRecording) << "fs_maintenance::startUpdateAuftrag Aktiv - in liste: "
                             << number_inets_aktive.load() << auftrag_liste.size();
        QTimer::singleShot(kFirstOrderDelayMs, this, &fs_maintenance::startUpdateAuftrag);
        exec();
    }
    // A request still running when the run was stopped goes with its thread.
    delete m_skinRequest.data();
    qCDebug(lcRecording) << "THREAD INFO: FS maintenance terminate thread";
}

void fs_maintenance::endLoopWhenDone()
{
    if (m_loopEnded || number_inets_aktive > 0 || !auftrag_liste.isEmpty())
        return;
    m_loopEnded = true;
    exit(0);
}

void fs_maintenance::startUpdateAuftrag()
{
    if (stopping())
        return;
    if (number_inets_aktive >= kMaxRequests) {
        QTimer::singleShot(kBusyRetryMs, this, &fs_maintenance::startUpdateAuftrag);
        qCDebug(lcRecording) << "number_inets_aktive > 2 ... warte";
        return;
    }
    if (auftrag_liste.isEmpty()) {
        qCDebug(lcRecording) << "alle aufträge abgesetzt";
        // While requests are still active, the last completion ends the loop.
        endLoopWhenDone();
        return;
    }
    ++number_inets_aktive;
    const update_auftrag order = auftrag_liste.takeFirst();
    auto *request = new cInternet; // frees itself once its answer is stored
    connect(request, &cInternet::RequestComplete, this, &fs_maintenance::onRequestComplete);
    request->UpdateRegularSendungen(
        order.id, order.kind, order.sendung_id, order.stichwort, order.anzahl_tage, order.genre_id);
    qCDebug(lcRecording) << "fs_maintenance::startUpdateAuftrag Aktiv - in liste: "
                         << number_inets_aktive.load() << auftrag_liste.size();
    QTimer::singleShot(kNextOrderDelayMs, this, &fs_maintenance::startUpdateAuftrag);
}

void fs_maintenance::onRequestComplete(int type)
{
    Q_UNUSED(type);
    --number_inets_aktive;
    qCDebug(lcRecording) << "fs_maintenance::onRequestComplete Verbleibend: "
                         << number_inets_aktive.load();
    endLoopWhenDone();
}

// --- the quota step -----------------------------------------------------------------------------

void fs_maintenance::run_FS_space_quota_handling()
{
    const int limitGB =
        limitInGB(Database::instance()->GetDBSettings(QStringLiteral("MaxFileSystemSpace"), true));
    quotaLine(QStringLiteral("FS maintenance: max allowed FS space = %1 GB").arg(limitGB));
    quotaLine(QStringLiteral("FS maintenance: path = ") + quoted(path));
    if (limitGB <= 0) {
        quotaLine(QStringLiteral("FS maintenance: keine BEgrenzung angegeben"));
        return;
    }
    const qint64 limit = qint64(limitGB) * kKiBPerGB;

    // Recordings of every-airing and series rules live in subfolders of their own, so the walk
    // goes into subfolders; links are neither counted nor followed.
    const QString rootPath = QFileInfo(path).canonicalFilePath();
    if (rootPath.isEmpty()) {
        quotaLine(QStringLiteral("FS maintenance: folder missing ") + quoted(path));
        return;
    }
    const QString root =
        rootPath.endsWith(QLatin1Char('/')) ? rootPath : rootPath + QLatin1Char('/');
    QList<CountedFile> files;
    QDirIterator walk(rootPath, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System,
        QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo info = walk.fileInfo();
        if (info.isSymLink() || !info.isFile())
            continue;
        files.append({info.filePath(), info.fileName(), info.lastModified(), info.size() / 1024});
    }
    std::sort(files.begin(), files.end(), [](const CountedFile &a, const CountedFile &b) {
        if (a.modified != b.modified)
            return a.modified < b.modified;
        if (a.name != b.name)
            return a.name > b.name;
        return a.path > b.path;
    });
    qint64 total = 0;
    for (const CountedFile &file : std::as_const(files)) {
        total += file.kib;
        quotaLine(quoted(file.name) + QStringLiteral(" - ") +
            file.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    int deleted = 0;
    if (total > limit) {
        quotaLine(QStringLiteral("FS maintenance: status = ") +
            quoted(QStringLiteral("too much space occupied (allowed %1 MB, used more than %2 MB)")
                       .arg(qint64(limitGB) * 1024)
                       .arg(total / 1024)));
        quotaLine(QStringLiteral("FS maintenance: trying to automatically remove the oldest files "
                                 "now ..."));

        // The walk lists canonical paths, while the file rows keep the paths the recordings
        // were written under, perhaps through a link to the folder (or a linked home): each
        // stored name is found by its canonical form.
        QHash<QString, QString> storedByCanonical;
        {
            QSqlQuery rows(Database::instance()->connection());
            if (rows.exec(QStringLiteral("select dateiname from rel_sendungen_dateien"))) {
                while (rows.next()) {
                    const QString stored = rows.value(0).toString();
                    const QString canonical = QFileInfo(stored).canonicalFilePath();
                    if (!canonical.isEmpty() && inside(canonical, root))
                        storedByCanonical.insert(canonical, stored);
                }
            }
        }

        bool unlistenedSeen = false;
        // One pass over the list; `evenUnlistened` also takes recordings not yet listened to.
        const auto pass = [&](bool evenUnlistened) {
            for (CountedFile &file : files) {
                if (total < limit || stopping())
                    return;
                if (file.gone)
                    continue;
                cSendung recording;
                const QString canonicalPath =
                    QDir::toNativeSeparators(QFileInfo(file.path).canonicalFilePath());
                const QString stored = storedByCanonical.value(
                    QFileInfo(file.path).canonicalFilePath(), canonicalPath);
                if (!recording.Load(stored) && (stored == file.path || !recording.Load(file.path)))
                    continue; // a file of no recording counts but stays
                if (recording.geschuetzt != 0 || isRecordingNow(recording))
                    continue;
                if (recording.schon_gehoert == 0 && !evenUnlistened) {
                    unlistenedSeen = true;
                    continue;
                }
                recording.LoadPlaylist();
                if (!allFilesInside(recording.m_playlist, root)) {
                    quotaLine(QStringLiteral("FS maintenance: skipped, a file lies outside the "
                                             "folder: ") +
                        quoted(canonicalPath));
                    continue;
                }
                // The listed paths are canonical (the walk starts at the canonical folder and
                // follows no links), so the recording's files are compared in that form.
                QSet<QString> owned;
                for (const QString &part : std::as_const(recording.m_playlist))
                    owned.insert(QFileInfo(part).canonicalFilePath());
                const bool ok = recording.DeleteRecording();
                // Whatever went counts off the total, also the other parts of the recording.
                for (CountedFile &other : files) {
                    if (!other.gone && owned.contains(other.path) &&
                        !QFileInfo::exists(other.path)) {
                        other.gone = true;
                        total -= other.kib;
                    }
                }
                if (!QFileInfo::exists(file.path) && !file.gone) {
                    file.gone = true;
                    total -= file.kib;
                }
                if (ok) {
                    quotaLine(QStringLiteral("FS maintenance: successfully removed file ") +
                        quoted(file.name));
                    ++deleted;
                } else {
                    quotaLine(QStringLiteral("FS maintenance: ERROR: Could not remove file ") +
                        quoted(canonicalPath));
                }
            }
        };
        pass(false);
        if (unlistenedSeen && total >= limit && !stopping()) {
            quotaLine(QStringLiteral("FS maintenance: SORRY: To free enough space some more files "
                                     "must be deleted even if they were not listened to yet."));
            pass(true);
        }
    }
    quotaLine(QStringLiteral("FS maintenance: result = ") +
        quoted(QStringLiteral("%1 files deleted.")
                   .arg(deleted == 0 ? QStringLiteral("No") : QString::number(deleted))));
    if (total > limit)
        quotaLine(QStringLiteral("FS maintenance: PROBLEM: Even after deleting files there is "
                                 "still too much space occupied but the remaining files are "
                                 "'protected'."));
}

// --- the renewal queue and the manual repeat planner --------------------------------------------

void fs_maintenance::run_check_periodical_recordings()
{
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("select id, eintrag_typ, sendung_id, anzahl_teil, stichwort, "
                             "genre_id, sendungen_id from pdb_periodical_recording where "
                             "eintrag_typ = ?"));
    const struct {
        cSendung::Periodical kind;
        int days;
    } guideKinds[] = {{cSendung::EveryAiring, kRegularDays}, {cSendung::Series, kSeriesDays},
        {cSendung::WishList, kWishListDays}};
    for (const auto &kind : guideKinds) {
        q.bindValue(0, int(kind.kind));
        if (!q.exec())
            continue;
        while (q.next()) {
            update_auftrag order;
            order.id = q.value(0).toInt();
            order.eintrag_typ = q.value(1).toInt();
            order.stichwort = q.value(4).toString();
            order.genre_id = q.value(5).toInt();
            order.kind = kind.kind;
            order.anzahl_tage = kind.days;
            if (kind.kind == cSendung::WishList) {
                qCDebug(lcRecording) << "found wunschliste id " << order.id;
            } else {
                order.sendung_id = q.value(2).toInt();
                order.anzahl_teil = q.value(3).toInt();
                qCDebug(lcRecording) << "found id " << order.sendung_id;
                if (order.sendung_id == 0)
                    continue; // nothing the service could answer for
            }
            auftrag_liste.append(order);
        }
    }
    QList<int> manualRules;
    q.bindValue(0, int(cSendung::ManualRepeat));
    if (q.exec()) {
        while (q.next())
            manualRules << q.value(0).toInt();
    }
    q.finish();
    for (int rule : std::as_const(manualRules)) {
        if (stopping())
            break;
        compute_manuell_periodical_recordings(rule);
    }
}

void fs_maintenance::compute_manuell_periodical_recordings(int periodicalId)
{
    Database *db = Database::instance();
    QSqlDatabase sql = db->connection();
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    const QDateTime now = ServiceClock::now();

    // The copies that still lie ahead, whatever their state; the latest is where planning goes on.
    QSqlQuery q(sql);
    q.prepare(QStringLiteral(
        "select s.id, s.datum from pdb_group_recording g join pdb_sendungen s on s.id = "
        "g.sendungen_id where g.periodical_recording_id = ? and s.datum > ? order by s.datum desc "
        "limit ?"));
    q.addBindValue(periodicalId);
    q.addBindValue(now.toString(format));
    q.addBindValue(kPlannedCopies);
    int n = 0;
    QDateTime steppingStart = now;
    if (q.exec()) {
        while (q.next()) {
            if (n == 0)
                steppingStart = PlayerHelpers::getQDateTime(q.value(1).toString());
            ++n;
        }
    }
    q.finish();
    if (!steppingStart.isValid())
        steppingStart = now;

    for (; n < kPlannedCopies; ++n) {
        q.prepare(QStringLiteral("select channel_id, sendung_name, datum, dauer, genre_id, "
                                 "wiederholungs_art, wiederholungs_art_details, wiederholung_tage "
                                 "from pdb_periodical_recording where id = ?"));
        q.addBindValue(periodicalId);
        if (!q.exec() || !q.next() || q.value(0).toInt() == 0)
            continue;
        cSendung copy;
        copy.channel_id = q.value(0).toInt();
        copy.sendung_name = q.value(1).toString();
        copy.datum = q.value(2).toString();
        copy.dauer = q.value(3).toInt();
        copy.SetGenreId(q.value(4).toInt());
        copy.wiederholungs_art = q.value(5).toInt();
        copy.wiederholungs_art_details = q.value(6).toInt();
        copy.wiederholung_tage = cSendung::parseWiederholungstage(q.value(7).toString());
        copy.status = cSendung::Planned;
        q.finish();

        qCDebug(lcRecording) << "von datum: " << steppingStart.toString(format);
        const QDateTime next = copy.GetNextDatum(steppingStart);
        qCDebug(lcRecording) << "next datum: " << next.toString(format);
        // A rule without a usable repeat gives no date: no copy with an empty start.
        if (!next.isValid())
            break;
        copy.datum = next.toString(format);
        steppingStart = next;
        if (!copy.Save(true))
            continue;
        q.prepare(QStringLiteral("insert into pdb_group_recording (periodical_recording_id, "
                                 "sendungen_id) values (?, ?)"));
        q.addBindValue(periodicalId);
        q.addBindValue(copy.id);
        q.exec();
        q.finish();
        copy.CopySettingsFromTemplate();

        // Armed at once: a copy due before the next arming pass would be missed otherwise. The
        // clock's record takes the template's options first.
        const int copyId = copy.id;
        RecordingControl::post([copyId](RecordingControl *) {
            if (cSendung *planned = Database::instance()->GetSendung(copyId)) {
                planned->RefreshSettings();
                planned->StartTimer();
            }
        });
    }
}

bool fs_maintenance::makeOwnFolder(const QString &parent, const QString &name)
{
    QDir().mkpath(parent);
    const QString path = QDir(parent).filePath(name);
    // mkdir(2) creates nothing where a link is, dangling or not; whatever is there afterwards
    // is judged by what it is itself, never by where it points.
    QDir(parent).mkdir(name);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir()) {
        Log::instance()->writeToFile(
            QStringLiteral("ordner nicht angelegt, an seiner stelle ist %1: %2")
                .arg(info.isSymLink() ? QStringLiteral("eine verknuepfung")
                                      : QStringLiteral("etwas anderes"),
                    path));
        return false;
    }
    return true;
}

void fs_maintenance::run_check_for_planned_recordings()
{
    Database *db = Database::instance();
    QList<int> ids;
    QSqlQuery q(db->connection());
    if (q.exec(QStringLiteral("select id from pdb_sendungen where status = 1"))) {
        while (q.next())
            ids << q.value(0).toInt();
    }
    q.finish();
    for (int id : std::as_const(ids)) {
        if (cSendung *planned = db->GetSendung(id, false))
            planned->StartTimer();
    }
}
