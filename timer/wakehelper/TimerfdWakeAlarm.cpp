/*
 * Keeps one kernel timer per user id in a map. Arming makes a new descriptor, puts it in place of
 * the user's old one and lets the event loop watch it; expiry or destruction closes it again.
 */
#include "timer/wakehelper/TimerfdWakeAlarm.h"

#include <QSocketNotifier>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/timerfd.h>
#include <unistd.h>

TimerfdWakeAlarm::TimerfdWakeAlarm(clockid_t clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

TimerfdWakeAlarm::~TimerfdWakeAlarm()
{
    const QList<uint> users = m_alarms.keys();
    for (uint uid : users)
        drop(uid);
}

bool TimerfdWakeAlarm::arm(uint uid, quint32 seconds, QString *error)
{
    const int fd = ::timerfd_create(m_clock, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    itimerspec when {};
    when.it_value.tv_sec = time_t(seconds);
    if (::timerfd_settime(fd, 0, &when, nullptr) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    // The old timer goes only once the new one runs, so a failed request leaves the user's earlier
    // alarm in force.
    drop(uid);
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, uid] {
        drop(uid);
        Q_EMIT expired(uid);
    });
    m_alarms.insert(uid, Alarm {fd, notifier});
    return true;
}

void TimerfdWakeAlarm::drop(uint uid)
{
    const auto it = m_alarms.find(uid);
    if (it == m_alarms.end())
        return;
    // Expiry gets here from inside the notifier's own signal, so the notifier must outlive this
    // call; it is switched off before its descriptor closes.
    it->notifier->setEnabled(false);
    it->notifier->deleteLater();
    ::close(it->fd);
    m_alarms.erase(it);
}
