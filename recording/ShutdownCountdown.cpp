#include "recording/ShutdownCountdown.h"

#include "recording/PowerControl.h"
#include "recording/RecordingControl.h"
#include "store/Log.h"

#include <QCoreApplication>

ShutdownCountdown::ShutdownCountdown(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &ShutdownCountdown::onTimer);
}

void ShutdownCountdown::start()
{
    m_secondsLeft = kStartSeconds;
    m_timer.start();
    Q_EMIT secondsLeftChanged(m_secondsLeft);
}

void ShutdownCountdown::cancel()
{
    if (m_finished)
        return;
    Log::instance()->writeToFile(QStringLiteral("SystemShutdown abgebrochen"));
    finish(false);
}

void ShutdownCountdown::onTimer()
{
    if (m_finished)
        return;
    --m_secondsLeft;
    Q_EMIT secondsLeftChanged(m_secondsLeft);
    if (m_secondsLeft > 0)
        return;
    if (RecordingControl::instance()->recordingsBusy()) {
        // A recording began or came due during the count: the computer stays on for it, and
        // the clock counts again after the last one.
        Log::instance()->writeToFile(
            QStringLiteral("SystemShutdown verschoben, eine aufnahme laeuft"));
        RecordingControl::instance()->shutdownAfterRecordings();
        finish(false);
        return;
    }
    // The application object outlives this countdown, which is gone by the time it fires.
    QTimer::singleShot(kRequestDelayMs, QCoreApplication::instance(),
        [] { PowerControl::installed()->SystemShutdown(); });
    finish(true);
}

void ShutdownCountdown::finish(bool shutdownRequested)
{
    m_finished = true;
    m_timer.stop();
    Q_EMIT finished(shutdownRequested);
    deleteLater();
}
