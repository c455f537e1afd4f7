// The settings store of Database: one sys_val row per key, plain or enciphered, a cache of the
// values read, and the two passwords that live in the desktop's credential store.

#include "store/CredentialStore.h"
#include "store/Database.h"
#include "store/Log.h"
#include "store/SettingsCodec.h"
#include "store/WriteTransaction.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <memory>

namespace
{

// Every access to a settings cache and to the passwords held for the run; never held across a
// statement or a credential-store call.
QBasicMutex db_settings_mutex;

// An empty value is stored as the empty text, not as NULL.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

void logLine(const QString &text)
{
    Log::instance()->writeToFile(text);
}

// How long another thread waits for a password read still on its way: longer than the desktop
// credential store's own time-out, which answers the read in any case.
constexpr int kPendingReadWaitMs = 25000;

} // namespace

QString Database::GetDBSettings(const QString &key, bool encrypted)
{
    if (isPasswordKey(key))
        return passwordValue(key);

    quint64 writesBefore;
    {
        QMutexLocker lock(&db_settings_mutex);
        const auto it = settingsCache.constFind(key);
        if (it != settingsCache.constEnd())
            return it.value();
        writesBefore = m_settingsWrites;
    }

    QString value;
    if (readSetting(connection(), key, encrypted, &value) != ReadResult::Found)
        return QString();

    {
        QMutexLocker lock(&db_settings_mutex);
        // A write that ran meanwhile may have stored a newer value than the one selected.
        if (writesBefore == m_settingsWrites)
            settingsCache.insert(key, value);
    }
    return value;
}

bool Database::SetDBSettings(const QString &key, const QString &value, bool encrypted)
{
    if (isPasswordKey(key))
        return storePassword(key, value);

    QString stored;
    if (!SettingsCodec::encode(value, encrypted, &stored)) {
        logLine(QStringLiteral("store: the cipher is not configured; ") + key +
            QStringLiteral(" is not written"));
        return false;
    }
    forgetCachedSetting(key);
    QSqlDatabase db = connection();
    bool ok = false;
    {
        WriteTransaction transaction(db);
        if (transaction.isActive())
            ok = writeSettingRow(db, key, stored) && transaction.commit();
    }
    // Again after the commit: a reader that selected the old value in between must not keep it.
    forgetCachedSetting(key);
    return ok;
}

bool Database::GetDBSettingsBool(const QString &key)
{
    return GetDBSettings(key, false) == QLatin1String("1");
}

bool Database::SetDBSettingsBool(const QString &key, bool value)
{
    return SetDBSettings(key, value ? QStringLiteral("1") : QStringLiteral("0"), false);
}

Database::ReadResult Database::readSettingBytes(
    QSqlDatabase db, const QString &key, QByteArray *bytes)
{
    QSqlQuery q(db);
    // As a blob, so that old rows come back as the bytes they are, whatever their encoding.
    q.prepare(QStringLiteral("select cast(value as blob) from sys_val where key=:key"));
    q.bindValue(QStringLiteral(":key"), key);
    if (!q.exec())
        return ReadResult::Failed;
    if (!q.next())
        return q.lastError().isValid() ? ReadResult::Failed : ReadResult::Missing;
    *bytes = q.value(0).toByteArray();
    return ReadResult::Found;
}

Database::ReadResult Database::readSetting(
    QSqlDatabase db, const QString &key, bool encrypted, QString *value)
{
    QByteArray bytes;
    const ReadResult result = readSettingBytes(db, key, &bytes);
    if (result == ReadResult::Found)
        *value = SettingsCodec::decode(bytes, encrypted);
    return result;
}

bool Database::writeSettingRow(QSqlDatabase db, const QString &key, const QString &stored)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update sys_val set value=:value where key=:key"));
    q.bindValue(QStringLiteral(":value"), nonNull(stored));
    q.bindValue(QStringLiteral(":key"), key);
    if (!q.exec()) {
        logLine(QStringLiteral("store: cannot write setting ") + key + QStringLiteral(": ") +
            q.lastError().text());
        return false;
    }
    if (q.numRowsAffected() > 0)
        return true;
    q.prepare(QStringLiteral("insert into sys_val (key,value) values(:key,:value)"));
    q.bindValue(QStringLiteral(":key"), key);
    q.bindValue(QStringLiteral(":value"), nonNull(stored));
    if (!q.exec()) {
        logLine(QStringLiteral("store: cannot write setting ") + key + QStringLiteral(": ") +
            q.lastError().text());
        return false;
    }
    return true;
}

