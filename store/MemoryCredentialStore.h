#pragma once

#include "store/CredentialStore.h"

#include <QHash>
#include <QList>
#include <QMutex>

// A credential store kept in memory, for tests: it outlives the Database objects a test opens on
// one file, so a password survives a reopen. setAvailable(false) makes it behave like a desktop
// without a credential store, setLocked(true) like a locked key ring (reads answer Locked,
// writes fail), and setHolding(true) like a key ring that waits for an unlock prompt: the
// start… calls are answered only by release().
//
// Thread: every member may be called from any thread; held answers are given by the thread
// that calls release().
class MemoryCredentialStore : public CredentialStore
{
public:
    Result read(const QString &key, QString *value) override;
    Result write(const QString &key, const QString &value) override;
    Result remove(const QString &key) override;

    void startRead(const QString &key, Done done) override;
    void startWrite(const QString &key, const QString &value, Done done) override;
    void startRemove(const QString &key, Done done) override;

    void setAvailable(bool available);
    void setLocked(bool locked);
    void setHolding(bool holding);
    // The calls waiting for release(), and those among them that are reads.
    int held() const;
    int heldReads() const;
    // Answers the held calls in the order they came, as the store stands now.
    void release();
    bool contains(const QString &key) const;
    QString value(const QString &key) const;
    // How many calls reached the store (reads, writes and removals), answered or not.
    int calls() const;

private:
    enum class Kind { Read, Write, Remove };
    struct HeldCall {
        Kind kind;
        QString key;
        QString value;
        Done done;
    };
    // Counts the call; true when it is to wait for release().
    bool hold(Kind kind, const QString &key, const QString &value, const Done &done);
    Result answer(Kind kind, const QString &key, const QString &value, QString *read);

    mutable QMutex m_mutex;
    QHash<QString, QString> m_entries;
    QList<HeldCall> m_held;
    bool m_available = true;
    bool m_locked = false;
    bool m_holding = false;
    int m_calls = 0;
};
