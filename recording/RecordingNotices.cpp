/*
 * Delivers recording notices to the installed implementation, or to a static one that only logs.
 * notify() is the entry for other threads: it queues the call to the application object's thread
 * and picks the implementation when the call runs.
 */
#include "recording/RecordingNotices.h"

#include "store/Log.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace
{

std::atomic<RecordingNotices *> g_installed {nullptr};

} // namespace

RecordingNotices::~RecordingNotices()
{
    // compare_exchange_strong() needs a variable it can overwrite, hence the copy of this. The
    // pointer is cleared only if it still names this object.
    RecordingNotices *self = this;
    g_installed.compare_exchange_strong(self, nullptr);
}

void RecordingNotices::showNotice(const QString &title, const QString &text, int type, QObject *)
{
    Log::instance()->writeToFile(
        QStringLiteral("notice (%1): %2 - %3").arg(QString::number(type), title, text));
}

void RecordingNotices::showShutdownCountdown(ShutdownCountdown *)
{
    Log::instance()->writeToFile(QStringLiteral("shut-down countdown runs without a window"));
}

RecordingNotices *RecordingNotices::installed()
{
    static RecordingNotices plain;
    RecordingNotices *notices = g_installed.load();
    return notices ? notices : &plain;
}

void RecordingNotices::install(RecordingNotices *notices)
{
    g_installed = notices;
}

void RecordingNotices::notify(const QString &title, const QString &text, int type, QObject *parent)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        installed()->showNotice(title, text, type, parent);
        return;
    }
    // The guard turns null if the parent is deleted before the queued call runs. The raw pointer
    // captured beside it is only tested for null, not dereferenced.
    QPointer<QObject> guarded(parent);
    QMetaObject::invokeMethod(
        app,
        [title, text, type, guarded, parent] {
            // A parent given but gone meanwhile: show over the main window instead.
            installed()->showNotice(title, text, type, parent ? guarded.data() : nullptr);
        },
        Qt::QueuedConnection);
}
