#pragma once

#include "store/CredentialStore.h"

#include <QString>

#include <functional>

class QThread;
namespace QKeychain
{
class Job;
}

// The desktop's credential store (Secret Service) through QtKeychain, with its insecure fallback
// off: without a credential store nothing is stored anywhere. QtKeychain's jobs are asynchronous;
// each call here runs its job to the end in a local event loop, bounded by a time-out, so that the
// settings store can answer synchronously.
//
// Thread: lives in the thread that made it (the GUI thread); a call from another thread fails.
class KeychainCredentialStore : public CredentialStore
{
public:
    // Long enough for the desktop to ask the user to unlock the key ring.
    static constexpr int DefaultTimeoutMs = 20000;

    explicit KeychainCredentialStore(const QString &service, int timeoutMs = DefaultTimeoutMs);

    Result read(const QString &key, QString *value) override;
    Result write(const QString &key, const QString &value) override;
    Result remove(const QString &key) override;

private:
    // Runs the job to its end and disposes of it; `onOk` reads its answer first.
    Result run(QKeychain::Job *job, const char *what,
        const std::function<void(QKeychain::Job *)> &onOk = {});

    QString m_service;
    int m_timeoutMs;
    QThread *m_thread;
};
