#pragma once

#include "shell/ExternCommand.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class ExternCallTarget;
class cInternet;

// Carries out the extern commands in the order they arrived, one at a time: a command starts
// only once the one before it has finished (a timer command finishes when its search has been
// answered and the recording is planned or refused; a play command when its play has begun).
// While the window is not ready, or the service request slot is taken, one 100 ms timer looks
// again. "splash" acts at once, even during start-up. None is lost, none runs twice.
//
// A command from outside the program (a link the desktop opened, a second start, the command
// line) may come from any web page in any browser: before it subscribes to a podcast, records,
// plans a recording, quits or closes for the system's sleep, the user is asked. Playing needs
// no question.
//
// Thread: GUI thread.
class ExternCallQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryMs = 100;
    static constexpr int RecordPressDelayMs = 3000;
    static constexpr int SuspendDelayMs = 5000;
    static constexpr int DetailsDelayMs = 1000;
    // How often a play command looks whether its play has begun, and how long it waits at most.
    static constexpr int PlayCheckMs = 20;
    static constexpr int PlayWaitMs = 30000;

    explicit ExternCallQueue(ExternCallTarget *target, QObject *parent = nullptr);
    ~ExternCallQueue() override;

    // Commands waiting, the running one not counted.
    int waiting() const { return int(m_queue.size()); }
    // A command runs (a timer command's search is on its way).
    bool isBusy() const { return m_busy; }

    // The delays of the record button, the sleep close and the detail page (tests shorten them).
    void setDelays(int recordPressMs, int suspendMs, int detailsMs);

public Q_SLOTS:
    // Appends a command; "splash" takes effect at once instead.
    void OnExternCall(
        const QString &text, ExternCommand::Source source = ExternCommand::Source::Local);
    // Closes the main window for the system's sleep, unless a recording runs.
    void SystemSuspend();

Q_SIGNALS:
    // A command has been dealt with (carried out, refused, or found to be none).
    void commandDone(const QString &text);

private Q_SLOTS:
    void runNext();
    void OnSearchTimerLink(int requestType);

private:
    void schedule(int delayMs);
    void finish();
    // Finishes a play command once its play has begun (or the wait ran out).
    void finishWhenPlaying();
    // The question a command from outside needs before it runs, or an empty title for none.
    bool needsQuestion(const ExternCommand &command) const;
    void question(const ExternCommand &command, QString *title, QString *text) const;
    void execute(const ExternCommand &command);
    // The timer command: false when it has to wait for the request slot.
    bool startTimerSearch();
    // Plans the broadcast as a manual entry; its row id, or 0 when it cannot be made.
    int planManually();
    void timerDone(int plannedId);
    void subscribePodcast(const QString &address);
    void playStreamRow(int streamId);
    void addToFavourites(int channelId);

    ExternCallTarget *m_target;
    QList<ExternCommand> m_queue;
    ExternCommand m_current;
    QPointer<cInternet> m_search;
    QTimer m_retry;
    bool m_busy = false;
    bool m_timerWaitsForSlot = false;
    bool m_waitsForPlay = false;
    QElapsedTimer m_playWait;
    int m_recordPressMs = RecordPressDelayMs;
    int m_suspendMs = SuspendDelayMs;
    int m_detailsMs = DetailsDelayMs;
};
