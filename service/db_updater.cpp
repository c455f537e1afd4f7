/*
 * Runs one synchronisation as a chain of callbacks in a worker thread. run() arms the time bound
 * and sends the probe; from there OnComplete() drives the run, collecting one bit per ended
 * request in doneMask until the mask covers allDone and the podcast feeds may start. Once the
 * bound has expired, m_expired replaces the steps still to come by completions made up on the
 * spot, so the same path is walked without sending. The chain ends in quitAfter(), which quits the
 * thread's event loop; the finished signal then frees worker and thread and lets the next run
 * start.
 */
#include "db_updater.h"

#include "core/AppConfig.h"
#include "core/LogCategories.h"
#include "recording/cPodcast.h"
#include "service/ShellFlags.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QtDebug>

#include <atomic>

namespace
{

// Set by startRun() and cleared only when the thread reports its end, so the lingering time before
// the quit still counts as a run.
std::atomic<bool> g_runInFlight {false};
std::atomic<int> g_runBoundMs {30 * 60 * 1000};

void log(const QString &text)
{
    Log::instance()->writeToFile(text, false);
}

// The probe only tells whether the server answers at all; a small page is enough.
constexpr qint64 kPingByteLimit = 200000;
// After the last piece of work the thread lingers a moment, so late signals of the run's
// requests still find it.
constexpr int kQuitWithoutPodcastsMs = 1000;
constexpr int kQuitAfterPodcastsMs = 500;

// The completion bit of each request type of a run; 0 for types that set none.
quint32 bitOf(int type)
{
    // Eight different bits that together make 0x63F, the value of allDone: 0x3F for the first six,
    // then 0x200 and 0x400. The probe falls to the default and adds nothing. A further request
    // type of the catalogue phase needs its bit both here and in allDone, or the podcasts would
    // not wait for it.
    switch (type) {
    case cInternet::UpdateDBRequest:
        return 0x001;
    case cInternet::UpdateListenRequest:
        return 0x002;
    case cInternet::UpdateTopsenderRequest:
        return 0x004;
    case cInternet::UpdatePodListenRequest:
        return 0x008;
    case cInternet::SendVersionRequest:
        return 0x010;
    case cInternet::SendRunInfoRequest:
        return 0x020;
    case cInternet::UpdateSendungenRequest:
        return 0x200;
    case cInternet::UpdateSenderratingRequest:
        return 0x400;
    default:
        return 0;
    }
}

QString completionText(int type)
{
    // "komplett" means ended, not succeeded: failed, aborted and made-up completions get the same
    // line. An empty text makes OnComplete() log nothing.
    switch (type) {
    case cInternet::HttpGetRequest:
        return QStringLiteral("ping received ");
    case cInternet::SendVersionRequest:
        return QStringLiteral("version_info komplett");
    case cInternet::UpdateDBRequest:
        return QStringLiteral("db_update komplett");
    case cInternet::UpdateListenRequest:
        return QStringLiteral("db_listen_update komplett");
    case cInternet::UpdateTopsenderRequest:
        return QStringLiteral("db_topsender_update komplett");
    case cInternet::UpdatePodListenRequest:
        return QStringLiteral("db_podlisten_update komplett");
    case cInternet::UpdateSendungenRequest:
        return QStringLiteral("db_sendungen_update komplett");
    case cInternet::SendRunInfoRequest:
        return QStringLiteral("send run info komplett");
    case cInternet::UpdateSenderratingRequest:
        return QStringLiteral("senderrating update komplett");
    default:
        return QString();
    }
}

// The seven requests of the catalogue phase, in the order they go out.
const int kCatalogueTypes[] = {cInternet::UpdateDBRequest, cInternet::UpdateSenderratingRequest,
    cInternet::UpdateListenRequest, cInternet::UpdateTopsenderRequest,
    cInternet::UpdatePodListenRequest, cInternet::SendRunInfoRequest,
    cInternet::UpdateSendungenRequest};

} // namespace

db_updater::db_updater(QObject *parent)
    : QObject(parent)
    , m_bound(this)
{
    // The timer was made a child of the worker, so moveToThread() takes it along; otherwise run()
    // would start it from a thread it does not belong to.
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, &db_updater::onBoundExpired);
}

db_updater::~db_updater() = default;

