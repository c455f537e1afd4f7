#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// One entry of the recording clock: broadcast `id` falls due at `time`.
struct control_item {
    int id = 0;
    QDateTime time;

    static bool toAssending(const control_item *lhs, const control_item *rhs)
    {
        return lhs->time < rhs->time;
    }
};

// The recording clock: every second it starts the planned recordings whose start has come and
// stops those whose stop has come. Two lists of broadcast ids, each kept in time order, so a
// tick only looks at the head of each. "Now" is ServiceClock::now(), so tests move time by hand
// and call OnTimer() themselves.
//
// The lists live for the run only: the rows in status 1 are the lasting plan, armed again at
// every start.
//
// Thread: GUI thread, where it is created and where the lists are touched. Calls from other
// threads go through post(), which queues them to the GUI thread.
class RecordingControl : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTickMs = 1000;
    // A due stop runs a moment later, once the tick has returned.
    static constexpr int kStopDelayMs = 10;
    // The list sizes are logged on the first tick and every this many after it.
    static constexpr int kLogEvery = 100;

    // The clock the application object made (no parent), ticking from then on. The broadcasts
    // the store plans from a guide write (PlannedItems) are armed as they are announced.
    // Stays reached this way: the broadcasts, engines and the shut-down countdown call it from
    // many places. Without an application object (tests of one part) the first call makes one
    // that lasts to the process's end.
    static RecordingControl *instance();
    // The clock when it exists, else null (never creates it).
    static RecordingControl *existing();
    // Runs `call` with the clock on the GUI thread: at once there, queued from other threads.
    static void post(std::function<void(RecordingControl *)> call);

    // Made by the application object, which destroys it at the end of the run; one at a time.
    RecordingControl();
    ~RecordingControl() override;

    // Replaces every entry of `id` by a start entry at the broadcast's planned start.
    void addRecording(int id);
    // Adds a stop entry at the broadcast's planned stop.
    void addRecordingStop(int id);
    // Drops every entry of `id`, start and stop.
    void removeRecording(int id);
    // The start entry of `id` takes the broadcast's planned start; without one, its stop entry
    // takes the planned stop.
    void updateRecording(int id);

    // "Shut down after the recording": the count before the computer goes off opens once no
    // recording runs or connects and none is due to start within kShutdownQuietSeconds; until
    // then the clock waits for the last one. `finishing` is the recording that asked, whose
    // engine may still be on its way out.
    void shutdownAfterRecordings(int finishing = 0);
    bool shutdownPending() const { return m_shutdownPending; }
    // Whether a recording other than `except` runs, connects, or is due to start soon.
    bool recordingsBusy(int except = 0) const;
    // A recording that starts this soon would be lost to a computer switched off now: the
    // timer helper gives itself as long to start the program before a recording.
    static constexpr int kShutdownQuietSeconds = 360;

    // What is on the clock, in time order (tests, diagnostics).
    QList<control_item> startEntries() const;
    QList<control_item> stopEntries() const;
    QTimer *timer() { return &m_timer; }

    // Arms the planned broadcasts among `ids` (the store's announcement of a guide write that
    // planned them; their cached records already carry the planned status and options).
    void armPlanned(const QList<int> &ids);

public Q_SLOTS:
    void OnTimer();

Q_SIGNALS:
    // After every tick: whether a recording runs may have changed (the shell keeps the computer
    // awake while one does).
    void ticked();

private:
    static void sortList(QList<control_item *> &list);
    static void removeFrom(QList<control_item *> &list, int id);
    static QList<control_item> copyOf(const QList<control_item *> &list);

    QList<control_item *> m_startList;
    QList<control_item *> m_stopList;
    void openShutdownCountdown();

    QTimer m_timer;
    int m_tickCount = 0;
    bool m_shutdownPending = false;
};
