// Known data races that the ThreadSanitizer run must report with Qt's annotations preloaded, and
// real hand-overs it must not: a check of the run itself. Each race's two sides are a plain write
// in a worker thread and a plain read in the main thread; the threads keep to their steps through
// a relaxed atomic, which orders nothing for the sanitizer. check_race_probe.sh runs it and
// checks the report.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace
{

int unconnectedValue = 0;
int directValue = 0;
int queuedValue = 0;
int handedOverValue = 0;
int invokedValue = 0;
std::atomic<int> step {0};
std::atomic<int> delivered {0};

void waitFor(const std::atomic<int> &counter, int wanted)
{
    while (counter.load(std::memory_order_relaxed) < wanted)
        QThread::yieldCurrentThread();
}

} // namespace

class ProbeSender : public QObject
{
    Q_OBJECT

signals:
    void unconnected();
    void direct();
    void queued();
    void handedOver();
};

class ProbeReceiver : public QObject
{
    Q_OBJECT

public slots:
    // A race: the worker writes after the call is posted.
    __attribute__((noinline)) void readAfterQueuedCall()
    {
        std::printf("queued %d\n", queuedValue);
        delivered.fetch_add(1, std::memory_order_relaxed);
    }
    // No race: the worker writes before the call is posted.
    __attribute__((noinline)) void readHandedOverCall()
    {
        std::printf("handed over %d\n", handedOverValue);
        delivered.fetch_add(1, std::memory_order_relaxed);
    }
};

// Races: an emission without connections, and one through a direct connection, hand nothing over,
// even when the main thread later delivers an event to the sender.
__attribute__((noinline)) void readAfterUnconnectedEmission()
{
    std::printf("unconnected %d\n", unconnectedValue);
}

__attribute__((noinline)) void readAfterDirectConnection()
{
    std::printf("direct %d\n", directValue);
}

// No race: the function handed to invokeMethod() is written before it is handed over.
__attribute__((noinline)) void readInvokedFunction()
{
    std::printf("invoked %d\n", invokedValue);
    delivered.fetch_add(1, std::memory_order_relaxed);
}

// The worker's side of each case, in steps the main thread follows.
class ProbeWorker : public QThread
{
public:
    ProbeWorker(ProbeSender &sender, ProbeReceiver &receiver)
        : m_sender(sender)
        , m_receiver(receiver)
    {
    }

protected:
    void run() override
    {
        unconnectedValue = 1;
        emit m_sender.unconnected();
        step.store(1, std::memory_order_relaxed);

        directValue = 1;
        emit m_sender.direct();
        step.store(2, std::memory_order_relaxed);

        emit m_sender.queued();
        queuedValue = 1;
        emit m_sender.unconnected();
        step.store(3, std::memory_order_relaxed);
        // Any later post would wake the main thread through a descriptor, which orders.
        waitFor(delivered, 1);

        handedOverValue = 1;
        emit m_sender.handedOver();
        invokedValue = 1;
        QMetaObject::invokeMethod(&m_receiver, &readInvokedFunction, Qt::QueuedConnection);
        step.store(4, std::memory_order_relaxed);
    }

private:
    ProbeSender &m_sender;
    ProbeReceiver &m_receiver;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProbeSender sender;
    ProbeReceiver receiver;
    QObject::connect(
        &sender, &ProbeSender::direct, &sender, [] {}, Qt::DirectConnection);
    QObject::connect(&sender, &ProbeSender::queued, &receiver, &ProbeReceiver::readAfterQueuedCall,
        Qt::QueuedConnection);
    QObject::connect(&sender, &ProbeSender::handedOver, &receiver,
        &ProbeReceiver::readHandedOverCall, Qt::QueuedConnection);

    ProbeWorker worker(sender, receiver);
    worker.start();

    waitFor(step, 1);
    QEvent first(QEvent::User);
    QCoreApplication::sendEvent(&sender, &first);
    readAfterUnconnectedEmission();

    waitFor(step, 2);
    QEvent second(QEvent::User);
    QCoreApplication::sendEvent(&sender, &second);
    readAfterDirectConnection();

    waitFor(step, 3);
    while (delivered.load(std::memory_order_relaxed) < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waitFor(step, 4);
    while (delivered.load(std::memory_order_relaxed) < 3)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.wait();
    std::printf("probe done\n");
    return 0;
}

#include "race_probe.moc"
