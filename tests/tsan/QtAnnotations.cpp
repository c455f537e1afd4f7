// Tells ThreadSanitizer about the synchronisation Qt 6.4 does inside its own, uninstrumented
// libraries, so that a sanitizer run of velmora reports races of velmora's code and not Qt's
// hand-overs. Preloaded (LD_PRELOAD) into the test programs of a ThreadSanitizer build; it
// interposes the Qt functions our code calls and adds the sanitizer's annotations around them:
//
// - QRecursiveMutex and QReadWriteLock, which lock inside Qt (QMutex annotates itself in its
//   header);
// - QWaitCondition::wait, which releases and retakes the caller's lock inside Qt, and the wakes;
// - QSemaphore;
// - the end of a thread: Qt starts its threads detached and reports their end itself, so a
//   QThread::wait() (or isFinished()) that returns true here also waits until the thread's start
//   routine has returned, and then takes over everything the thread did;
// - queued calls: a signal (QMetaObject::activate), QMetaObject::invokeMethod, a 0 ms
//   QTimer::singleShot and QCoreApplication::postEvent release on the sender (or, without one,
//   on the receiver); the delivery in QObject::event, QThread::event or QCoreApplication::event
//   (reached from our classes and from Qt's other libraries) acquires it; the allocations Qt
//   makes for the call meanwhile release once more; a blocking call's caller, and the caller of
//   an invokeMethod() that deletes its function object, acquire what the receiver did;
//   deleteLater() hands over to the deletion; a QThread's queued finished() and the
//   deleteLater() of a finished QThread wait for the thread's end like wait(); a sender's end
//   takes over the deliveries of its signals;
// - operator new, for the allocations above; connecting to or disconnecting from a sender
//   takes over what its emissions allocated (Qt frees outgrown connection lists then);
// - Qt's own service threads (the network access manager's, the thread pool's) run unchecked:
//   only Qt's code runs there.
//
// The library itself is not instrumented and does its own bookkeeping with plain atomics, which
// the sanitizer does not see, so it adds no synchronisation besides the annotations. The
// sanitizer's entry points are weak: in a process without the sanitizer (a helper program the
// tests start) every function only passes the call on.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMetaMethod>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

extern "C" {
void __tsan_acquire(void *addr) __attribute__((weak));
void __tsan_release(void *addr) __attribute__((weak));
void __tsan_mutex_pre_lock(void *addr, unsigned flags) __attribute__((weak));
int __tsan_mutex_post_lock(void *addr, unsigned flags, int recursion) __attribute__((weak));
int __tsan_mutex_pre_unlock(void *addr, unsigned flags) __attribute__((weak));
void __tsan_mutex_post_unlock(void *addr, unsigned flags) __attribute__((weak));
void __tsan_ignore_thread_begin() __attribute__((weak));
void __tsan_ignore_thread_end() __attribute__((weak));
}

