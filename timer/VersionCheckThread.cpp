/*
 * Runs the supplied check to its end before setting the flag DoInstallBAS reads.
 */
#include "timer/VersionCheckThread.h"

#include "timer/VelmoraTimer.h"

VersionCheckThread::VersionCheckThread(std::function<void()> check)
    : m_check(std::move(check))
{
}

void VersionCheckThread::run()
{
    if (m_check)
        m_check();
    versioncheck_returned = true;
}
