/*
 * Turns power requests into calls on one LogindClient that holds two separate locks. The delay
 * lock is taken at construction, given up in onPrepareForSleep() once the file sync has returned,
 * and taken again at the wake; the block lock follows setKeepAwake(). Lock state is not copied
 * here, the client is asked for it each time.
 */
#include "recording/LogindPowerControl.h"

#include "core/LogindClient.h"
#include "playback/engine/MAC_FileWrite.h"
#include "store/Log.h"

#include <QCoreApplication>
#include <QPointer>

namespace
{

void log(const QString &text)
{
    Log::instance()->writeToFile(text, false);
}

} // namespace

LogindPowerControl::LogindPowerControl(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_logind(std::make_unique<LogindClient>(bus))
    , m_fileSync(&MAC_FileWrite::syncOpenFiles)
{
    connect(m_logind.get(), &LogindClient::prepareForSleep, this,
        &LogindPowerControl::onPrepareForSleep);
    takeSleepDelay();
}

LogindPowerControl::~LogindPowerControl() = default;

LogindPowerControl *LogindPowerControl::programDefault()
{
    // The QPointer turns null when the application object deletes the control, so a later call
    // does not return a dangling pointer.
    static QPointer<LogindPowerControl> control;
    if (!control) {
        // A child of the application object: gone with it, before the bus connections are.
        control =
            new LogindPowerControl(QDBusConnection::systemBus(), QCoreApplication::instance());
    }
    return control;
}

void LogindPowerControl::SystemShutdown()
{
    log(QStringLiteral("SystemShutdown..."));
    log(QStringLiteral("SystemShutdown..."));
    QString error;
    if (!m_logind->powerOff(&error))
        log(QStringLiteral("SystemShutdown refused: ") + error);
}

void LogindPowerControl::setKeepAwake(bool recording)
{
    // Repeated calls with the same value reach logind only when the lock does not match: a block
    // lock that is not held is requested again at the next call with true.
    const bool held = keepsAwake();
    if (recording && !held) {
        m_logind->inhibit(LogindClient::Inhibitor::Block, QStringLiteral("sleep:idle"),
            QStringLiteral("a recording runs"));
    } else if (!recording && held) {
        m_logind->release(LogindClient::Inhibitor::Block);
    }
}

bool LogindPowerControl::keepsAwake() const
{
    return m_logind->holds(LogindClient::Inhibitor::Block);
}

bool LogindPowerControl::holdsSleepDelay() const
{
    return m_logind->holds(LogindClient::Inhibitor::Delay);
}

void LogindPowerControl::takeSleepDelay()
{
    m_logind->inhibit(LogindClient::Inhibitor::Delay, QStringLiteral("sleep"),
        QStringLiteral("recording files are closed consistently"));
}

void LogindPowerControl::onPrepareForSleep(bool start)
{
    if (!start) {
        takeSleepDelay();
        return;
    }
    // The sync must finish before the release below, since logind holds the sleep back only while
    // the delay lock exists. An empty function counts as 0 files and the lock is still given up.
    const int files = m_fileSync ? m_fileSync() : 0;
    log(QStringLiteral("PrepareForSleep: %1 recording files brought to disk").arg(files));
    m_logind->release(LogindClient::Inhibitor::Delay);
}
