#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>

// The wake helper is a program of its own (it links none of the player's libraries): its lines go
// under a category of their own, velmora.wakehelper.
Q_DECLARE_LOGGING_CATEGORY(lcWakeHelper)

class WakeAlarm;

// velmoraWakeHelper's bus object: GetVersion and WakeUpInSecs(u) for logged-in users. Every
// call is first authorised by polkit (the helper's own action, never interactive: nobody may be
// asked for a password while the machine is about to sleep); wake-up delays outside 35 s … 31
// days are refused. The caller's uid, as the bus daemon reports it, picks the alarm to replace.
//
// Thread: main thread; polkit is asked asynchronously, so calls never wait on each other.
class WakeHelperService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.velmora.WakeHelper")

public:
    WakeHelperService(
        const QDBusConnection &bus, WakeAlarm *alarm, int idleMs, QObject *parent = nullptr);

    // Puts the object on the bus and takes the service name.
    bool registerOn();

public Q_SLOTS:
    Q_SCRIPTABLE uint GetVersion();
    Q_SCRIPTABLE void WakeUpInSecs(uint seconds);

Q_SIGNALS:
    // No call for the idle time and no alarm to come: the process may end.
    void idle();

private:
    // Asks polkit about the caller of `call`, then runs `allowed` or answers with an error.
    void authorise(const QDBusMessage &call, std::function<void()> allowed);
    void checkIdle();

    QDBusConnection m_bus;
    WakeAlarm *m_alarm;
    QTimer m_idle;
};