bool Database::cachedSetting(const QString &key, QString *value)
{
    QMutexLocker lock(&db_settings_mutex);
    const auto it = settingsCache.constFind(key);
    if (it == settingsCache.constEnd())
        return false;
    *value = it.value();
    return true;
}

void Database::forgetCachedSetting(const QString &key)
{
    QMutexLocker lock(&db_settings_mutex);
    settingsCache.remove(key);
    ++m_settingsWrites;
}

// --- passwords --------------------------------------------------------------------------------

bool Database::isPasswordKey(const QString &key) const
{
    return key == ProxyPasswordKey || key == CloudPasswordKey;
}

bool Database::passwordPending(const QString &key) const
{
    QMutexLocker lock(&m_pendingMutex);
    return m_pendingReads.contains(key);
}

bool Database::passwordUnread(const QString &key) const
{
    QMutexLocker lock(&db_settings_mutex);
    return m_unreadPasswords.contains(key);
}

QString Database::passwordValue(const QString &key)
{
    if (QThread::currentThread() != thread()) {
        // A request on another thread needs the real password; the GUI thread answers the read
        // within the credential store's own time-out, so this wait has its bound too.
        QMutexLocker lock(&m_pendingMutex);
        QDeadlineTimer deadline(kPendingReadWaitMs);
        while (m_pendingReads.contains(key)) {
            if (!m_pendingAnswered.wait(&m_pendingMutex, deadline))
                break;
        }
    }
    QMutexLocker lock(&db_settings_mutex);
    return m_passwords.value(key);
}

void Database::deleteLegacyPasswordRow(const QString &key)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("delete from sys_val where key=:key"));
    q.bindValue(QStringLiteral(":key"), key);
    if (!q.exec())
        logLine(QStringLiteral("store: cannot remove the old row of ") + key);
}

bool Database::storePassword(const QString &key, const QString &value)
{
    {
        // Whatever the credential store answers, the new value holds for this run, also over a
        // read still on its way.
        QMutexLocker lock(&db_settings_mutex);
        m_passwords.insert(key, value);
        m_unreadPasswords.remove(key);
        QMutexLocker pending(&m_pendingMutex);
        if (m_pendingReads.remove(key))
            m_pendingAnswered.wakeAll();
    }

    if (!m_credentials || QThread::currentThread() != thread()) {
        if (!m_credentials)
            logLine(QStringLiteral("store: no credential store; ") + key +
                QStringLiteral(" is kept for this run only"));
        else
            logLine(QStringLiteral("store: ") + key +
                QStringLiteral(" set outside the GUI thread is kept for this run only"));
        // A cleared password takes an older version's row with it in any case, so it cannot
        // come back at the next start.
        if (value.isEmpty())
            deleteLegacyPasswordRow(key);
        if (QThread::currentThread() == thread())
            Q_EMIT passwordStored(key, false);
        return false;
    }

    // The answer may come at once (then it is returned) or later (then true, and the signal).
    auto answered = std::make_shared<bool>(false);
    auto accepted = std::make_shared<bool>(true);
    QPointer<Database> self(this);
    const CredentialStore::Done done = [self, key, value, answered, accepted](
                                           CredentialStore::Result result, const QString &) {
        *answered = true;
        if (!self)
            return;
        const bool ok =
            result == CredentialStore::Result::Ok || result == CredentialStore::Result::NotFound;
        *accepted = ok;
        if (!ok)
            logLine(QStringLiteral("store: the credential store did not take ") + key +
                (result == CredentialStore::Result::Locked ? QStringLiteral(" (key ring locked)")
                                                           : QString()) +
                QStringLiteral("; it is kept for this run only"));
        // A row of an older version goes once the credential store holds the new value; a
        // cleared password takes the old row with it in any case.
        if (ok || value.isEmpty())
            self->deleteLegacyPasswordRow(key);
        Q_EMIT self->passwordStored(key, ok);
    };
    if (value.isEmpty())
        m_credentials->startRemove(key, done);
    else
        m_credentials->startWrite(key, value, done);
    return *answered ? *accepted : true;
}

