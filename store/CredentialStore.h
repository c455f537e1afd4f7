#pragma once

#include <QString>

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
        Failed // no store answered, or it refused; nothing was read or changed
    };

    virtual ~CredentialStore() = default;

    virtual Result read(const QString &key, QString *value) = 0;
    virtual Result write(const QString &key, const QString &value) = 0;
    // Deleting a missing entry answers NotFound, which callers count as done.
    virtual Result remove(const QString &key) = 0;
};
