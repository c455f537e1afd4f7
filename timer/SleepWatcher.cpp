/*
 * Turns logind's prepareForSleep signal into two steps: true sends the wake request and then
 * releases the delay lock, false takes a new lock. The result of do_wakeUp is ignored, so the lock
 * is released even when no recording is planned or the helper fails.
 */
#include "timer/SleepWatcher.h"

#include "core/LogCategories.h"
#include "core/LogindClient.h"
#include "timer/SystemGlue.h"
#include "timer/WakeHelper.h"

#include <QtDebug>

SleepWatcher::SleepWatcher(
    std::unique_ptr<LogindClient> logind, std::unique_ptr<WakeHelper> helper, QObject *parent)
    : QObject(parent)
    , m_logind(std::move(logind))
    , m_helper(std::move(helper))
{
    connect(m_logind.get(), &LogindClient::prepareForSleep, this, [this](bool start) {
        if (start)
            receiveSleepNote();
        else
            receiveWakeNote();
    });
    // The first sleep needs a lock already held; later ones rely on receiveWakeNote.
    takeLock();
}

SleepWatcher::~SleepWatcher() = default;

void SleepWatcher::receiveSleepNote()
{
    qCDebug(lcTimer) << "receiveSleepNote: PrepareForSleep";
    qCDebug(lcTimer) << "call do_wakeUp: ";
    do_wakeUp(*m_helper);
    // The machine may sleep now.
    m_logind->release(LogindClient::Inhibitor::Delay);
}

void SleepWatcher::receiveWakeNote()
{
    qCDebug(lcTimer) << "receiveWakeNote";
    takeLock();
}

void SleepWatcher::takeLock()
{
    m_logind->inhibit(LogindClient::Inhibitor::Delay, QStringLiteral("sleep"),
        QStringLiteral("Waking the machine in time for the next planned recording"));
}
