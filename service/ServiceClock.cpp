/*
 * Answers the local time, or a fixed time set beforehand, from one process-wide value that a mutex
 * guards.
 */
#include "ServiceClock.h"

#include <QMutex>
#include <QMutexLocker>

namespace
{

QMutex g_clockMutex;
QDateTime g_fixed;

} // namespace

QDateTime ServiceClock::now()
{
    QMutexLocker lock(&g_clockMutex);
    // g_fixed starts out invalid, so the real clock answers until a valid time is set.
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

void ServiceClock::setNow(const QDateTime &fixed)
{
    QMutexLocker lock(&g_clockMutex);
    g_fixed = fixed;
}
