#include "playback/cChannelPlayer.h"

#include "store/Log.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>

namespace
{

// After the last release the engine gives a recording this long to notice the stop, then looks
// every few milliseconds whether it has finished.
constexpr int FirstEndCheckMs = 100;
constexpr int EndCheckMs = 10;

} // namespace

cChannelPlayer::cChannelPlayer(bool selfDestruct)
    : QThread(nullptr)
    , m_selfDestruct(selfDestruct)
{
}

cChannelPlayer::~cChannelPlayer()
{
    Log::instance()->writeToFile(QStringLiteral("cChannelPlayer::~cChannelPlayer"));
    // Only reached through disposeInGuiThread() after the thread ended; a holder deleting a
    // running engine must not take the process down with it.
    if (isRunning()) {
        quit();
        wait();
    }
    Log::instance()->writeToFile(QStringLiteral("cChannelPlayer geloescht"));
}

void cChannelPlayer::init()
{
    moveToThread(this);
    start(QThread::currentThread()->priority());
}

int cChannelPlayer::AddRef()
{
    QMutexLocker lock(&m_refMutex);
    return ++m_refCount;
}

int cChannelPlayer::Release()
{
    QMutexLocker lock(&m_refMutex);
    if (m_refCount == 1) {
        m_stopRequested = true;
        Q_EMIT Stop_Playing();
        if (isRunning()) {
            connect(
                this, &QThread::finished, QCoreApplication::instance(), [this]() { delete this; });
            QMetaObject::invokeMethod(this, [this]() {
                QTimer::singleShot(FirstEndCheckMs, this, &cChannelPlayer::KillAfterRecordingDone);
            });
        } else {
            // A thread that never ran, or has ended already, sends no finished() any more.
            disposeInGuiThread();
        }
    }
    return --m_refCount;
}

void cChannelPlayer::slotDelete()
{
    Release();
}

void cChannelPlayer::KillAfterRecordingDone()
{
    if (m_recordingTimed) {
        QTimer::singleShot(EndCheckMs, this, &cChannelPlayer::KillAfterRecordingDone);
        return;
    }
    m_stopRequested = true;
    Q_EMIT Stop_Playing();
    QTimer::singleShot(EndCheckMs, this, [this]() { quit(); });
}

void cChannelPlayer::disposeInGuiThread()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this]() { delete this; }, Qt::QueuedConnection);
}

void cChannelPlayer::run()
{
    qDebug() << "run" << QThread::currentThreadId();
    Q_EMIT InitDone();
    exec();
    qDebug() << "run" << QThread::currentThreadId() << "end";
}
