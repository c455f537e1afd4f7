/*
 * Passes broadcast ids to the installed clock on the application object's thread. The release
 * store in install() pairs with the acquire loads, so a reader that sees the pointer also sees
 * what was written before it was installed.
 */
#include "recording/RecordingClockHook.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace
{

std::atomic<RecordingClockHook *> g_clock {nullptr};

void deliver(int id)
{
    if (RecordingClockHook *clock = g_clock.load(std::memory_order_acquire))
        clock->updateRecording(id);
}

} // namespace

RecordingClockHook::~RecordingClockHook() = default;

void RecordingClockHook::install(RecordingClockHook *clock)
{
    g_clock.store(clock, std::memory_order_release);
}

RecordingClockHook *RecordingClockHook::installed()
{
    return g_clock.load(std::memory_order_acquire);
}

void RecordingClockHook::notify(int id)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        deliver(id);
        return;
    }
    // The clock is looked up when the queued call runs, not now; if none is installed by then, the
    // id is dropped.
    QMetaObject::invokeMethod(
        app, [id]() { deliver(id); }, Qt::QueuedConnection);
}
