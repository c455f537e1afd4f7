#include "playback/EngineThreads.h"

#include "store/Log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QThread>

namespace
{

struct Registry {
    QMutex mutex;
    QList<QThread *> threads;
    bool endAtExit = false;
};

// Never destroyed: engines may still come and go while static objects are destroyed.
Registry &registry()
{
    static Registry *instance = new Registry;
    return *instance;
}

// The application object goes: every engine ends before anything static does.
void endAllAtExit()
{
    EngineThreads::endAll();
}

} // namespace

void EngineThreads::enlist(QThread *thread)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    if (!r.threads.contains(thread))
        r.threads.append(thread);
    if (!r.endAtExit && QCoreApplication::instance()) {
        r.endAtExit = true;
        qAddPostRoutine(endAllAtExit);
    }
}

void EngineThreads::forget(QThread *thread)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.threads.removeAll(thread);
}

int EngineThreads::count()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return int(r.threads.size());
}

bool EngineThreads::endAll(int timeoutMs)
{
    QList<QThread *> threads;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        threads = r.threads;
    }
    // Engines are deleted in this thread only, so none goes while it waits here.
    for (QThread *thread : threads)
        thread->quit();
    const QDeadlineTimer deadline(timeoutMs);
    bool all = true;
    for (QThread *thread : threads) {
        if (thread->wait(deadline))
            continue;
        all = false;
        Log::instance()->writeToFile(
            QStringLiteral("EngineThreads: an engine thread did not end within %1 ms")
                .arg(timeoutMs));
    }
    return all;
}
