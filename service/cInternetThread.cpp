#include "cInternetThread.h"

#include "core/LogCategories.h"
#include "service/cInternet.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QtDebug>

std::atomic<int> cInternetThread::s_instances {0};

namespace
{

// How long freeing a thread object that still runs may wait for it (only at program end).
constexpr int kEndWaitMs = 3000;

} // namespace

cInternetThread::cInternetThread(QObject *parent)
    : QThread(parent)
{
    ++s_instances;
    // Nobody keeps a pointer: the object goes once its thread has ended.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

cInternetThread::~cInternetThread()
{
    if (isRunning()) {
        exit(0);
        if (!wait(QDeadlineTimer(kEndWaitMs)))
            qCWarning(lcService, "cInternetThread: the report thread did not end in time");
    }
    --s_instances;
}

void cInternetThread::send(int mode, int id, int secondId)
{
    auto *thread = new cInternetThread;
    thread->mode = mode;
    thread->id = id;
    thread->secondId = secondId;
    thread->start(QThread::InheritPriority);
}

int cInternetThread::instances()
{
    return s_instances.load();
}

void cInternetThread::run()
{
    internet = new cInternet;
    const QPointer<cInternet> request(internet);
    // Ends the loop from this thread as the request ends: the creator's thread may be busy for
    // longer than the request waits before it frees itself.
    connect(internet, &cInternet::RequestComplete, this, &cInternetThread::loaded,
        Qt::DirectConnection);
    if (mode == RecordingEntry)
        internet->SendRecordingEntry(id, secondId);
    else
        internet->SendRecentStation(id);
    exec();
    // The request would free itself a second after its end, in an event loop that has ended;
    // should the loop have run that long, it is gone already.
    internet = nullptr;
    delete request.data();
}

void cInternetThread::loaded(int)
{
    // Only tells the loop to end (called in the report thread); the creator's thread never
    // waits for the report thread.
    exit(0);
}
