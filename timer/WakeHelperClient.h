#pragma once

#include "timer/WakeHelper.h"

#include <QDBusConnection>

// The wake helper reached over the system bus (bus-activated when installed). Every call waits
// at most the time given, since the wake request holds the main thread while the machine is about
// to sleep. When the helper is not installed the first call logs so once per run.
//
// Thread: any; QDBusConnection is thread-safe.
class WakeHelperClient : public WakeHelper
{
public:
    explicit WakeHelperClient(
        const QDBusConnection &bus = QDBusConnection::systemBus(), int timeoutMs = 2000);

    Result getVersion(unsigned *version) override;
    Result wakeUpInSecs(quint32 seconds) override;

private:
    Result call(const QString &method, const QVariantList &arguments, QVariantList *answer);

    QDBusConnection m_bus;
    int m_timeoutMs;
};
