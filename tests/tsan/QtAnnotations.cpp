// Tells ThreadSanitizer about the synchronisation Qt 6.4 does inside its own, uninstrumented
// libraries, so that a sanitizer run of velmora reports races of velmora's code and not Qt's
// hand-overs. Preloaded (LD_PRELOAD) into the test programs of a ThreadSanitizer build; it
// interposes the Qt functions our code calls and adds the sanitizer's annotations around them.
// It annotates only what Qt really hands over from one thread to another:
//
// - QRecursiveMutex and QReadWriteLock, which lock inside Qt (QMutex annotates itself in its
//   header);
// - QWaitCondition::wait, which releases and retakes the caller's lock inside Qt, and the wakes;
// - QSemaphore;
// - the end of a thread: Qt starts its threads detached and reports their end itself, so a
//   QThread::wait() (or isFinished()) that returns true here also waits until the thread's start
//   routine has returned, and then takes over everything the thread did;
// - each queued call on its own: the posting thread releases on the posted event (a queued
//   signal's or invokeMethod()'s call event, recognised when Qt allocates it, or an event our
//   code posts) at the moment it is made, and the thread it is delivered in acquires that same
//   event, and nothing else, where it is delivered. An emission hands nothing over by itself:
//   neither an unconnected signal nor a direct connection orders anything, and a write after the
//   post is not ordered before the slot. The copies Qt makes of a queued call's arguments are
//   made before the post and read only by the receiver: they are not checked;
// - functions handed to invokeMethod() or QTimer::singleShot() are wrapped, so that the call in
//   the receiving thread acquires what the caller did before handing it over, and whoever drops
//   the last reference (and so deletes it) takes over the call;
// - a blocking call's caller takes over what the receiver did; deleteLater() hands over to the
//   deletion; a QThread's queued finished() and the deleteLater() of a finished QThread wait for
//   the thread's end like wait(); a sender's end (and a disconnection) takes over the calls of
//   its connections' functions, which are deleted then;
// - Qt's own service threads (the network access manager's, the thread pool's) run unchecked:
//   only Qt's code runs there.
//
// Every key is either the address of the object handed over, used only while that object is
// certainly alive (its memory's sanitizer state goes with it), or lies in memory of this library
// that is never freed: the sanitizer's runtime does not survive an annotation on memory that
// another thread is freeing.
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
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <new>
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

// --- the copies of a queued call's arguments ----------------------------------------------------

// Set from the allocation of a call event until the call is posted (or at least until one of
// this library's functions runs again in the thread): the event being made.
__attribute__((tls_model("initial-exec"))) thread_local bool buildingCall = false;
// While Qt copies an argument of that call (from the copy's allocation until this library next
// runs in the thread), the thread's accesses are not checked: the copy is new memory that only
// the receiver reads after the post, and the copy constructors of our types are instrumented
// while the post itself is out of reach.
__attribute__((tls_model("initial-exec"))) thread_local bool copyingArgument = false;

void endArgumentCopy()
{
    if (copyingArgument) {
        copyingArgument = false;
        __tsan_ignore_thread_end();
    }
}

void endCall()
{
    endArgumentCopy();
    buildingCall = false;
}

void acquire(const void *key)
{
    endArgumentCopy();
    if (sanitizer() && key)
        __tsan_acquire(const_cast<void *>(key));
}

void release(const void *key)
{
    endArgumentCopy();
    if (sanitizer() && key)
        __tsan_release(const_cast<void *>(key));
}

void preLock(void *m, unsigned flags)
{
    endArgumentCopy();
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
    endArgumentCopy();
    if (sanitizer())
        __tsan_mutex_pre_unlock(m, flags);
}

void postUnlock(void *m, unsigned flags)
{
    if (sanitizer())
        __tsan_mutex_post_unlock(m, flags);
}

// --- keys ---------------------------------------------------------------------------------------

