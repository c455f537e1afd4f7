#pragma once

#include <QThread>

#include <functional>

// Runs the wake helper's version check once, off the main thread (the answer may be slow), then
// sets versioncheck_returned. Created without a parent and never deleted while the program runs.
class VersionCheckThread : public QThread
{
    Q_OBJECT

public:
    explicit VersionCheckThread(std::function<void()> check);

protected:
    void run() override;

private:
    std::function<void()> m_check;
};
