#pragma once

#include <QObject>

#include <memory>

class LogindClient;
class WakeHelper;

// Holds a logind delay lock while the machine is awake, so that before it sleeps the timer
// helper has a moment to ask the wake helper to wake the machine for the next planned recording;
// the lock is given up once that request has been answered (or timed out) and taken again after
// the wake.
//
// Thread: main thread; the wake request blocks it for at most the helper client's time-out.
class SleepWatcher : public QObject
{
    Q_OBJECT

public:
    SleepWatcher(std::unique_ptr<LogindClient> logind, std::unique_ptr<WakeHelper> helper,
        QObject *parent = nullptr);
    ~SleepWatcher() override;

    LogindClient *logind() const { return m_logind.get(); }

public Q_SLOTS:
    void receiveSleepNote();
    void receiveWakeNote();

private:
    void takeLock();

    std::unique_ptr<LogindClient> m_logind;
    std::unique_ptr<WakeHelper> m_helper;
};
