#pragma once

#include "store/CredentialStore.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;
class QThread;
namespace QKeychain
{
class Job;
}

// The desktop's credential store (Secret Service) through QtKeychain, with its insecure fallback
// off: without a credential store nothing is stored anywhere. QtKeychain's jobs are asynchronous.
// The start… calls leave them so: the caller's event loop goes on (a hung key ring or an unlock
// prompt nobody sees holds nothing up) and the answer, or Failed after the time-out, comes
// later. The plain calls run the job to its end in a local event loop that takes no input.
// A read that finds no entry asks the Secret Service whether its key ring is locked, so that a
// locked key ring answers Locked instead of "no password".
//
// Thread: lives in the thread that made it (the GUI thread); a call from another thread fails.
class KeychainCredentialStore : public CredentialStore
{
public:
    // Long enough for the desktop to ask the user to unlock the key ring.
    static constexpr int DefaultTimeoutMs = 20000;

    explicit KeychainCredentialStore(const QString &service, int timeoutMs = DefaultTimeoutMs);
    ~KeychainCredentialStore() override;

    Result read(const QString &key, QString *value) override;
    Result write(const QString &key, const QString &value) override;
    Result remove(const QString &key) override;

    void startRead(const QString &key, Done done) override;
    void startWrite(const QString &key, const QString &value, Done done) override;
    void startRemove(const QString &key, Done done) override;

private:
    // Starts the job; `done` gets its answer, or Failed once the time-out passed. A job answered
    // after its time-out only goes away.
    void start(QKeychain::Job *job, const char *what, Done done);
    // Runs a started call to its end in a local event loop that takes no input.
    Result wait(const std::function<void(Done)> &call, QString *value);
    // After a read found nothing: Locked when the Secret Service's default key ring is locked.
    void askWhetherLocked(const QString &key, Done done);

    QString m_service;
    int m_timeoutMs;
    QThread *m_thread;
    // The context of every answer: when the store goes, late answers reach nobody.
    std::unique_ptr<QObject> m_context;
};