// Keys in this library's own memory, for hand-overs whose object may be gone by the time the
// other side annotates: one of many fixed keys per address; a shared one only adds an ordering
// between two hand-overs of the same kind.
const void *outsideKey(const void *object, unsigned kind)
{
    static char keys[1 << 16];
    const auto address = reinterpret_cast<quintptr>(object);
    return &keys[((address >> 3) * 4 + kind) & (sizeof(keys) - 1)];
}
// A blocking call's receiver has run it (the caller waits meanwhile, but its call event is gone
// before the caller returns).
const void *blockingDoneKey(const void *senderOrReceiver)
{
    return outsideKey(senderOrReceiver, 1);
}
// A queued connection's function has run: the sender's end, or a disconnection, deletes it.
const void *deliveredKey(const void *sender)
{
    return outsideKey(sender, 2);
}
// Inside the objects, used only while they live: deleteLater() before the deferred deletion;
// a disconnection before the sender's next emission (which frees the connections taken away).
const void *deleteKey(const void *object)
{
    return static_cast<const char *>(object) + 2;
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

// Start routine arguments (for a QThread: the QThread) of threads started in this process:
// whether their start routine has returned, and the key of that end. Each start gets a key of
// its own, never freed: a QThread may be deleted (and its address reused) before everyone has
// looked at its end.
struct ThreadRun {
    bool ended = false;
    const char *endKey = nullptr;
};
SpinLock threadLock;
std::unordered_map<const void *, ThreadRun> *threadRuns = nullptr;

const char *startThreadRun(const void *arg)
{
    // Plain malloc: this library's operator new is interposed.
    const char *key = static_cast<const char *>(std::malloc(1));
    Guard guard(threadLock);
    if (!threadRuns)
        threadRuns = new std::unordered_map<const void *, ThreadRun>;
    (*threadRuns)[arg] = ThreadRun {false, key};
    return key;
}

void endThreadRun(const void *arg)
{
    Guard guard(threadLock);
    if (threadRuns)
        (*threadRuns)[arg].ended = true;
}

// -1 unknown, 0 running, 1 ended; the run's key.
int threadState(const void *arg, const char **key = nullptr)
{
    Guard guard(threadLock);
    if (!threadRuns)
        return -1;
    const auto it = threadRuns->find(arg);
    if (it == threadRuns->end())
        return -1;
    if (key)
        *key = it->second.endKey;
    return it->second.ended ? 1 : 0;
}

// Qt has declared the thread finished: its start routine returns in a moment. Waits for that,
// then takes over what the thread did. Looks at the QThread's address only: it may be gone.
void joinEnded(const void *thread)
{
    const char *key = nullptr;
    if (threadState(thread) == -1)
        return;
    for (int i = 0; i < 100000 && threadState(thread) == 0; ++i)
        usleep(100);
    if (threadState(thread, &key) == 1)
        acquire(key);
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
    const char *endKey;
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
    endCall();
    if (ignored)
        __tsan_ignore_thread_end();
    release(start.endKey);
    endThreadRun(start.arg);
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

// Qt 6.4's QMetaCallEvent: its size, and its QAbstractMetaCallEvent part and first member after
// the QEvent part (qobject_p.h; the int goes into QEvent's tail padding).
constexpr std::size_t kMetaCallEventSize = 0x78;
struct MetaCallEventLayout {
    void *vtable;
    quint16 type;
    quint16 flags[2];
    int signalId;
    const QObject *sender;
    void *semaphore;
    QtPrivate::QSlotObjectBase *slotObject;
};
static_assert(sizeof(QEvent) == 16, "the meta-call event layout is that of Qt 6.4");
static_assert(offsetof(MetaCallEventLayout, sender) == 0x18, "Qt 6.4's QAbstractMetaCallEvent");

const MetaCallEventLayout &metaCall(const QEvent *event)
{
    return *reinterpret_cast<const MetaCallEventLayout *>(event);
}

// Whether the code at `returnAddress`, just after a call of operator new, goes on to construct a
// QMetaCallEvent in the memory (calls one of its constructors within the next few instructions).
// Decided once per place in Qt's code.
bool constructsCallEvent(const void *returnAddress)
{
    struct Entry {
        std::atomic<const void *> place {nullptr};
        std::atomic<int> answer {0};
    };
    static Entry cache[512];
    const auto slot = (reinterpret_cast<quintptr>(returnAddress) >> 2) % 512;
    for (std::size_t i = 0; i < 512; ++i) {
        Entry &entry = cache[(slot + i) % 512];
        const void *place = entry.place.load(std::memory_order_acquire);
        if (place == returnAddress) {
            const int answer = entry.answer.load(std::memory_order_acquire);
            if (answer != 0)
                return answer > 0;
            break;
        }
        if (place == nullptr)
            break;
    }
    bool constructs = false;
    Dl_info caller {};
    if (dladdr(returnAddress, &caller) && caller.dli_fbase) {
        const auto *code = static_cast<const unsigned char *>(returnAddress);
        for (int offset = 0; offset < 96 && !constructs; ++offset) {
            if (code[offset] != 0xe8)
                continue;
            std::int32_t displacement = 0;
            std::memcpy(&displacement, code + offset + 1, sizeof(displacement));
            const void *target = code + offset + 5 + displacement;
            Dl_info callee {};
            constructs = dladdr(target, &callee) && callee.dli_saddr == target &&
                callee.dli_sname && std::strncmp(callee.dli_sname, "_ZN14QMetaCallEventC", 20) == 0;
        }
    }
    for (std::size_t i = 0; i < 512; ++i) {
        Entry &entry = cache[(slot + i) % 512];
        const void *expected = nullptr;
        if (entry.place.compare_exchange_strong(expected, returnAddress) ||
            expected == returnAddress) {
            entry.answer.store(constructs ? 1 : -1, std::memory_order_release);
            break;
        }
    }
    return constructs;
}

// Whether `returnAddress` lies in QMetaType::create(), which allocates and copies a queued
// call's arguments.
bool inMetaTypeCreate(const void *returnAddress)
{
    static const std::pair<quintptr, quintptr> range = [] {
        void *create = dlsym(RTLD_DEFAULT, "_ZNK9QMetaType6createEPKv");
        Dl_info info {};
        void *entry = nullptr;
        if (!create || !dladdr1(create, &info, &entry, RTLD_DL_SYMENT) || !entry)
            return std::pair<quintptr, quintptr>(0, 0);
        const auto begin = reinterpret_cast<quintptr>(create);
        return std::pair<quintptr, quintptr>(
            begin, begin + static_cast<const ElfW(Sym) *>(entry)->st_size);
    }();
    const auto address = reinterpret_cast<quintptr>(returnAddress);
    return address >= range.first && address < range.second;
}

// An allocation through operator new, made at `returnAddress`.
template<typename Fn, typename... Args>
void *allocate(Fn next, const void *returnAddress, std::size_t size, Args... args)
{
    endArgumentCopy();
    const bool argument = buildingCall && sanitizer() && __tsan_ignore_thread_begin &&
        inMetaTypeCreate(returnAddress);
    if (argument)
        __tsan_ignore_thread_begin();
    void *memory = next(size, args...);
    if (argument) {
        copyingArgument = true;
    } else if (size == kMetaCallEventSize && memory && constructsCallEvent(returnAddress)) {
        // A call event, still only this thread's: what the thread did so far goes with it.
        buildingCall = true;
        if (sanitizer())
            __tsan_release(memory);
    }
    return memory;
}

// Before an event is delivered to `receiver`; returns what the delivery hands back once done.
struct Delivered {
    const void *blockingKey = nullptr;
    const void *functionKey = nullptr;
};

Delivered beforeDelivery(QObject *receiver, QEvent *event)
{
    endCall();
    Delivered done;
    // Posted by our code, or a call event: what the posting thread did before the post.
    acquire(event);
    switch (event->type()) {
    case QEvent::MetaCall: {
        const MetaCallEventLayout &call = metaCall(event);
        // Only QThreads are registered, by address: the sender may be gone already.
        if (call.sender && call.signalId == threadFinishedSignal())
            joinEnded(call.sender);
        if (call.semaphore)
            done.blockingKey = blockingDoneKey(call.sender ? call.sender : receiver);
        if (call.sender && call.slotObject)
            done.functionKey = deliveredKey(call.sender);
        break;
    }
    case QEvent::DeferredDelete:
        acquire(deleteKey(receiver));
        break;
    default:
        break;
    }
    return done;
}

void afterDelivery(const Delivered &done)
{
    release(done.blockingKey);
    release(done.functionKey);
}

// A function handed to invokeMethod() or QTimer::singleShot(), wrapped: its call acquires what
// the caller did before handing it over and releases what the call did, for a blocking caller
// and for whoever deletes the function (the last reference's holder).
class HandedOverFunction : public QtPrivate::QSlotObjectBase
{
public:
    explicit HandedOverFunction(QtPrivate::QSlotObjectBase *function)
        : QSlotObjectBase(&impl)
        , m_function(function)
    {
    }
    const void *key() const { return &m_key; }

private:
    static void impl(int which, QSlotObjectBase *base, QObject *receiver, void **args, bool *ret)
    {
        auto *self = static_cast<HandedOverFunction *>(base);
        switch (which) {
        case Destroy:
            acquire(self->key());
            self->m_function->destroyIfLastRef();
            delete self;
            break;
        case Call:
            acquire(self->key());
            self->m_function->call(receiver, args);
            release(self->key());
            break;
        case Compare:
            if (ret)
                *ret = self->m_function->compare(args);
            break;
        default:
            break;
        }
    }

    QtPrivate::QSlotObjectBase *m_function;
    char m_key = 0;
};

// Whether the caller's reference to a function is the only one left (the reference count is
// its first member).
bool onlyReference(QtPrivate::QSlotObjectBase *slot)
{
    return reinterpret_cast<const std::atomic<int> *>(slot)->load(std::memory_order_acquire) == 1;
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
    const char *endKey = startThreadRun(arg);
    auto *start = new StartRoutine {routine, arg, endKey};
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

// QMetaObject::activate, the three forms moc's signals call. An emission hands nothing over by
// itself: each queued call it makes is released on its own call event (see allocate()). A
// blocking one's caller takes over what the receiver did; the connections a disconnection took
// away are freed here.
void velmora_activate(QObject *sender, const QMetaObject *meta, int index, void **argv)
    VELMORA_SYMBOL("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
void velmora_activate(QObject *sender, const QMetaObject *meta, int index, void **argv)
{
    using Fn = void (*)(QObject *, const QMetaObject *, int, void **);
    static const Fn next = real<Fn>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    acquire(disconnectedKey(sender));
    next(sender, meta, index, argv);
    endCall();
    acquire(blockingDoneKey(sender));
}

void velmora_activateIndex(QObject *sender, int index, void **argv)
    VELMORA_SYMBOL("_ZN11QMetaObject8activateEP7QObjectiPPv");
void velmora_activateIndex(QObject *sender, int index, void **argv)
{
    using Fn = void (*)(QObject *, int, void **);
    static const Fn next = real<Fn>("_ZN11QMetaObject8activateEP7QObjectiPPv");
    acquire(disconnectedKey(sender));
    next(sender, index, argv);
    endCall();
    acquire(blockingDoneKey(sender));
}

void velmora_activateOffset(QObject *sender, int offset, int index, void **argv)
    VELMORA_SYMBOL("_ZN11QMetaObject8activateEP7QObjectiiPPv");
void velmora_activateOffset(QObject *sender, int offset, int index, void **argv)
{
    using Fn = void (*)(QObject *, int, int, void **);
    static const Fn next = real<Fn>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    acquire(disconnectedKey(sender));
    next(sender, offset, index, argv);
    endCall();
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
    if (!slot || !sanitizer())
        return next(object, slot, type, ret);
    // Qt lets go of the function before this returns: when the receiver has already run it,
    // that deletes it here, after the receiver's reads. A reference of ours keeps the wrapper
    // until the caller has taken over what the call did.
    auto *function = new HandedOverFunction(slot);
    function->ref();
    release(function->key());
    const bool done = next(object, function, type, ret);
    endCall();
    if (type == Qt::BlockingQueuedConnection || onlyReference(function))
        acquire(function->key());
    function->destroyIfLastRef();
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
    endCall();
    const bool done = next(object, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    endCall();
    if (type == Qt::BlockingQueuedConnection)
        acquire(blockingDoneKey(object));
    return done;
}

// QTimer::singleShotImpl(int, Qt::TimerType, const QObject *, QtPrivate::QSlotObjectBase *): the
// function runs later in the receiver's thread.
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
    if (!slot || !sanitizer()) {
        next(msec, timerType, receiver, slot);
        return;
    }
    // As in invokeMethodImpl.
    auto *function = new HandedOverFunction(slot);
    function->ref();
    release(function->key());
    next(msec, timerType, receiver, function);
    endCall();
    if (onlyReference(function))
        acquire(function->key());
    function->destroyIfLastRef();
}

// QCoreApplication::postEvent(QObject *, QEvent *, int): the event is ours until it is posted.
void velmora_postEvent(QObject *receiver, QEvent *event, int priority)
    VELMORA_SYMBOL("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
void velmora_postEvent(QObject *receiver, QEvent *event, int priority)
{
    using Fn = void (*)(QObject *, QEvent *, int);
    static const Fn next = real<Fn>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    endCall();
    release(event);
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
    endCall();
}

// g_main_context_wakeup(GMainContext *): Qt wakes the receiving thread's event loop once a call
// is posted; the call being made is complete.
void velmora_g_main_context_wakeup(void *context) VELMORA_SYMBOL("g_main_context_wakeup");
void velmora_g_main_context_wakeup(void *context)
{
    using Fn = void (*)(void *);
    static const Fn next = real<Fn>("g_main_context_wakeup");
    endCall();
    if (next)
        next(context);
}

// The deliveries: QObject::event(QEvent *) (reached from our classes and from Qt's other
// libraries), QThread::event(QEvent *) (the engines are QThreads and leave event() to it),
// QCoreApplication::event(QEvent *), QCoreApplication::notify(QObject *, QEvent *) (which
// QGuiApplication passes every event on to) and QCoreApplicationPrivate::
// sendThroughObjectEventFilters(QObject *, QEvent *) (which QApplication passes every event
// through before the delivery, also to objects of Qt's own classes, whose event() is out of
// reach).
bool velmora_QObject_event(QObject *receiver, QEvent *event)
    VELMORA_SYMBOL("_ZN7QObject5eventEP6QEvent");
bool velmora_QObject_event(QObject *receiver, QEvent *event)
{
    using Fn = bool (*)(QObject *, QEvent *);
    static const Fn next = real<Fn>("_ZN7QObject5eventEP6QEvent");
    const Delivered done = beforeDelivery(receiver, event);
    // A deferred delete may delete the receiver: nothing of it is touched afterwards.
    const bool handled = next(receiver, event);
    afterDelivery(done);
    return handled;
}

bool velmora_QThread_event(QThread *receiver, QEvent *event)
    VELMORA_SYMBOL("_ZN7QThread5eventEP6QEvent");
bool velmora_QThread_event(QThread *receiver, QEvent *event)
{
    using Fn = bool (*)(QThread *, QEvent *);
    static const Fn next = real<Fn>("_ZN7QThread5eventEP6QEvent");
    const Delivered done = beforeDelivery(receiver, event);
    const bool handled = next(receiver, event);
    afterDelivery(done);
    return handled;
}

bool velmora_QCoreApplication_event(QCoreApplication *receiver, QEvent *event)
    VELMORA_SYMBOL("_ZN16QCoreApplication5eventEP6QEvent");
bool velmora_QCoreApplication_event(QCoreApplication *receiver, QEvent *event)
{
    using Fn = bool (*)(QCoreApplication *, QEvent *);
    static const Fn next = real<Fn>("_ZN16QCoreApplication5eventEP6QEvent");
    const Delivered done = beforeDelivery(receiver, event);
    const bool handled = next(receiver, event);
    afterDelivery(done);
    return handled;
}

bool velmora_QCoreApplication_notify(QCoreApplication *app, QObject *receiver, QEvent *event)
    VELMORA_SYMBOL("_ZN16QCoreApplication6notifyEP7QObjectP6QEvent");
bool velmora_QCoreApplication_notify(QCoreApplication *app, QObject *receiver, QEvent *event)
{
    using Fn = bool (*)(QCoreApplication *, QObject *, QEvent *);
    static const Fn next = real<Fn>("_ZN16QCoreApplication6notifyEP7QObjectP6QEvent");
    const Delivered done = beforeDelivery(receiver, event);
    const bool handled = next(app, receiver, event);
    afterDelivery(done);
    return handled;
}

bool velmora_sendThroughObjectEventFilters(QObject *receiver, QEvent *event)
    VELMORA_SYMBOL("_ZN23QCoreApplicationPrivate29sendThroughObjectEventFiltersEP7QObjectP6QEvent");
bool velmora_sendThroughObjectEventFilters(QObject *receiver, QEvent *event)
{
    using Fn = bool (*)(QObject *, QEvent *);
    static const Fn next =
        real<Fn>("_ZN23QCoreApplicationPrivate29sendThroughObjectEventFiltersEP7QObjectP6QEvent");
    beforeDelivery(receiver, event);
    return next(receiver, event);
}

// QObject::disconnectImpl and the disconnect by name: the functions of the connections taken
// away are freed by the sender's next emission, in its thread (activate acquires what the
// disconnecting thread did), after their last calls.
bool velmora_disconnectImpl(const QObject *sender, void **signal, const QObject *receiver,
    void **slot, const QMetaObject *senderMeta)
    VELMORA_SYMBOL("_ZN7QObject14disconnectImplEPKS_PPvS1_S3_PK11QMetaObject");
bool velmora_disconnectImpl(const QObject *sender, void **signal, const QObject *receiver,
    void **slot, const QMetaObject *senderMeta)
{
    using Fn = bool (*)(const QObject *, void **, const QObject *, void **, const QMetaObject *);
    static const Fn next = real<Fn>("_ZN7QObject14disconnectImplEPKS_PPvS1_S3_PK11QMetaObject");
    if (sender) {
        acquire(deliveredKey(sender));
        release(disconnectedKey(sender));
    }
    return next(sender, signal, receiver, slot, senderMeta);
}

bool velmora_disconnectByName(const QObject *sender, const char *signal, const QObject *receiver,
    const char *method) VELMORA_SYMBOL("_ZN7QObject10disconnectEPKS_PKcS1_S3_");
bool velmora_disconnectByName(
    const QObject *sender, const char *signal, const QObject *receiver, const char *method)
{
    using Fn = bool (*)(const QObject *, const char *, const QObject *, const char *);
    static const Fn next = real<Fn>("_ZN7QObject10disconnectEPKS_PKcS1_S3_");
    if (sender) {
        acquire(deliveredKey(sender));
        release(disconnectedKey(sender));
    }
    return next(sender, signal, receiver, method);
}

// operator new: see allocate(). Qt allocates a queued call's event and its argument copies here.
void *velmora_new(std::size_t size) VELMORA_SYMBOL("_Znwm");
void *velmora_new(std::size_t size)
{
    using Fn = void *(*)(std::size_t);
    static const Fn next = real<Fn>("_Znwm");
    return allocate(next, __builtin_return_address(0), size);
}

void *velmora_newAligned(std::size_t size, std::align_val_t alignment)
    VELMORA_SYMBOL("_ZnwmSt11align_val_t");
void *velmora_newAligned(std::size_t size, std::align_val_t alignment)
{
    using Fn = void *(*)(std::size_t, std::align_val_t);
    static const Fn next = real<Fn>("_ZnwmSt11align_val_t");
    return allocate(next, __builtin_return_address(0), size, alignment);
}

// QObject::~QObject(): the end of a sender deletes its connections' functions, which the
// receivers' threads have run.
void velmora_QObject_destructor(QObject *object) VELMORA_SYMBOL("_ZN7QObjectD2Ev");
void velmora_QObject_destructor(QObject *object)
{
    using Fn = void (*)(QObject *);
    static const Fn next = real<Fn>("_ZN7QObjectD2Ev");
    acquire(deliveredKey(object));
    next(object);
}

} // extern "C"
