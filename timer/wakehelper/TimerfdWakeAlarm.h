#pragma once

#include "timer/wakehelper/WakeAlarm.h"

#include <QList>
#include <QMap>
#include <QObject>

#include <time.h>

class QSocketNotifier;

// One timerfd per user on CLOCK_REALTIME_ALARM: the kernel wakes the machine from suspend when it
// expires (the process needs CAP_WAKE_ALARM), and a wall-clock timer follows clock changes. The
// descriptor must stay open until the alarm has passed, so the service keeps running until then.
// Tests construct it on CLOCK_REALTIME, which never wakes anything.
//
// Thread: the thread that created it.
class TimerfdWakeAlarm : public QObject, public WakeAlarm
{
    Q_OBJECT

public:
    explicit TimerfdWakeAlarm(clockid_t clock = CLOCK_REALTIME_ALARM, QObject *parent = nullptr);
    ~TimerfdWakeAlarm() override;

    bool arm(uint uid, quint32 seconds, QString *error) override;
    bool hasPending() const override { return !m_alarms.isEmpty(); }
    QList<uint> pendingUsers() const { return m_alarms.keys(); }

Q_SIGNALS:
    void expired(uint uid);

private:
    struct Alarm {
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
    };
    void drop(uint uid);

    clockid_t m_clock;
    QMap<uint, Alarm> m_alarms;
};
