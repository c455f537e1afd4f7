/*
 * Turns each read, write or removal into a QtKeychain job whose answer arrives through a callback.
 * The start calls build the job and pass it to start(), which sets a timer beside it and lets only
 * the first of answer and time-out through. A read that finds nothing goes on to a D-Bus query
 * about the lock. The blocking calls run the same start calls inside wait(), which keeps a local
 * event loop going until the callback has run. Jobs and D-Bus watchers are children of m_context,
 * which is also the context of their connections.
 */
#include "store/KeychainCredentialStore.h"

#include "store/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace
{

void logLine(const QString &text)
{
    Log::instance()->writeToFile(QStringLiteral("credential store: ") + text);
}

// A locked key ring is only asked about, never unlocked from here: that is the desktop's prompt.
constexpr int kLockQueryMs = 2000;

} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString &service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
    , m_thread(QThread::currentThread())
    , m_context(std::make_unique<QObject>())
{
}

// Destroying m_context would delete its child jobs while they are still at work, so each is
// detached first. Auto-delete has to be switched back on because start() turned it off and the
// handler that would have deleted the job is disconnected here. A callback still pending at this
// point is not called any more.
KeychainCredentialStore::~KeychainCredentialStore()
{
    // Jobs still waiting for the key ring remove themselves once it answers.
    for (QKeychain::Job *job :
        m_context->findChildren<QKeychain::Job *>(Qt::FindDirectChildrenOnly)) {
        job->setParent(nullptr);
        job->disconnect(m_context.get());
        job->setAutoDelete(true);
    }
}

void KeychainCredentialStore::start(QKeychain::Job *job, const char *what, Done done)
{
    // The job has neither a parent nor been started yet, so it is deleted directly. Here done runs
    // before start() returns, which callers must be ready for.
    if (QThread::currentThread() != m_thread) {
        logLine(QStringLiteral("called outside its thread"));
        delete job;
        done(Result::Failed, QString());
        return;
    }
    // The finished handler deletes the job with deleteLater(), so QtKeychain must not delete it as
    // well; until then the context owns it.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setParent(m_context.get());
    const QString key = job->key();
    const QString name = QLatin1String(what);
    // Shared by the two handlers below: whichever runs first sets it, and the other then leaves
    // done alone, so a call is answered once. A plain bool is enough because both handlers run in
    // the context's thread.
    auto answered = std::make_shared<bool>(false);

    // As a child of the job the timer goes away with it.
    auto *timeout = new QTimer(job);
    timeout->setSingleShot(true);
    QObject::connect(timeout, &QTimer::timeout, m_context.get(), [answered, done, key, name]() {
        if (*answered)
            return;
        *answered = true;
        logLine(QStringLiteral("no answer to ") + name + QStringLiteral(" of ") + key);
        done(Result::Failed, QString());
    });
    QObject::connect(job, &QKeychain::Job::finished, m_context.get(),
        [this, answered, done, key, name, timeout](QKeychain::Job *finished) {
            finished->deleteLater();
            if (*answered)
                return;
            *answered = true;
            timeout->stop();
            switch (finished->error()) {
            case QKeychain::NoError: {
                // Writes and removals also end here; for them the cast gives null and done gets an
                // empty text.
                auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished);
                done(Result::Ok, read ? read->textData() : QString());
                return;
            }
            // An entry can seem missing because the key ring is locked, so a read is not answered
            // until that has been asked. The timer is already stopped by then and the query has
            // its own limit: with the default time-out, a read answered just before 20000 ms may
            // take up to about 2000 ms more.
            case QKeychain::EntryNotFound:
                if (qobject_cast<QKeychain::ReadPasswordJob *>(finished))
                    askWhetherLocked(key, done);
                else
                    done(Result::NotFound, QString());
                return;
            default:
                // The error text names the back end's trouble, never the secret.
                logLine(name + QStringLiteral(" of ") + key + QStringLiteral(" failed: ") +
                    finished->errorString());
                done(Result::Failed, QString());
                return;
            }
        });
    timeout->start(m_timeoutMs);
    job->start();
}

void KeychainCredentialStore::askWhetherLocked(const QString &key, Done done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // The call is asynchronous so that a slow D-Bus answer does not block the thread; the watcher
    // deletes itself in its handler.
    auto *watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, kLockQueryMs), m_context.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_context.get(),
        [done, key](QDBusPendingCallWatcher *answer) {
            answer->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *answer;
            // Only a clear "locked" gives Locked. An error, including a query that timed out,
            // leaves the read at NotFound.
            if (!reply.isError() && reply.value().variant().toBool()) {
                logLine(QStringLiteral("the key ring is locked; ") + key +
                    QStringLiteral(" cannot be read until it is unlocked"));
                done(Result::Locked, QString());
                return;
            }
            done(Result::NotFound, QString());
        });
}

CredentialStore::Result KeychainCredentialStore::wait(
    const std::function<void(Done)> &call, QString *value)
{
    QPointer<QEventLoop> loop;
    bool finished = false;
    Result result = Result::Failed;
    QEventLoop local;
    loop = &local;
    call([&finished, &result, value, loop](Result answer, const QString &text) {
        finished = true;
        result = answer;
        // The caller's text is overwritten only on Ok; after any other result it keeps what it
        // held.
        if (value && answer == Result::Ok)
            *value = text;
        if (loop)
            loop->quit();
    });
    // The callback may already have run inside call(), as when start() refuses a foreign thread. A
    // quit() before exec() has no effect, so entering the loop then would wait for an answer that
    // has already come.
    if (!finished)
        local.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

CredentialStore::Result KeychainCredentialStore::read(const QString &key, QString *value)
{
    return wait([this, key](Done done) { startRead(key, std::move(done)); }, value);
}

CredentialStore::Result KeychainCredentialStore::write(const QString &key, const QString &value)
{
    return wait(
        [this, key, value](Done done) { startWrite(key, value, std::move(done)); }, nullptr);
}

CredentialStore::Result KeychainCredentialStore::remove(const QString &key)
{
    return wait([this, key](Done done) { startRemove(key, std::move(done)); }, nullptr);
}

void KeychainCredentialStore::startRead(const QString &key, Done done)
{
    // The job is made without a parent; start() takes it over and also deletes it when it refuses
    // the call.
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    start(job, "read", std::move(done));
}

void KeychainCredentialStore::startWrite(const QString &key, const QString &value, Done done)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    start(job, "write", std::move(done));
}

void KeychainCredentialStore::startRemove(const QString &key, Done done)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    start(job, "removal", std::move(done));
}