bool db_updater::startRun(const std::function<void(db_updater *)> &prepare)
{
    // Test and set in one step, so two starts at the same moment cannot both get through.
    if (g_runInFlight.exchange(true)) {
        log(QStringLiteral("db_updater: a run is still in progress; this one is skipped"));
        return false;
    }
    // Made without a parent, since Qt refuses to move an object that has one to another thread.
    auto *worker = new db_updater;
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("db_updater"));
    worker->moveToThread(thread);
    if (prepare)
        prepare(worker);
    connect(thread, &QThread::started, worker, &db_updater::run);
    // Both go once the thread has ended: the worker in it, the thread object on its own thread.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Without a receiver object the lambda runs directly in the ending thread, so clearing the
    // flag needs no event loop elsewhere.
    connect(thread, &QThread::finished, [] { g_runInFlight = false; });
    thread->start(QThread::InheritPriority);
    return true;
}

bool db_updater::runInFlight()
{
    return g_runInFlight.load();
}

void db_updater::setRunBound(int ms)
{
    // Zero or a negative value brings back the 30 minutes (1,800,000 ms). run() reads the bound
    // when it arms the timer, so a change does not move the deadline of a run under way.
    g_runBoundMs = ms > 0 ? ms : 30 * 60 * 1000;
}

int db_updater::runBound()
{
    return g_runBoundMs.load();
}

void db_updater::run()
{
    log(QStringLiteral("db_updater start"));
    m_bound.start(runBound());
    start_updating();
}

cInternet *db_updater::newRequest()
{
    // A child of the worker: whatever has not freed itself by the end of the run goes with it.
    auto *request = new cInternet(this);
    connect(request, &cInternet::RequestComplete, this, &db_updater::OnComplete);
    connect(request, &cInternet::DownloadingProgress, this, &db_updater::OnDownloadProgress);
    // Entries are not taken out; the QPointer of a request that has freed itself turns null, and
    // onBoundExpired() passes over it.
    m_requests.append(request);
    return request;
}

void db_updater::start_updating()
{
    connect(Database::instance(), &Database::updateProgress, this, &db_updater::OnProcessing);
    pingRequest = newRequest();
    const QUrl url = AppConfig::instance().serviceUrl(QStringLiteral("/ping.html"));
    pingRequest->GetPage(url.toString(), kPingByteLimit);
}

void db_updater::OnComplete(int type)
{
    const QString text = completionText(type);
    if (!text.isEmpty())
        log(text);
    // Set before the branches below, as these may run the rest of the chain in nested calls that
    // already test the mask. A bit set twice changes nothing.
    doneMask |= bitOf(type);

    if (type == cInternet::HttpGetRequest) {
        if (pingRequest) {
            // Deferred, because this slot is usually still inside a signal of that very request.
            pingRequest->deleteLater();
            pingRequest = nullptr;
        }
        if (m_expired) {
            // Nothing more goes out; the version check counts as failed.
            OnComplete(cInternet::SendVersionRequest);
            return;
        }
        // Whatever the probe found: the version check tells the rest.
        versionRequest = newRequest();
        versionRequest->SendVersion();
        return;
    }
    if (type == cInternet::SendVersionRequest) {
        versionRequest = nullptr; // it frees itself
        if (!startSignalled) {
            startSignalled = true;
            Q_EMIT canStartNow();
        }
        wait_for_splash_closed();
    }
    // The order of the answers does not matter, only that all eight bits are in. The flag keeps a
    // late or an outer, returning OnComplete() from starting the podcasts twice.
    if ((doneMask & allDone) == allDone && !m_podcastsStarted)
        UpdateAbonniertePodcasts();
}

void db_updater::wait_for_splash_closed()
{
    if (!ShellFlags::splashClosed.load()) {
        // The wait for the user is not bounded: the bound pauses meanwhile.
        if (m_bound.isActive()) {
            // At least 1, because 0 stands for "not paused" below and the bound would never
            // resume. With 1,800,000 ms set and 12,000 used, 1,788,000 are kept; later polls find
            // the timer stopped and leave that value alone.
            m_boundLeftMs = qMax(1, m_bound.remainingTime());
            m_bound.stop();
        }
        QTimer::singleShot(splashPollMs, this, &db_updater::wait_for_splash_closed);
        return;
    }
    if (m_boundLeftMs > 0) {
        m_bound.start(m_boundLeftMs);
        m_boundLeftMs = 0;
    }
    sendCatalogueRequests();
}