namespace
{

// The sanitizer's mutex flags (sanitizer/tsan_interface.h).
constexpr unsigned kWriteReentrant = 1u << 1;
constexpr unsigned kReadLock = 1u << 3;
constexpr unsigned kTryLock = 1u << 4;
constexpr unsigned kTryLockFailed = 1u << 5;

bool sanitizer()
{
    return __tsan_acquire != nullptr;
}

void acquire(const void *key)
{
    if (sanitizer() && key)
        __tsan_acquire(const_cast<void *>(key));
}

void release(const void *key)
{
    if (sanitizer() && key)
        __tsan_release(const_cast<void *>(key));
}

void preLock(void *m, unsigned flags)
{
    if (sanitizer())
        __tsan_mutex_pre_lock(m, flags);
}

void postLock(void *m, unsigned flags)
{
    if (sanitizer())
        __tsan_mutex_post_lock(m, flags, 0);
}

void preUnlock(void *m, unsigned flags)
{
    if (sanitizer())
        __tsan_mutex_pre_unlock(m, flags);
}

void postUnlock(void *m, unsigned flags)
{
    if (sanitizer())
        __tsan_mutex_post_unlock(m, flags);
}

// The keys the annotations meet on: most are addresses inside the object concerned, so that the
// sanitizer forgets them when the object's memory is freed.
const void *queueKey(const void *object)
{
    return object;
}
// The keys a delivery releases once it is done lie outside the sender: another thread may free
// the sender meanwhile, and the sanitizer's runtime does not survive a release on memory that is
// being freed. One of many fixed keys per address; a shared one only adds an ordering.
const void *outsideKey(const void *object, unsigned kind)
{
    static char keys[1 << 16];
    const auto address = reinterpret_cast<quintptr>(object);
    return &keys[((address >> 3) * 4 + kind) & (sizeof(keys) - 1)];
}
const void *blockingDoneKey(const void *object)
{
    return outsideKey(object, 1);
}
const void *deleteKey(const void *object)
{
    return static_cast<const char *>(object) + 2;
}
const void *threadEndKey(const void *thread)
{
    return static_cast<const char *>(thread) + 3;
}
const void *deliveredKey(const void *sender)
{
    return outsideKey(sender, 2);
}
const void *disconnectedKey(const void *sender)
{
    return static_cast<const char *>(sender) + 5;
}

template<typename Fn> Fn real(const char *name)
{
    void *symbol = dlsym(RTLD_NEXT, name);
    return reinterpret_cast<Fn>(symbol);
}

// A lock the sanitizer does not see (this file is not instrumented).
class SpinLock
{
public:
    void lock()
    {
        while (m_flag.test_and_set(std::memory_order_acquire))
            sched_yield();
    }
    void unlock() { m_flag.clear(std::memory_order_release); }

private:
    std::atomic_flag m_flag = ATOMIC_FLAG_INIT;
};

struct Guard {
    explicit Guard(SpinLock &lock)
        : m_lock(lock)
    {
        m_lock.lock();
    }
    ~Guard() { m_lock.unlock(); }
    SpinLock &m_lock;
};

// --- the end of threads -------------------------------------------------------------------------

// Start routine arguments (for a QThread: the QThread) of threads started in this process, and
// whether their start routine has returned.
SpinLock threadLock;
std::unordered_map<const void *, bool> *threadEnded = nullptr;

void setThreadEnded(const void *arg, bool ended)
{
    Guard guard(threadLock);
    if (!threadEnded)
        threadEnded = new std::unordered_map<const void *, bool>;
    (*threadEnded)[arg] = ended;
}

// -1 unknown, 0 running, 1 ended.
int threadState(const void *arg)
{
    Guard guard(threadLock);
    if (!threadEnded)
        return -1;
    const auto it = threadEnded->find(arg);
    return it == threadEnded->end() ? -1 : (it->second ? 1 : 0);
}

// Qt has declared the thread finished: its start routine returns in a moment. Waits for that,
// then takes over what the thread did.
void joinEnded(const void *thread)
{
    if (threadState(thread) == -1)
        return;
    for (int i = 0; i < 100000 && threadState(thread) == 0; ++i)
        usleep(100);
    acquire(threadEndKey(thread));
}

// Whether `routine` is QtCore's start routine of a QThread.
bool startsQThread(void *(*routine)(void *))
{
    static const void *qtCore = [] {
        Dl_info info {};
        return dladdr(reinterpret_cast<const void *>(&QThread::currentThread), &info)
            ? info.dli_fbase
            : nullptr;
    }();
    Dl_info info {};
    return qtCore && dladdr(reinterpret_cast<const void *>(routine), &info) &&
        info.dli_fbase == qtCore;
}

struct StartRoutine {
    void *(*routine)(void *);
    void *arg;
};

// Whether `thread` is one of Qt's own service threads (the network access manager's thread, the
// thread pool's, a QDaemonThread), where Qt runs only code of its own.
bool isQtServiceThread(const void *thread)
{
    static const void *vtable = [] {
        const char *table = static_cast<const char *>(dlsym(RTLD_DEFAULT, "_ZTV13QDaemonThread"));
        return table ? static_cast<const void *>(table + 2 * sizeof(void *)) : nullptr;
    }();
    if (vtable && *static_cast<const void *const *>(thread) == vtable)
        return true;
    // Named before they start; our code starts no pooled threads (QThreadPool): Qt's image
    // conversions and the like run there.
    const QString name = static_cast<const QThread *>(thread)->objectName();
    return name == QLatin1String("QNetworkAccessManager thread") ||
        name == QLatin1String("Thread (pooled)");
}

void *startRoutine(void *data)
{
    const StartRoutine start = *static_cast<StartRoutine *>(data);
    delete static_cast<StartRoutine *>(data);
    // Qt's service threads take over and free Qt's own objects, ordered inside Qt: nothing in
    // them is checked.
    const bool ignored = sanitizer() && __tsan_ignore_thread_begin && isQtServiceThread(start.arg);
    if (ignored)
        __tsan_ignore_thread_begin();
    void *result = start.routine(start.arg);
    if (ignored)
        __tsan_ignore_thread_end();
    release(threadEndKey(start.arg));
    setThreadEnded(start.arg, true);
    return result;
}

// The signal index of QThread::finished() (as queued calls carry it).
int threadFinishedSignal()
{
    static const int index = [] {
        const QMetaMethod finished = QMetaMethod::fromSignal(&QThread::finished);
        const QMetaObject *meta = finished.enclosingMetaObject();
        int signal = 0;
        for (int i = 0; i < finished.methodIndex(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                ++signal;
        return signal;
    }();
    return index;
}

// --- read-write locks: which ones this thread holds for reading ---------------------------------

thread_local std::vector<std::pair<const void *, int>> readHolds;

void noteRead(const void *lock, int delta)
{
    for (auto it = readHolds.begin(); it != readHolds.end(); ++it) {
        if (it->first != lock)
            continue;
        it->second += delta;
        if (it->second <= 0)
            readHolds.erase(it);
        return;
    }
    if (delta > 0)
        readHolds.emplace_back(lock, delta);
}

bool holdsForReading(const void *lock)
{
    for (const auto &hold : readHolds)
        if (hold.first == lock)
            return true;
    return false;
}

// --- queued calls -------------------------------------------------------------------------------

// While a queued call of ours is being made: its key. Qt allocates the call's event (and the
// copies of its arguments) inside, after the release made before the call, and the receiving
// thread frees them: every allocation meanwhile releases once more, so that the event the post
// hands over is covered.
__attribute__((tls_model("initial-exec"))) thread_local const void *postingKey = nullptr;

struct Posting {
    explicit Posting(const void *key)
        : m_previous(postingKey)
    {
        postingKey = key;
        release(key);
    }
    ~Posting() { postingKey = m_previous; }
    const void *m_previous;
};

// Qt 6.4's QAbstractMetaCallEvent after its QEvent part (qobject_p.h).
struct MetaCallEventLayout {
    int signalId;
    const QObject *sender;
    void *semaphore;
};
static_assert(sizeof(QEvent) == 16, "the meta-call event layout is that of Qt 6.4");

const MetaCallEventLayout &metaCall(const QEvent *event)
{
    return *reinterpret_cast<const MetaCallEventLayout *>(
        reinterpret_cast<const char *>(event) + sizeof(QEvent));
}

// Whether the caller's reference to a call's function object is the only one left (the
// reference count is its first member).
bool onlyReference(QtPrivate::QSlotObjectBase *slot)
{
    return reinterpret_cast<const std::atomic<int> *>(slot)->load(std::memory_order_acquire) == 1;
}

// Before an event is delivered to `receiver`.
void beforeDelivery(QObject *receiver, QEvent *event, const void **blockingKey)
{
    *blockingKey = nullptr;
    switch (event->type()) {
    case QEvent::MetaCall: {
        const MetaCallEventLayout &call = metaCall(event);
        if (call.sender) {
            acquire(queueKey(call.sender));
            // Only QThreads are registered, by address: the sender may be gone already.
            if (call.signalId == threadFinishedSignal())
                joinEnded(call.sender);
        }
        acquire(queueKey(receiver));
        // The caller waits for a blocking call; the caller of an invokeMethod() may be the one
        // that deletes its function object afterwards; the sender's end deletes the function
        // objects of its connections.
        if (call.semaphore || !call.sender)
            *blockingKey = blockingDoneKey(call.sender ? call.sender : receiver);
        else
            *blockingKey = deliveredKey(call.sender);
        return;
    }
    case QEvent::DeferredDelete:
        acquire(deleteKey(receiver));
        acquire(queueKey(receiver));
        return;
    default:
        acquire(queueKey(receiver));
        return;
    }
}

} // namespace

// --- interposed functions -----------------------------------------------------------------------
// Each is declared under its C++ symbol name and passes the call on to the next definition.

#define VELMORA_SYMBOL(name) __asm__(name) __attribute__((visibility("default")))

extern "C" {

int velmora_pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*routine)(void *),
    void *arg) VELMORA_SYMBOL("pthread_create");
int velmora_pthread_create(
    pthread_t *thread, const pthread_attr_t *attr, void *(*routine)(void *), void *arg)
{
    using Fn = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Fn next = real<Fn>("pthread_create");
    // Only Qt's threads are followed: their argument is the QThread.
    if (!startsQThread(routine))
        return next(thread, attr, routine, arg);
    setThreadEnded(arg, false);
    auto *start = new StartRoutine {routine, arg};
    const int rc = next(thread, attr, startRoutine, start);
    if (rc != 0)
        delete start;
    return rc;
}

// QRecursiveMutex::tryLock(int)
bool velmora_QRecursiveMutex_tryLock(QRecursiveMutex *m, int timeout)
    VELMORA_SYMBOL("_ZN15QRecursiveMutex7tryLockEi");
bool velmora_QRecursiveMutex_tryLock(QRecursiveMutex *m, int timeout)
{
    using Fn = bool (*)(QRecursiveMutex *, int);
    static const Fn next = real<Fn>("_ZN15QRecursiveMutex7tryLockEi");
    const unsigned flags = kWriteReentrant | (timeout >= 0 ? kTryLock : 0u);
    preLock(m, flags);
    const bool locked = next(m, timeout);
    postLock(m, flags | (locked ? 0u : kTryLockFailed));
    return locked;
}

// QRecursiveMutex::unlock()
void velmora_QRecursiveMutex_unlock(QRecursiveMutex *m)
    VELMORA_SYMBOL("_ZN15QRecursiveMutex6unlockEv");
void velmora_QRecursiveMutex_unlock(QRecursiveMutex *m)
{
    using Fn = void (*)(QRecursiveMutex *);
    static const Fn next = real<Fn>("_ZN15QRecursiveMutex6unlockEv");
    preUnlock(m, 0);
    next(m);
    postUnlock(m, 0);
}

// QReadWriteLock::lockForRead(), lockForWrite(), the tries and unlock()
void velmora_QReadWriteLock_lockForRead(QReadWriteLock *l)
    VELMORA_SYMBOL("_ZN14QReadWriteLock11lockForReadEv");
void velmora_QReadWriteLock_lockForRead(QReadWriteLock *l)
{
    using Fn = void (*)(QReadWriteLock *);
    static const Fn next = real<Fn>("_ZN14QReadWriteLock11lockForReadEv");
    preLock(l, kReadLock);
    next(l);
    postLock(l, kReadLock);
    noteRead(l, 1);
}

bool velmora_QReadWriteLock_tryLockForRead(QReadWriteLock *l)
    VELMORA_SYMBOL("_ZN14QReadWriteLock14tryLockForReadEv");
bool velmora_QReadWriteLock_tryLockForRead(QReadWriteLock *l)
{
    using Fn = bool (*)(QReadWriteLock *);
    static const Fn next = real<Fn>("_ZN14QReadWriteLock14tryLockForReadEv");
    preLock(l, kReadLock | kTryLock);
    const bool locked = next(l);
    postLock(l, kReadLock | kTryLock | (locked ? 0u : kTryLockFailed));
    if (locked)
        noteRead(l, 1);
    return locked;
}

bool velmora_QReadWriteLock_tryLockForReadTimed(QReadWriteLock *l, int timeout)
    VELMORA_SYMBOL("_ZN14QReadWriteLock14tryLockForReadEi");
bool velmora_QReadWriteLock_tryLockForReadTimed(QReadWriteLock *l, int timeout)
{
    using Fn = bool (*)(QReadWriteLock *, int);
    static const Fn next = real<Fn>("_ZN14QReadWriteLock14tryLockForReadEi");
    preLock(l, kReadLock | kTryLock);
    const bool locked = next(l, timeout);
    postLock(l, kReadLock | kTryLock | (locked ? 0u : kTryLockFailed));
    if (locked)
        noteRead(l, 1);
    return locked;
}

void velmora_QReadWriteLock_lockForWrite(QReadWriteLock *l)
    VELMORA_SYMBOL("_ZN14QReadWriteLock12lockForWriteEv");
void velmora_QReadWriteLock_lockForWrite(QReadWriteLock *l)
{
    using Fn = void (*)(QReadWriteLock *);
    static const Fn next = real<Fn>("_ZN14QReadWriteLock12lockForWriteEv");
    preLock(l, 0);
    next(l);
    postLock(l, 0);
}

bool velmora_QReadWriteLock_tryLockForWrite(QReadWriteLock *l)
    VELMORA_SYMBOL("_ZN14QReadWriteLock15tryLockForWriteEv");
bool velmora_QReadWriteLock_tryLockForWrite(QReadWriteLock *l)
{
    using Fn = bool (*)(QReadWriteLock *);
    static const Fn next = real<Fn>("_ZN14QReadWriteLock15tryLockForWriteEv");
    preLock(l, kTryLock);
    const bool locked = next(l);
    postLock(l, kTryLock | (locked ? 0u : kTryLockFailed));
    return locked;
}

bool velmora_QReadWriteLock_tryLockForWriteTimed(QReadWriteLock *l, int timeout)
    VELMORA_SYMBOL("_ZN14QReadWriteLock15tryLockForWriteEi");
bool velmora_QReadWriteLock_tryLockForWriteTimed(QReadWriteLock *l, int timeout)
{
    using Fn = bool (*)(QReadWriteLock *, int);
    static const Fn next = real<Fn>("_ZN14QReadWriteLock15tryLockForWriteEi");
    preLock(l, kTryLock);
    const bool locked = next(l, timeout);
    postLock(l, kTryLock | (locked ? 0u : kTryLockFailed));
    return locked;
}

void velmora_QReadWriteLock_unlock(QReadWriteLock *l)
    VELMORA_SYMBOL("_ZN14QReadWriteLock6unlockEv");
void velmora_QReadWriteLock_unlock(QReadWriteLock *l)
{
    using Fn = void (*)(QReadWriteLock *);
    static const Fn next = real<Fn>("_ZN14QReadWriteLock6unlockEv");
    const bool reading = holdsForReading(l);
    const unsigned flags = reading ? kReadLock : 0u;
    preUnlock(l, flags);
    next(l);
    postUnlock(l, flags);
    if (reading)
        noteRead(l, -1);
}

// QWaitCondition::wait(QMutex *, QDeadlineTimer) and wait(QMutex *, unsigned long): the mutex is
// given up while waiting and taken again before the return.
bool velmora_QWaitCondition_waitDeadline(QWaitCondition *c, QMutex *m, QDeadlineTimer deadline)
    VELMORA_SYMBOL("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
bool velmora_QWaitCondition_waitDeadline(QWaitCondition *c, QMutex *m, QDeadlineTimer deadline)
{
    using Fn = bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer);
    static const Fn next = real<Fn>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    preUnlock(m, 0);
    postUnlock(m, 0);
    const bool woken = next(c, m, deadline);
    preLock(m, 0);
    postLock(m, 0);
    acquire(c);
    return woken;
}

bool velmora_QWaitCondition_waitMs(QWaitCondition *c, QMutex *m, unsigned long ms)
    VELMORA_SYMBOL("_ZN14QWaitCondition4waitEP6QMutexm");
bool velmora_QWaitCondition_waitMs(QWaitCondition *c, QMutex *m, unsigned long ms)
{
    using Fn = bool (*)(QWaitCondition *, QMutex *, unsigned long);
    static const Fn next = real<Fn>("_ZN14QWaitCondition4waitEP6QMutexm");
    preUnlock(m, 0);
    postUnlock(m, 0);
    const bool woken = next(c, m, ms);
    preLock(m, 0);
    postLock(m, 0);
    acquire(c);
    return woken;
}

bool velmora_QWaitCondition_waitRwDeadline(
    QWaitCondition *c, QReadWriteLock *l, QDeadlineTimer deadline)
    VELMORA_SYMBOL("_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
bool velmora_QWaitCondition_waitRwDeadline(
    QWaitCondition *c, QReadWriteLock *l, QDeadlineTimer deadline)
{
    using Fn = bool (*)(QWaitCondition *, QReadWriteLock *, QDeadlineTimer);
    static const Fn next = real<Fn>("_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    const unsigned flags = holdsForReading(l) ? kReadLock : 0u;
    preUnlock(l, flags);
    postUnlock(l, flags);
    const bool woken = next(c, l, deadline);
    preLock(l, flags);
    postLock(l, flags);
    acquire(c);
    return woken;
}

bool velmora_QWaitCondition_waitRwMs(QWaitCondition *c, QReadWriteLock *l, unsigned long ms)
    VELMORA_SYMBOL("_ZN14QWaitCondition4waitEP14QReadWriteLockm");
bool velmora_QWaitCondition_waitRwMs(QWaitCondition *c, QReadWriteLock *l, unsigned long ms)
{
    using Fn = bool (*)(QWaitCondition *, QReadWriteLock *, unsigned long);
    static const Fn next = real<Fn>("_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    const unsigned flags = holdsForReading(l) ? kReadLock : 0u;
    preUnlock(l, flags);
    postUnlock(l, flags);
    const bool woken = next(c, l, ms);
    preLock(l, flags);
    postLock(l, flags);
    acquire(c);
    return woken;
}

void velmora_QWaitCondition_wakeOne(QWaitCondition *c)
    VELMORA_SYMBOL("_ZN14QWaitCondition7wakeOneEv");
void velmora_QWaitCondition_wakeOne(QWaitCondition *c)
{
    using Fn = void (*)(QWaitCondition *);
    static const Fn next = real<Fn>("_ZN14QWaitCondition7wakeOneEv");
    release(c);
    next(c);
}

void velmora_QWaitCondition_wakeAll(QWaitCondition *c)
    VELMORA_SYMBOL("_ZN14QWaitCondition7wakeAllEv");
void velmora_QWaitCondition_wakeAll(QWaitCondition *c)
{
    using Fn = void (*)(QWaitCondition *);
    static const Fn next = real<Fn>("_ZN14QWaitCondition7wakeAllEv");
    release(c);
    next(c);
}

// QSemaphore::release(int), acquire(int), tryAcquire(int), tryAcquire(int, int)
void velmora_QSemaphore_release(QSemaphore *s, int n) VELMORA_SYMBOL("_ZN10QSemaphore7releaseEi");
void velmora_QSemaphore_release(QSemaphore *s, int n)
{
    using Fn = void (*)(QSemaphore *, int);
    static const Fn next = real<Fn>("_ZN10QSemaphore7releaseEi");
    release(s);
    next(s, n);
}

void velmora_QSemaphore_acquire(QSemaphore *s, int n) VELMORA_SYMBOL("_ZN10QSemaphore7acquireEi");
void velmora_QSemaphore_acquire(QSemaphore *s, int n)
{
    using Fn = void (*)(QSemaphore *, int);
    static const Fn next = real<Fn>("_ZN10QSemaphore7acquireEi");
    next(s, n);
    acquire(s);
}

bool velmora_QSemaphore_tryAcquire(QSemaphore *s, int n)
    VELMORA_SYMBOL("_ZN10QSemaphore10tryAcquireEi");
bool velmora_QSemaphore_tryAcquire(QSemaphore *s, int n)
{
    using Fn = bool (*)(QSemaphore *, int);
    static const Fn next = real<Fn>("_ZN10QSemaphore10tryAcquireEi");
    const bool taken = next(s, n);
    if (taken)
        acquire(s);
    return taken;
}

bool velmora_QSemaphore_tryAcquireTimed(QSemaphore *s, int n, int timeout)
    VELMORA_SYMBOL("_ZN10QSemaphore10tryAcquireEii");
bool velmora_QSemaphore_tryAcquireTimed(QSemaphore *s, int n, int timeout)
{
    using Fn = bool (*)(QSemaphore *, int, int);
    static const Fn next = real<Fn>("_ZN10QSemaphore10tryAcquireEii");
    const bool taken = next(s, n, timeout);
    if (taken)
        acquire(s);
    return taken;
}

// QThread::wait(QDeadlineTimer) and QThread::isFinished()
bool velmora_QThread_wait(QThread *t, QDeadlineTimer deadline)
    VELMORA_SYMBOL("_ZN7QThread4waitE14QDeadlineTimer");
bool velmora_QThread_wait(QThread *t, QDeadlineTimer deadline)
{
    using Fn = bool (*)(QThread *, QDeadlineTimer);
    static const Fn next = real<Fn>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = next(t, deadline);
    if (ended)
        joinEnded(t);
    return ended;
}

bool velmora_QThread_isFinished(const QThread *t) VELMORA_SYMBOL("_ZNK7QThread10isFinishedEv");
bool velmora_QThread_isFinished(const QThread *t)
{
    using Fn = bool (*)(const QThread *);
    static const Fn next = real<Fn>("_ZNK7QThread10isFinishedEv");
    const bool finished = next(t);
    if (finished)
        joinEnded(t);
    return finished;
}

// QMetaObject::activate, the three forms moc's signals call
void velmora_activate(QObject *sender, const QMetaObject *meta, int index, void **argv)
    VELMORA_SYMBOL("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
void velmora_activate(QObject *sender, const QMetaObject *meta, int index, void **argv)
{
    using Fn = void (*)(QObject *, const QMetaObject *, int, void **);
    static const Fn next = real<Fn>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    acquire(disconnectedKey(sender));
    {
        Posting posting(queueKey(sender));
        next(sender, meta, index, argv);
    }
    acquire(blockingDoneKey(sender));
}

void velmora_activateIndex(QObject *sender, int index, void **argv)
    VELMORA_SYMBOL("_ZN11QMetaObject8activateEP7QObjectiPPv");
void velmora_activateIndex(QObject *sender, int index, void **argv)
{
    using Fn = void (*)(QObject *, int, void **);
    static const Fn next = real<Fn>("_ZN11QMetaObject8activateEP7QObjectiPPv");
    acquire(disconnectedKey(sender));
    {
        Posting posting(queueKey(sender));
        next(sender, index, argv);
    }
    acquire(blockingDoneKey(sender));
}

void velmora_activateOffset(QObject *sender, int offset, int index, void **argv)
    VELMORA_SYMBOL("_ZN11QMetaObject8activateEP7QObjectiiPPv");
void velmora_activateOffset(QObject *sender, int offset, int index, void **argv)
{
    using Fn = void (*)(QObject *, int, int, void **);
    static const Fn next = real<Fn>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    acquire(disconnectedKey(sender));
    {
        Posting posting(queueKey(sender));
        next(sender, offset, index, argv);
    }
    acquire(blockingDoneKey(sender));
}

// QMetaObject::invokeMethodImpl(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType,
//                               void *)
bool velmora_invokeMethodImpl(
    QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, void *ret)
    VELMORA_SYMBOL("_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt1"
                   "4ConnectionTypeEPv");
bool velmora_invokeMethodImpl(
    QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, void *ret)
{
    using Fn = bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *);
    static const Fn next = real<Fn>("_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlo"
                                    "tObjectBaseEN2Qt14ConnectionTypeEPv");
    // Qt lets go of the call's function object before this returns: when the receiver has
    // already run it, that deletes it here, after the receiver's reads. A reference of ours
    // keeps it until the caller has taken over what the call did.
    slot->ref();
    bool done = false;
    {
        Posting posting(queueKey(object));
        done = next(object, slot, type, ret);
    }
    if (type == Qt::BlockingQueuedConnection || onlyReference(slot))
        acquire(blockingDoneKey(object));
    slot->destroyIfLastRef();
    return done;
}

// QMetaObject::invokeMethod(QObject *, const char *, Qt::ConnectionType, QGenericReturnArgument,
// QGenericArgument x 10)
bool velmora_invokeMethod(QObject *object, const char *member, Qt::ConnectionType type,
    QGenericReturnArgument ret, QGenericArgument a0, QGenericArgument a1, QGenericArgument a2,
    QGenericArgument a3, QGenericArgument a4, QGenericArgument a5, QGenericArgument a6,
    QGenericArgument a7, QGenericArgument a8, QGenericArgument a9)
    VELMORA_SYMBOL("_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericRetur"
                   "nArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
bool velmora_invokeMethod(QObject *object, const char *member, Qt::ConnectionType type,
    QGenericReturnArgument ret, QGenericArgument a0, QGenericArgument a1, QGenericArgument a2,
    QGenericArgument a3, QGenericArgument a4, QGenericArgument a5, QGenericArgument a6,
    QGenericArgument a7, QGenericArgument a8, QGenericArgument a9)
{
    using Fn = bool (*)(QObject *, const char *, Qt::ConnectionType, QGenericReturnArgument,
        QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
        QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
    static const Fn next =
        real<Fn>("_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnA"
                 "rgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
    bool done = false;
    {
        Posting posting(queueKey(object));
        done = next(object, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    }
    if (type == Qt::BlockingQueuedConnection)
        acquire(blockingDoneKey(object));
    return done;
}

// QTimer::singleShotImpl(int, Qt::TimerType, const QObject *, QtPrivate::QSlotObjectBase *): a
// 0 ms shot is a queued call to the receiver.
void velmora_singleShotImpl(
    int msec, Qt::TimerType timerType, const QObject *receiver, QtPrivate::QSlotObjectBase *slot)
    VELMORA_SYMBOL(
        "_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE");
void velmora_singleShotImpl(
    int msec, Qt::TimerType timerType, const QObject *receiver, QtPrivate::QSlotObjectBase *slot)
{
    using Fn = void (*)(int, Qt::TimerType, const QObject *, QtPrivate::QSlotObjectBase *);
    static const Fn next = real<Fn>(
        "_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE");
    // As in invokeMethodImpl (a 0 ms shot is one).
    slot->ref();
    {
        Posting posting(queueKey(receiver));
        next(msec, timerType, receiver, slot);
    }
    if (onlyReference(slot))
        acquire(blockingDoneKey(receiver));
    slot->destroyIfLastRef();
}

// QCoreApplication::postEvent(QObject *, QEvent *, int)
void velmora_postEvent(QObject *receiver, QEvent *event, int priority)
    VELMORA_SYMBOL("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
void velmora_postEvent(QObject *receiver, QEvent *event, int priority)
{
    using Fn = void (*)(QObject *, QEvent *, int);
    static const Fn next = real<Fn>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    Posting posting(queueKey(receiver));
    next(receiver, event, priority);
}

// QObject::deleteLater()
void velmora_deleteLater(QObject *object) VELMORA_SYMBOL("_ZN7QObject11deleteLaterEv");
void velmora_deleteLater(QObject *object)
{
    using Fn = void (*)(QObject *);
    static const Fn next = real<Fn>("_ZN7QObject11deleteLaterEv");
    // A finished thread's object goes (finished() to deleteLater()): its thread's work first.
    if (threadState(object) != -1) {
        using Finished = bool (*)(const QThread *);
        static const Finished isFinished = real<Finished>("_ZNK7QThread10isFinishedEv");
        if (const QThread *thread = qobject_cast<const QThread *>(object);
            thread && isFinished(thread))
            joinEnded(thread);
    }
    release(deleteKey(object));
    next(object);
}

// QObject::event(QEvent *) and QCoreApplication::event(QEvent *): the deliveries.
bool velmora_QObject_event(QObject *receiver, QEvent *event)
    VELMORA_SYMBOL("_ZN7QObject5eventEP6QEvent");
bool velmora_QObject_event(QObject *receiver, QEvent *event)
{
    using Fn = bool (*)(QObject *, QEvent *);
    static const Fn next = real<Fn>("_ZN7QObject5eventEP6QEvent");
    const void *blockingKey = nullptr;
    beforeDelivery(receiver, event, &blockingKey);
    // A deferred delete may delete the receiver: nothing of it is touched afterwards.
    const bool handled = next(receiver, event);
    release(blockingKey);
    return handled;
}

bool velmora_QCoreApplication_event(QCoreApplication *receiver, QEvent *event)
    VELMORA_SYMBOL("_ZN16QCoreApplication5eventEP6QEvent");
bool velmora_QCoreApplication_event(QCoreApplication *receiver, QEvent *event)
{
    using Fn = bool (*)(QCoreApplication *, QEvent *);
    static const Fn next = real<Fn>("_ZN16QCoreApplication5eventEP6QEvent");
    const void *blockingKey = nullptr;
    beforeDelivery(receiver, event, &blockingKey);
    const bool handled = next(receiver, event);
    release(blockingKey);
    return handled;
}

// QObject::connectImpl, disconnectImpl and the connect and disconnect by name: Qt frees the
// sender's outgrown connection lists, which its emitting thread may have made, under a lock of
// its own while connections change; and the function objects of connections taken away here
// are freed by the sender's next emission, in its thread (activate acquires what the
// disconnecting thread did).
QMetaObject::Connection velmora_connectImpl(const QObject *sender, void **signal,
    const QObject *receiver, void **slot, QtPrivate::QSlotObjectBase *slotObject,
    Qt::ConnectionType type, const int *types, const QMetaObject *senderMeta)
    VELMORA_SYMBOL("_ZN7QObject11connectImplEPKS_PPvS1_S3_"
                   "PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject");
QMetaObject::Connection velmora_connectImpl(const QObject *sender, void **signal,
    const QObject *receiver, void **slot, QtPrivate::QSlotObjectBase *slotObject,
    Qt::ConnectionType type, const int *types, const QMetaObject *senderMeta)
{
    using Fn = QMetaObject::Connection (*)(const QObject *, void **, const QObject *, void **,
        QtPrivate::QSlotObjectBase *, Qt::ConnectionType, const int *, const QMetaObject *);
    static const Fn next =
        real<Fn>("_ZN7QObject11connectImplEPKS_PPvS1_S3_"
                 "PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject");
    acquire(queueKey(sender));
    return next(sender, signal, receiver, slot, slotObject, type, types, senderMeta);
}

bool velmora_disconnectImpl(const QObject *sender, void **signal, const QObject *receiver,
    void **slot, const QMetaObject *senderMeta)
    VELMORA_SYMBOL("_ZN7QObject14disconnectImplEPKS_PPvS1_S3_PK11QMetaObject");
bool velmora_disconnectImpl(const QObject *sender, void **signal, const QObject *receiver,
    void **slot, const QMetaObject *senderMeta)
{
    using Fn = bool (*)(const QObject *, void **, const QObject *, void **, const QMetaObject *);
    static const Fn next = real<Fn>("_ZN7QObject14disconnectImplEPKS_PPvS1_S3_PK11QMetaObject");
    acquire(queueKey(sender));
    release(disconnectedKey(sender));
    return next(sender, signal, receiver, slot, senderMeta);
}

QMetaObject::Connection velmora_connectByName(const QObject *sender, const char *signal,
    const QObject *receiver, const char *method, Qt::ConnectionType type)
    VELMORA_SYMBOL("_ZN7QObject7connectEPKS_PKcS1_S3_N2Qt14ConnectionTypeE");
QMetaObject::Connection velmora_connectByName(const QObject *sender, const char *signal,
    const QObject *receiver, const char *method, Qt::ConnectionType type)
{
    using Fn = QMetaObject::Connection (*)(
        const QObject *, const char *, const QObject *, const char *, Qt::ConnectionType);
    static const Fn next = real<Fn>("_ZN7QObject7connectEPKS_PKcS1_S3_N2Qt14ConnectionTypeE");
    acquire(queueKey(sender));
    return next(sender, signal, receiver, method, type);
}

bool velmora_disconnectByName(const QObject *sender, const char *signal, const QObject *receiver,
    const char *method) VELMORA_SYMBOL("_ZN7QObject10disconnectEPKS_PKcS1_S3_");
bool velmora_disconnectByName(
    const QObject *sender, const char *signal, const QObject *receiver, const char *method)
{
    using Fn = bool (*)(const QObject *, const char *, const QObject *, const char *);
    static const Fn next = real<Fn>("_ZN7QObject10disconnectEPKS_PKcS1_S3_");
    acquire(queueKey(sender));
    release(disconnectedKey(sender));
    return next(sender, signal, receiver, method);
}

// operator new(std::size_t) and operator new[](std::size_t): see postingKey.
void *velmora_new(std::size_t size) VELMORA_SYMBOL("_Znwm");
void *velmora_new(std::size_t size)
{
    using Fn = void *(*)(std::size_t);
    static const Fn next = real<Fn>("_Znwm");
    void *memory = next(size);
    if (postingKey)
        release(postingKey);
    return memory;
}

void *velmora_newArray(std::size_t size) VELMORA_SYMBOL("_Znam");
void *velmora_newArray(std::size_t size)
{
    using Fn = void *(*)(std::size_t);
    static const Fn next = real<Fn>("_Znam");
    void *memory = next(size);
    if (postingKey)
        release(postingKey);
    return memory;
}

// QCoreApplicationPrivate::sendThroughObjectEventFilters(QObject *, QEvent *): QApplication
// passes every event through it before the delivery, also to objects of Qt's own classes (a
// plain QObject as the context of a connection), whose event() is out of reach.
bool velmora_sendThroughObjectEventFilters(QObject *receiver, QEvent *event)
    VELMORA_SYMBOL("_ZN23QCoreApplicationPrivate29sendThroughObjectEventFiltersEP7QObjectP6QEvent");
bool velmora_sendThroughObjectEventFilters(QObject *receiver, QEvent *event)
{
    using Fn = bool (*)(QObject *, QEvent *);
    static const Fn next =
        real<Fn>("_ZN23QCoreApplicationPrivate29sendThroughObjectEventFiltersEP7QObjectP6QEvent");
    const void *blockingKey = nullptr;
    beforeDelivery(receiver, event, &blockingKey);
    return next(receiver, event);
}

// QObject::~QObject(): the end of a sender deletes its connections' function objects, which
// the receivers' threads have run.
void velmora_QObject_destructor(QObject *object) VELMORA_SYMBOL("_ZN7QObjectD2Ev");
void velmora_QObject_destructor(QObject *object)
{
    using Fn = void (*)(QObject *);
    static const Fn next = real<Fn>("_ZN7QObjectD2Ev");
    acquire(deliveredKey(object));
    next(object);
}

// QThread::event(QEvent *): the engines are QThreads and leave event() to it.
bool velmora_QThread_event(QThread *receiver, QEvent *event)
    VELMORA_SYMBOL("_ZN7QThread5eventEP6QEvent");
bool velmora_QThread_event(QThread *receiver, QEvent *event)
{
    using Fn = bool (*)(QThread *, QEvent *);
    static const Fn next = real<Fn>("_ZN7QThread5eventEP6QEvent");
    const void *blockingKey = nullptr;
    beforeDelivery(receiver, event, &blockingKey);
    const bool handled = next(receiver, event);
    release(blockingKey);
    return handled;
}

} // extern "C"
