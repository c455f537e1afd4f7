#pragma once

#include "recording/cSendung.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>

class cInternet;

// The background housekeeping of the recordings, one object and thread per run: keeps the
// recordings folder under the user's size limit (oldest listened recordings first), drops ended
// guide rows, plans the next copies of the manual repeat rules and renews the other rules from
// the service, at most three requests at a time. The thread ends once every request completed.
//
// Thread: the object lives in the thread that started the run (the GUI thread), so its slots,
// the renewal requests and the order queue belong there; run() and the steps it calls work on
// the maintenance thread on that thread's own connection, with records of their own. The queue
// and the request count are handed over by the first queued startUpdateAuftrag(). A finished
// run's object deletes itself.
class fs_maintenance : public QThread
{
    Q_OBJECT

public:
    // One renewal order for a rule of the programme-guide kinds.
    struct update_auftrag {
        QString stichwort;
        int id = 0;
        int eintrag_typ = 0;
        int sendung_id = 0;
        int anzahl_teil = 0; // carried, not sent
        int genre_id = 0;
        cSendung::Periodical kind = cSendung::EveryAiring;
        int anzahl_tage = 0;
    };

    // How long a close waits for running runs before it gives up on them.
    static constexpr int kStopWaitMs = 5000;
    // Requests of one run that may be active at once, the skin-dependent guide's included.
    static constexpr int kMaxRequests = 3;

    // Starts a run for `folder` at the calling thread's priority and returns at once.
    static void start_fs_maintenance(const QString &folder);
    // Tells every running run to stop and waits up to `waitMs` for each; called when the
    // application closes. A run that does not end in time is left alone, never destroyed.
    static void stopAll(int waitMs = kStopWaitMs);

    // Keeps four future planned copies of the manual repeat rule `periodicalId`, each linked to
    // the rule, with the rule's options, and armed on the recording clock. Any thread.
    static void compute_manuell_periodical_recordings(int periodicalId);
    // Puts every planned recording (status 1) on the recording clock. GUI thread.
    static void run_check_for_planned_recordings();

    explicit fs_maintenance(const QString &folder, QObject *parent = nullptr);
    ~fs_maintenance() override;

    void run_FS_space_quota_handling();
    void run_check_periodical_recordings();

    // Makes the folder `name` (one path piece) inside `parent`, which the user chose and which
    // is made first when missing. True when `parent` + `name` is a folder of its own afterwards;
    // false when something else is in its place, above all a link: the program's own folders
    // are never entered through a link, which could lead anywhere. Any thread.
    static bool makeOwnFolder(const QString &parent, const QString &name);

    // Runs whose threads are still running (diagnostics, tests). GUI thread.
    static int runningCount();

    // Requests of this run not yet completed (diagnostics, tests).
    int activeRequests() const { return number_inets_aktive; }
    QList<update_auftrag> orders() const { return auftrag_liste; }

public Q_SLOTS:
    void startUpdateAuftrag();
    void onRequestComplete(int type);

protected:
    void run() override;

private:
    // Whether the run was told to stop (application close).
    bool stopping() const { return isInterruptionRequested(); }
    void endLoopWhenDone();

    QString path;
    std::atomic<int> number_inets_aktive {0};
    QList<update_auftrag> auftrag_liste;
    // The skin-dependent guide request, which lives on the maintenance thread.
    QPointer<cInternet> m_skinRequest;
    bool m_loopEnded = false;
};
