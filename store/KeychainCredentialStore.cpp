#include "store/KeychainCredentialStore.h"

#include "store/Log.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

KeychainCredentialStore::KeychainCredentialStore(const QString &service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
    , m_thread(QThread::currentThread())
{
}

CredentialStore::Result KeychainCredentialStore::run(
    QKeychain::Job *job, const char *what, const std::function<void(QKeychain::Job *)> &onOk)
{
    if (QThread::currentThread() != m_thread) {
        Log::instance()->writeToFile(QStringLiteral("credential store: called outside its thread"));
        delete job;
        return Result::Failed;
    }
    job->setAutoDelete(false);
    job->setInsecureFallback(false);

    bool finished = false;
    QEventLoop loop;
    const QMetaObject::Connection done =
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop]() {
            finished = true;
            loop.quit();
        });
    QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(done);

    if (!finished) {
        // The job may still be answered later; it removes itself then.
        job->setAutoDelete(true);
        Log::instance()->writeToFile(QStringLiteral("credential store: no answer to ") +
            QLatin1String(what) + QStringLiteral(" of ") + job->key());
        return Result::Failed;
    }

    Result result = Result::Ok;
    switch (job->error()) {
    case QKeychain::NoError:
        break;
    case QKeychain::EntryNotFound:
        result = Result::NotFound;
        break;
    default:
        // The error text names the back end's trouble, never the secret.
        Log::instance()->writeToFile(QStringLiteral("credential store: ") + QLatin1String(what) +
            QStringLiteral(" of ") + job->key() + QStringLiteral(" failed: ") + job->errorString());
        result = Result::Failed;
        break;
    }
    if (result == Result::Ok && onOk)
        onOk(job);
    delete job;
    return result;
}

CredentialStore::Result KeychainCredentialStore::read(const QString &key, QString *value)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    return run(job, "read", [value](QKeychain::Job *finished) {
        if (value)
            *value = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
    });
}

CredentialStore::Result KeychainCredentialStore::write(const QString &key, const QString &value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    return run(job, "write");
}

CredentialStore::Result KeychainCredentialStore::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    return run(job, "removal");
}
