#include "store/MemoryCredentialStore.h"

#include <QMutexLocker>

CredentialStore::Result MemoryCredentialStore::read(const QString &key, QString *value)
{
    QMutexLocker lock(&m_mutex);
    ++m_calls;
    if (!m_available)
        return Result::Failed;
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return Result::NotFound;
    if (value)
        *value = it.value();
    return Result::Ok;
}

CredentialStore::Result MemoryCredentialStore::write(const QString &key, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    ++m_calls;
    if (!m_available)
        return Result::Failed;
    m_entries.insert(key, value);
    return Result::Ok;
}

CredentialStore::Result MemoryCredentialStore::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    ++m_calls;
    if (!m_available)
        return Result::Failed;
    return m_entries.remove(key) ? Result::Ok : Result::NotFound;
}

void MemoryCredentialStore::setAvailable(bool available)
{
    QMutexLocker lock(&m_mutex);
    m_available = available;
}

bool MemoryCredentialStore::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.contains(key);
}

QString MemoryCredentialStore::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.value(key);
}

int MemoryCredentialStore::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}
