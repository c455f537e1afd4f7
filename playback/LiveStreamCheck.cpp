/*
 * Keeps the installed receiver in an atomic pointer, so that engine threads can read it without a
 * lock.
 */
#include "playback/LiveStreamCheck.h"

#include <atomic>

namespace
{

std::atomic<LiveStreamCheck *> g_installed {nullptr};

} // namespace

LiveStreamCheck::LiveStreamCheck(QObject *parent)
    : QObject(parent)
{
}

LiveStreamCheck::~LiveStreamCheck()
{
    LiveStreamCheck *self = this;
    // A receiver installed later stays in place.
    g_installed.compare_exchange_strong(self, nullptr);
}

LiveStreamCheck *LiveStreamCheck::installed()
{
    return g_installed.load();
}

void LiveStreamCheck::install(LiveStreamCheck *check)
{
    g_installed = check;
}
