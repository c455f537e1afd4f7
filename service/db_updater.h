#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class cInternet;

// One synchronisation run with the service: the reachability probe, the version check, then (once
// the start-up splash page has closed) the station catalogue, station ratings, reference lists,
// station chart, podcast reference lists, usage report and programme-guide tips at once, and last
// the feeds of the subscribed podcasts. canStartNow() follows the first version-check answer;
// dbupdateReady() follows the end of all eight requests. Everything goes to the log; the user
// sees only what the lists show afterwards.
//
// One run at a time, process-wide: a start while a run is in flight is logged and skipped. A run
// is bounded (runBound(), the wait for the splash page not counted): requests still open when the
// bound expires are aborted and count as failed, nothing further is sent, and the run ends.
//
// Thread: startRun() is called on the GUI thread and returns at once. The worker object lives in
// a plain QThread of its own; its requests, their answers and the store writes run there, on the
// thread's own store connection and network manager, both gone with the thread. Its signals reach
// receivers on other threads queued. When the thread has finished, the worker and the thread free
// themselves.
class db_updater : public QObject
{
    Q_OBJECT

public:
    // Every completion bit of a run.
    static constexpr quint32 allDone = 0x63F;

    explicit db_updater(QObject *parent = nullptr);
    ~db_updater() override;

    // Starts one run on a thread of its own unless one is in flight. `prepare` is called with the
    // new worker, already moved to its thread (worker->thread()), before that thread starts:
    // connect canStartNow and dbupdateReady there.
    // False when a run was in flight and nothing was started.
    static bool startRun(const std::function<void(db_updater *)> &prepare = {});
    // A run has been started and its thread has not ended yet.
    static bool runInFlight();
    // The bound on one run (30 minutes; tests shorten it). Not counted: the splash-page wait.
    static void setRunBound(int ms);
    static int runBound();
    // How often the splash page is looked at while the run waits for it.
    static constexpr int splashPollMs = 50;

    quint32 doneMask = 0; // completion bits of this run
    cInternet *pingRequest = nullptr;
    cInternet *versionRequest = nullptr;
    // Only to name the sender of a progress report.
    cInternet *stationRequest = nullptr;
    cInternet *ratingRequest = nullptr;
    cInternet *listsRequest = nullptr;
    cInternet *topRequest = nullptr;
    cInternet *podListsRequest = nullptr;
    bool startSignalled = false;
    int pendingPodcasts = 0;

Q_SIGNALS:
    void canStartNow();
    void dbupdateReady();

public Q_SLOTS:
    void OnComplete(int type);
    void start_updating();
    void wait_for_splash_closed();
    void OnDownloadProgress(qint64 bytes);
    void OnProcessing(int was, int prozent);
    void PodcastUpdateReady();

private:
    // The thread body: the first log line and the probe.
    void run();
    // A request of this run: made in the run's thread, both signals connected.
    cInternet *newRequest();
    void UpdateAbonniertePodcasts();
    void onBoundExpired();
    // Ends the run's event loop after `ms`.
    void quitAfter(int ms);
    // The seven requests of the catalogue phase, or (the bound has expired) their completions.
    void sendCatalogueRequests();

    QList<QPointer<cInternet>> m_requests; // every request of the run still alive
    QTimer m_bound;
    int m_boundLeftMs = 0; // while the bound is paused for the splash-page wait
    bool m_expired = false;
    bool m_podcastsStarted = false;
    bool m_quitting = false;
};
