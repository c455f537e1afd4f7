#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// The few things the programs ask of systemd-logind on the system bus: power off, suspend, hold
// an inhibitor lock, and hear that the machine is about to sleep or has woken.
//
// The bus connection is handed in, so tests point the client at a private bus with a logind
// double and the real machine is never touched. When logind cannot be reached, one line is
// logged and every call fails quietly.
//
// Thread: lives on the thread that created it; every call blocks that thread for at most
// CallTimeoutMs.
class LogindClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int CallTimeoutMs = 5000;

    // The two locks a program may hold at a time: a delay lock that gives it a moment before the
    // machine sleeps, and a block lock that keeps the machine from sleeping at all.
    enum class Inhibitor { Delay = 0, Block = 1 };

    explicit LogindClient(
        const QDBusConnection &bus = QDBusConnection::systemBus(), QObject *parent = nullptr);
    ~LogindClient() override;

    // Powers the machine off without asking (PowerOff(false)): nobody may be at the screen after
    // an unattended recording. A refusal is logged with its D-Bus error and returned in `error`.
    bool powerOff(QString *error = nullptr);
    // Suspends the machine without asking (Suspend(false)); a refusal as for powerOff.
    bool suspend(QString *error = nullptr);

    // Takes an inhibitor lock of `kind` for `what` ("sleep", "sleep:idle", "shutdown" …),
    // replacing one of the same kind this client held. False when logind refused or is absent.
    bool inhibit(Inhibitor kind, const QString &what, const QString &why);
    // Closes the lock's descriptor, which tells logind it may go on.
    void release(Inhibitor kind);
    bool holds(Inhibitor kind) const;

Q_SIGNALS:
    // true: the machine is about to sleep (a held delay lock keeps it waiting until released);
    // false: it has woken up again.
    void prepareForSleep(bool start);

private Q_SLOTS:
    void onPrepareForSleep(bool start);

private:
    bool callManager(const QString &method, const QVariantList &arguments, QString *error);
    void noteUnreachable(const QString &why);

    QDBusConnection m_bus;
    int m_fds[2] = {-1, -1};
    bool m_unreachableLogged = false;
};
