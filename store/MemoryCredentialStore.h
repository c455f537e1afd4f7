#pragma once

#include "store/CredentialStore.h"

#include <QHash>
#include <QMutex>

// A credential store kept in memory, for tests: it outlives the Database objects a test opens on
// one file, so a password survives a reopen. setAvailable(false) makes it behave like a desktop
// without a credential store.
//
// Thread: every member may be called from any thread.
class MemoryCredentialStore : public CredentialStore
{
public:
    Result read(const QString &key, QString *value) override;
    Result write(const QString &key, const QString &value) override;
    Result remove(const QString &key) override;

    void setAvailable(bool available);
    bool contains(const QString &key) const;
    QString value(const QString &key) const;
    // How many calls reached the store (reads, writes and removals), answered or not.
    int calls() const;

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_entries;
    bool m_available = true;
    int m_calls = 0;
};
