#pragma once

#include "recording/PowerControl.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>

class LogindClient;

// The machine's power through logind: powers off without asking (nobody may be at the screen
// after an unattended recording), holds a "sleep:idle" block lock while a recording runs, and
// holds a delay lock from the start, so that before the machine sleeps every open recording
// file is brought to a consistent state (WAV sizes written, data synced); the lock is given up
// then and taken again after the wake. Without logind one line is logged and nothing happens.
//
// Thread: GUI thread.
class LogindPowerControl : public QObject, public PowerControl
{
    Q_OBJECT

public:
    // Brings the open recording files to disk; returns how many there were.
    using FileSync = std::function<int()>;

    explicit LogindPowerControl(const QDBusConnection &bus, QObject *parent = nullptr);
    ~LogindPowerControl() override;

    // The program's own on the system bus (see PowerControl::installed()).
    static LogindPowerControl *programDefault();

    void SystemShutdown() override;
    void setKeepAwake(bool recording) override;

    bool keepsAwake() const;
    bool holdsSleepDelay() const;
    // What runs before the machine sleeps (by default every open recording writer).
    void setFileSync(FileSync sync) { m_fileSync = std::move(sync); }

private Q_SLOTS:
    void onPrepareForSleep(bool start);

private:
    void takeSleepDelay();

    std::unique_ptr<LogindClient> m_logind;
    FileSync m_fileSync;
};
