// velmoraWakeHelper: a small system bus service, started by the bus on demand, that has the
// machine woken for a logged-in user's planned recording. It runs with CAP_WAKE_ALARM only (see
// its systemd unit) and ends when idle with no alarm to come.

#include "timer/WakeHelperProtocol.h"
#include "timer/wakehelper/TimerfdWakeAlarm.h"
#include "timer/wakehelper/WakeHelperService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QtDebug>

namespace
{
// How long the service waits for another call before it ends (when no alarm is pending).
constexpr int kIdleMs = 60000;
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCCritical(lcWakeHelper) << "velmoraWakeHelper: no system bus:"
                                 << bus.lastError().message();
        return 1;
    }
    TimerfdWakeAlarm alarm(CLOCK_REALTIME_ALARM);
    WakeHelperService service(bus, &alarm, kIdleMs);
    if (!service.registerOn())
        return 1;
    QObject::connect(&service, &WakeHelperService::idle, &app, [&bus] {
        // Give the name back first: a call that comes now starts a fresh helper.
        bus.unregisterService(WakeHelperProtocol::serviceName());
        QCoreApplication::quit();
    });
    return app.exec();
}
