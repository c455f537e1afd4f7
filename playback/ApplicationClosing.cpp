/*
 * Keeps the single announcer of the application's close in an atomic pointer, set by the
 * constructor and cleared by the destructor, so other threads can look it up without a lock.
 */
#include "playback/ApplicationClosing.h"

#include <QCoreApplication>
#include <QMutex>

#include <atomic>

namespace
{
std::atomic<ApplicationClosing *> g_closing {nullptr};
// Guards the making of one when the first call comes from a channel player's thread.
QBasicMutex g_making;
} // namespace

ApplicationClosing::ApplicationClosing()
{
    // A first call from a player's thread would otherwise tie the object to that thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
    ApplicationClosing *none = nullptr;
    const bool first = g_closing.compare_exchange_strong(none, this, std::memory_order_acq_rel);
    Q_ASSERT(first);
    Q_UNUSED(first);
}

ApplicationClosing::~ApplicationClosing()
{
    ApplicationClosing *self = this;
    g_closing.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

ApplicationClosing *ApplicationClosing::instance()
{
    if (ApplicationClosing *closing = g_closing.load(std::memory_order_acquire))
        return closing;
    QMutexLocker lock(&g_making);
    // Another thread may have made one while this one waited for the lock.
    if (ApplicationClosing *closing = g_closing.load(std::memory_order_acquire))
        return closing;
    return new ApplicationClosing();
}

ApplicationClosing *ApplicationClosing::existing()
{
    return g_closing.load(std::memory_order_acquire);
}
