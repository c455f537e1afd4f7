// The settings store of Database: one sys_val row per key, plain or enciphered, a cache of the
// values read, and the two passwords that live in the desktop's credential store.

#include "store/CredentialStore.h"
#include "store/Database.h"
#include "store/Log.h"
#include "store/SettingsCodec.h"
#include "store/WriteTransaction.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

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

QString Database::passwordValue(const QString &key)
{
    QMutexLocker lock(&db_settings_mutex);
    return m_passwords.value(key);
}

bool Database::storePassword(const QString &key, const QString &value)
{
    {
        // Whatever the credential store answers, the new value holds for this run.
        QMutexLocker lock(&db_settings_mutex);
        m_passwords.insert(key, value);
    }

    QSqlDatabase db = connection();
    auto deleteLegacyRow = [&db, &key]() {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("delete from sys_val where key=:key"));
        q.bindValue(QStringLiteral(":key"), key);
        q.exec();
    };

    CredentialStore::Result result = CredentialStore::Result::Failed;
    if (!m_credentials) {
        logLine(QStringLiteral("store: no credential store; ") + key +
            QStringLiteral(" is kept for this run only"));
    } else if (QThread::currentThread() != thread()) {
        logLine(QStringLiteral("store: ") + key +
            QStringLiteral(" set outside the GUI thread is kept for this run only"));
    } else {
        result = value.isEmpty() ? m_credentials->remove(key) : m_credentials->write(key, value);
        if (result == CredentialStore::Result::Failed)
            logLine(QStringLiteral("store: the credential store did not take ") + key +
                QStringLiteral("; it is kept for this run only"));
    }

    // A row of an older version goes once the credential store holds the new value; a cleared
    // password takes the old row with it in any case, so it cannot come back at the next start.
    if (result != CredentialStore::Result::Failed || value.isEmpty())
        deleteLegacyRow();
    return result != CredentialStore::Result::Failed;
}

void Database::loadPasswords()
{
    QSqlDatabase db = connection();
    for (const QString &key : {ProxyPasswordKey, CloudPasswordKey}) {
        QString value;
        CredentialStore::Result result = CredentialStore::Result::Failed;
        if (m_credentials)
            result = m_credentials->read(key, &value);

        QByteArray legacyBytes;
        const bool hasLegacy = readSettingBytes(db, key, &legacyBytes) == ReadResult::Found;
        auto deleteLegacyRow = [&db, &key]() {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("delete from sys_val where key=:key"));
            q.bindValue(QStringLiteral(":key"), key);
            if (!q.exec())
                logLine(QStringLiteral("store: cannot remove the old row of ") + key);
        };

        switch (result) {
        case CredentialStore::Result::Ok:
            // The credential store holds the newer value; an older row is left over.
            if (hasLegacy)
                deleteLegacyRow();
            break;
        case CredentialStore::Result::NotFound:
            if (hasLegacy) {
                value = SettingsCodec::decode(legacyBytes, true);
                if (value.isEmpty() ||
                    m_credentials->write(key, value) == CredentialStore::Result::Ok)
                    deleteLegacyRow();
                else
                    logLine(QStringLiteral("store: ") + key +
                        QStringLiteral(" stays in the database until the credential store "
                                       "takes it"));
            }
            break;
        case CredentialStore::Result::Failed:
            if (m_credentials)
                logLine(QStringLiteral("store: the credential store does not answer; ") + key +
                    QStringLiteral(" cannot be read from it"));
            if (hasLegacy)
                value = SettingsCodec::decode(legacyBytes, true);
            break;
        }

        QMutexLocker lock(&db_settings_mutex);
        m_passwords.insert(key, value);
    }
}