void Database::loadPasswords()
{
    QSqlDatabase db = connection();
    const QStringList keys {ProxyPasswordKey, CloudPasswordKey};
    struct Legacy {
        bool found = false;
        QByteArray bytes;
    };
    QHash<QString, Legacy> legacy;
    for (const QString &key : keys) {
        Legacy row;
        row.found = readSettingBytes(db, key, &row.bytes) == ReadResult::Found;
        legacy.insert(key, row);
        QMutexLocker lock(&db_settings_mutex);
        // Until the credential store answers, an older version's row stands in.
        m_passwords.insert(key, row.found ? SettingsCodec::decode(row.bytes, true) : QString());
        QMutexLocker pending(&m_pendingMutex);
        m_pendingReads.insert(key);
    }
    // Both reads start before either is answered: a key ring that hangs costs one time-out.
    QPointer<Database> self(this);
    for (const QString &key : keys) {
        const Legacy row = legacy.value(key);
        if (!m_credentials) {
            takePasswordRead(key, CredentialStore::Result::Failed, QString(), row.found, row.bytes);
            continue;
        }
        m_credentials->startRead(
            key, [self, key, row](CredentialStore::Result result, const QString &value) {
                if (self)
                    self->takePasswordRead(key, result, value, row.found, row.bytes);
            });
    }
}

void Database::takePasswordRead(const QString &key, CredentialStore::Result result, QString value,
    bool hasLegacy, const QByteArray &legacyBytes)
{
    switch (result) {
    case CredentialStore::Result::Ok:
        // The credential store holds the newer value; an older row is left over.
        if (hasLegacy)
            deleteLegacyPasswordRow(key);
        break;
    case CredentialStore::Result::NotFound:
        if (hasLegacy) {
            value = SettingsCodec::decode(legacyBytes, true);
            if (value.isEmpty()) {
                deleteLegacyPasswordRow(key);
            } else {
                QPointer<Database> self(this);
                m_credentials->startWrite(
                    key, value, [self, key](CredentialStore::Result written, const QString &) {
                        if (!self)
                            return;
                        if (written == CredentialStore::Result::Ok)
                            self->deleteLegacyPasswordRow(key);
                        else
                            logLine(QStringLiteral("store: ") + key +
                                QStringLiteral(" stays in the database until the credential "
                                               "store takes it"));
                    });
            }
        }
        break;
    case CredentialStore::Result::Failed:
    case CredentialStore::Result::Locked:
        // Without a credential store there is nothing to read: the passwords hold for the run.
        if (m_credentials && result == CredentialStore::Result::Locked)
            logLine(QStringLiteral("store: the key ring is locked; ") + key +
                QStringLiteral(" cannot be read from it"));
        else if (m_credentials)
            logLine(QStringLiteral("store: the credential store does not answer; ") + key +
                QStringLiteral(" cannot be read from it"));
        if (hasLegacy)
            value = SettingsCodec::decode(legacyBytes, true);
        break;
    }

    const bool unread = m_credentials &&
        (result == CredentialStore::Result::Failed || result == CredentialStore::Result::Locked);
    {
        QMutexLocker lock(&db_settings_mutex);
        QMutexLocker pending(&m_pendingMutex);
        // A password set meanwhile is newer than what the read found.
        if (!m_pendingReads.remove(key))
            return;
        m_passwords.insert(key, value);
        if (unread)
            m_unreadPasswords.insert(key);
        m_pendingAnswered.wakeAll();
    }
    if (unread)
        Q_EMIT passwordUnreadable(key, result == CredentialStore::Result::Locked);
    Q_EMIT passwordRead(key);
}
