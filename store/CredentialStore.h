#pragma once

#include <QString>

#include <functional>

// Where the two password settings live instead of the database: the desktop's credential store
// (KeychainCredentialStore) in the program, an in-memory one (MemoryCredentialStore) in tests.
//
// Thread: an implementation is called on the thread that owns its Database (the GUI thread).
class CredentialStore
{
public:
    enum class Result {
        Ok,
        NotFound, // the store answered and holds no entry for the key
        Failed, // no store answered, or it refused; nothing was read or changed
        Locked // the store answered, but its key ring is locked; nothing was read or changed
    };

    // The answer of a started call: the result and, for a read that found its entry, the value.
    using Done = std::function<void(Result result, const QString &value)>;

    virtual ~CredentialStore() = default;

    virtual Result read(const QString &key, QString *value) = 0;
    virtual Result write(const QString &key, const QString &value) = 0;
    // Deleting a missing entry answers NotFound, which callers count as done.
    virtual Result remove(const QString &key) = 0;

    // The same calls without waiting for the answer: `done` is called once, on the caller's
    // thread, possibly before the call returns. A store that answers at once keeps these.
    virtual void startRead(const QString &key, Done done)
    {
        QString value;
        const Result result = read(key, &value);
        done(result, result == Result::Ok ? value : QString());
    }
    virtual void startWrite(const QString &key, const QString &value, Done done)
    {
        done(write(key, value), QString());
    }
    virtual void startRemove(const QString &key, Done done) { done(remove(key), QString()); }
};
