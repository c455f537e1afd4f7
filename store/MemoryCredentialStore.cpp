/*
 * Answers credential calls from a map in memory, with switches that make the store unavailable,
 * locked or late to answer. Blocking and started calls alike end in answer(), which goes by the
 * switches as they stand at that moment. While holding is on, started calls wait in m_held until
 * release() replays them; blocking calls are answered at once. m_mutex guards this state, and
 * callbacks run only after it has been let go.
 */
#include "store/MemoryCredentialStore.h"

#include <QMutexLocker>

// Unavailable is tested before locked, so with both set the result is Failed. A locked store
// answers Locked to a read but Failed to a write or removal. The method takes m_mutex itself, so
// callers must not hold it.
CredentialStore::Result MemoryCredentialStore::answer(
    Kind kind, const QString &key, const QString &value, QString *read)
{
    QMutexLocker lock(&m_mutex);
    if (!m_available)
        return Result::Failed;
    switch (kind) {
    case Kind::Read: {
        if (m_locked)
            return Result::Locked;
        const auto it = m_entries.constFind(key);
        if (it == m_entries.constEnd())
            return Result::NotFound;
        if (read)
            *read = it.value();
        return Result::Ok;
    }
    case Kind::Write:
        if (m_locked)
            return Result::Failed;
        m_entries.insert(key, value);
        return Result::Ok;
    case Kind::Remove:
        if (m_locked)
            return Result::Failed;
        // Removing the same key twice gives Ok, then NotFound.
        return m_entries.remove(key) ? Result::Ok : Result::NotFound;
    }
    return Result::Failed;
}

CredentialStore::Result MemoryCredentialStore::read(const QString &key, QString *value)
{
    {
        // The lock covers only the counter and ends with this block, because answer() locks
        // m_mutex again.
        QMutexLocker lock(&m_mutex);
        ++m_calls;
    }
    return answer(Kind::Read, key, QString(), value);
}

CredentialStore::Result MemoryCredentialStore::write(const QString &key, const QString &value)
{
    {
        QMutexLocker lock(&m_mutex);
        ++m_calls;
    }
    return answer(Kind::Write, key, value, nullptr);
}

CredentialStore::Result MemoryCredentialStore::remove(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        ++m_calls;
    }
    return answer(Kind::Remove, key, QString(), nullptr);
}

bool MemoryCredentialStore::hold(
    Kind kind, const QString &key, const QString &value, const Done &done)
{
    QMutexLocker lock(&m_mutex);
    // Counted whether or not the call is held; release() does not come through here, so a held
    // call still counts once.
    ++m_calls;
    if (!m_holding)
        return false;
    m_held.append(HeldCall {kind, key, value, done});
    return true;
}

void MemoryCredentialStore::startRead(const QString &key, Done done)
{
    if (hold(Kind::Read, key, QString(), done))
        return;
    QString value;
    const Result result = answer(Kind::Read, key, QString(), &value);
    done(result, value);
}

void MemoryCredentialStore::startWrite(const QString &key, const QString &value, Done done)
{
    if (hold(Kind::Write, key, value, done))
        return;
    done(answer(Kind::Write, key, value, nullptr), QString());
}

void MemoryCredentialStore::startRemove(const QString &key, Done done)
{
    if (hold(Kind::Remove, key, QString(), done))
        return;
    done(answer(Kind::Remove, key, QString(), nullptr), QString());
}

void MemoryCredentialStore::release()
{
    QList<HeldCall> calls;
    {
        QMutexLocker lock(&m_mutex);
        // Taking the whole list under the lock and replaying it without lets a callback use the
        // store again. Calls held in the meantime land in the emptied m_held and wait for the next
        // release(), as holding stays on.
        calls.swap(m_held);
    }
    for (const HeldCall &call : calls) {
        QString value;
        // The switches count as they are now, not as they were when the call was made: a read held
        // while unlocked and released after setLocked(true) answers Locked. The calls run in the
        // order they came, so a held write is seen by a read held after it.
        const Result result = answer(call.kind, call.key, call.value, &value);
        call.done(result, value);
    }
}

void MemoryCredentialStore::setAvailable(bool available)
{
    // The entries stay as they are, so they can be read again once the store is back.
    QMutexLocker lock(&m_mutex);
    m_available = available;
}

void MemoryCredentialStore::setLocked(bool locked)
{
    QMutexLocker lock(&m_mutex);
    m_locked = locked;
}

void MemoryCredentialStore::setHolding(bool holding)
{
    QMutexLocker lock(&m_mutex);
    m_holding = holding;
}

int MemoryCredentialStore::held() const
{
    QMutexLocker lock(&m_mutex);
    return m_held.size();
}

int MemoryCredentialStore::heldReads() const
{
    QMutexLocker lock(&m_mutex);
    int reads = 0;
    for (const HeldCall &call : m_held)
        reads += call.kind == Kind::Read ? 1 : 0;
    return reads;
}

bool MemoryCredentialStore::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.contains(key);
}

QString MemoryCredentialStore::value(const QString &key) const
{
    // Looks straight into the entries, past the switches and the call counter, so it works on a
    // locked store too. A missing key gives an empty text; contains() tells that apart from a
    // stored empty one.
    QMutexLocker lock(&m_mutex);
    return m_entries.value(key);
}

int MemoryCredentialStore::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}
