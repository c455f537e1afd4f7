#pragma once

#include <QObject>
#include <QTimer>

// The count before the computer is switched off after a recording that asked for it: 30 ticks
// of one second, each announced, then the shut-down request 100 ms after the count reached 0.
// A cancel ends it without a request. The dialog that shows the count wraps one of these; the
// object deletes itself once it has finished, either way.
//
// Thread: GUI thread.
class ShutdownCountdown : public QObject
{
    Q_OBJECT

public:
    static constexpr int kStartSeconds = 30;
    static constexpr int kTickMs = 1000;
    // The request waits until the dialog has closed.
    static constexpr int kRequestDelayMs = 100;

    // Not started yet: start() begins the count (tests may shorten the tick first).
    explicit ShutdownCountdown(QObject *parent = nullptr);

    void setTickMs(int ms) { m_timer.setInterval(ms); }
    int secondsLeft() const { return m_secondsLeft; }
    bool isRunning() const { return m_timer.isActive(); }

    void start();

public Q_SLOTS:
    // Ends the count; no shut-down follows.
    void cancel();
    // One tick: the count goes down by one; at 0 the request is scheduled and the count ends.
    void onTimer();

Q_SIGNALS:
    // After every tick, and once at start() with the full count.
    void secondsLeftChanged(int seconds);
    // The count is over: `shutdownRequested` is false after a cancel. The dialog closes on it.
    void finished(bool shutdownRequested);

private:
    void finish(bool shutdownRequested);

    int m_secondsLeft = kStartSeconds;
    QTimer m_timer;
    bool m_finished = false;
};