void db_updater::sendCatalogueRequests()
{
    // Each made-up completion sets its bit, so the seventh call starts the podcast step from
    // within this loop.
    if (m_expired) {
        for (int type : kCatalogueTypes)
            OnComplete(type);
        return;
    }
    // The requests are all made before the first is sent, so the pointers that
    // OnDownloadProgress() compares are in place from the start.
    stationRequest = newRequest();
    ratingRequest = newRequest();
    listsRequest = newRequest();
    topRequest = newRequest();
    podListsRequest = newRequest();
    cInternet *report = newRequest();
    cInternet *tips = newRequest();
    stationRequest->UpdateDB();
    ratingRequest->UpdateSenderrating();
    listsRequest->UpdateListen();
    topRequest->UpdateTopsender();
    podListsRequest->UpdatePodListen();
    report->SendRunInfo();
    tips->UpdateSendungen();
}

void db_updater::UpdateAbonniertePodcasts()
{
    // Set first, so that no further completion can enter this method again.
    m_podcastsStarted = true;
    pendingPodcasts = 0;
    if (!m_expired) {
        QList<int> ids;
        QSqlQuery query(Database::instance()->connection());
        if (query.exec(QStringLiteral("select id from pdb_podcasts where podcast_status = 1"))) {
            while (query.next())
                ids << query.value(0).toInt();
        }
        // The ids were read out beforehand, so GetPodcast() may use the store without a half-read
        // result standing open.
        for (int id : ids) {
            cPodcast *podcast = Database::instance()->GetPodcast(id);
            if (!podcast)
                continue;
            connect(podcast, &cPodcast::podcastsFaild, this, &db_updater::PodcastUpdateReady,
                Qt::UniqueConnection);
            connect(podcast, &cPodcast::podcastsInserted, this, &db_updater::PodcastUpdateReady,
                Qt::UniqueConnection);
            // Counted before the load is queued. Success and failure both lead to
            // PodcastUpdateReady(), so a broken feed does not hold up the end.
            ++pendingPodcasts;
            QMetaObject::invokeMethod(podcast, &cPodcast::LoadFromUrl, Qt::QueuedConnection);
        }
    }
    Q_EMIT dbupdateReady();
    if (pendingPodcasts == 0)
        quitAfter(kQuitWithoutPodcastsMs);
}

void db_updater::PodcastUpdateReady()
{
    // With three feeds the count goes 3, 2, 1, 0 and only the third call, which finds 1, ends the
    // run. A later signal takes it below zero and has no effect.
    const int before = pendingPodcasts--;
    if (before == 1)
        quitAfter(kQuitAfterPodcastsMs);
}

void db_updater::OnProcessing(int was, int prozent)
{
    static const char *const phases[] = {
        "DB Updating Sender ", "DB Updating Channel ", "DB Updating Streams "};
    // Guards the index into the three phase names; phase 1 at 40 gives "DB Updating Channel 40%".
    if (was < 0 || was > 2)
        return;
    log(QLatin1String(phases[was]) + QString::number(prozent) + QLatin1Char('%'));
}

void db_updater::OnDownloadProgress(qint64 bytes)
{
    // The stored pointers are only compared, never followed. Requests without a name here, such as
    // the probe or the ratings, go unlogged.
    const QObject *from = sender();
    const char *what = nullptr;
    if (from == stationRequest)
        what = "db_update bytes geladen ";
    else if (from == listsRequest)
        what = "db_listen_update bytes geladen ";
    else if (from == topRequest)
        what = "db_topsender_update bytes geladen ";
    else if (from == podListsRequest)
        what = "db_podlisten_update bytes geladen ";
    if (what)
        qCDebug(lcService).noquote() << what << bytes;
}

void db_updater::onBoundExpired()
{
    // Must be set before the aborts: they call OnComplete() at once, which would otherwise send
    // the next requests.
    m_expired = true;
    log(QStringLiteral("db_updater: the run took longer than %1 ms; open requests are aborted")
            .arg(runBound()));
    // An aborted request completes as failed at once (and may free itself): work on a copy.
    const QList<QPointer<cInternet>> open = m_requests;
    for (const QPointer<cInternet> &request : open) {
        if (request && request->transfer)
            request->DownloadAbbrechen();
    }
    // Feeds still being fetched are not waited for.
    if (m_podcastsStarted && pendingPodcasts > 0)
        quitAfter(0);
}

void db_updater::quitAfter(int ms)
{
    // The first call decides. After the bound has asked for an immediate end, a last feed coming
    // in cannot add its 500 ms.
    if (m_quitting)
        return;
    m_quitting = true;
    QTimer::singleShot(ms, this, [this] {
        m_bound.stop();
        log(QStringLiteral("db_updater exit"));
        thread()->quit();
    });
}
