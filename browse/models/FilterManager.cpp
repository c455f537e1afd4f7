#include "browse/models/FilterManager.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <atomic>

namespace
{

std::atomic<FilterManager *> g_instance {nullptr};
QBasicMutex g_instanceMutex;

bool onOwnThread(const QObject *object)
{
    return QThread::currentThread() == object->thread();
}

} // namespace

FilterManager::FilterManager()
    : QObject(nullptr)
{
}

FilterManager *FilterManager::instance()
{
    FilterManager *manager = g_instance.load(std::memory_order_acquire);
    if (manager)
        return manager;
    QMutexLocker lock(&g_instanceMutex);
    manager = g_instance.load(std::memory_order_relaxed);
    if (!manager) {
        manager = new FilterManager();
        // Row painters and refreshes run on the GUI thread; the first caller may be a writer
        // thread (the maintenance thread saving a planned copy).
        if (QCoreApplication::instance())
            manager->moveToThread(QCoreApplication::instance()->thread());
        g_instance.store(manager, std::memory_order_release);
    }
    return manager;
}

void FilterManager::updateModel()
{
    if (!onOwnThread(this)) {
        QMetaObject::invokeMethod(this, &FilterManager::updateModel, Qt::QueuedConnection);
        return;
    }
    Q_EMIT modelUpdateRequested();
}

void FilterManager::slotRefreshListModel()
{
    if (!onOwnThread(this)) {
        QMetaObject::invokeMethod(this, &FilterManager::slotRefreshListModel, Qt::QueuedConnection);
        return;
    }
    Q_EMIT listRefreshRequested();
}
