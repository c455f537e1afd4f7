#include "store/Database.h"

#include "core/AppConfig.h"
#include "core/LogCategories.h"
#include "core/PlayerHelpers.h"
#include "store/KeychainCredentialStore.h"
#include "store/Log.h"
#include "store/SqlConnection.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QThread>
#include <QtDebug>

namespace
{

std::atomic<Database *> g_instance {nullptr};
std::atomic<CredentialStore *> g_instanceCredentials {nullptr};
QAtomicInteger<quint64> g_objectSerial;

// A burst of programme-guide writes ends in one refresh this long after the last of them.
constexpr int UpdateModelsDelayMs = 5000;
// Refreshes after a list of the service or a deletion wait this long for the writes that follow.
constexpr int ShortListRefreshDelayMs = 10;

const char *const CloudUserKey = "CFG_Internet_cloud_user";

} // namespace

const QString Database::ProxyPasswordKey = QStringLiteral("CFG_Internet_auth_pw");
const QString Database::CloudPasswordKey = QStringLiteral("CFG_Internet_cloud_pw");

Database *Database::existingInstance()
{
    return g_instance.load(std::memory_order_acquire);
}

Database *Database::instance()
{
    Database *db = g_instance.load(std::memory_order_acquire);
    if (db)
        return db;
    // No lock is held while the store is made: opening it may wait for the credential store in
    // a local event loop. The constructor publishes the object before the migration runs, so that
    // code the migration reaches, and any other caller, finds it.
    static std::atomic<bool> creating {false};
    bool expected = false;
    if (creating.compare_exchange_strong(expected, true)) {
        if (QCoreApplication::instance() &&
            QThread::currentThread() != QCoreApplication::instance()->thread())
            qCWarning(lcStore) << "store: the store is first asked for outside the GUI thread";
        new Database(QString(), nullptr, nullptr);
        return g_instance.load(std::memory_order_acquire);
    }
    while (!(db = g_instance.load(std::memory_order_acquire)))
        QThread::yieldCurrentThread();
    return db;
}

void Database::setInstanceCredentialStore(CredentialStore *store)
{
    g_instanceCredentials.store(store);
}

Database::Database(const QString &fileName, CredentialStore *credentials, QObject *parent)
    : QObject(parent)
    , m_fileName(fileName)
    , m_credentials(credentials)
{
    if (m_fileName.isEmpty()) {
        // The process-wide store: Qt's default connection, so that code running statements
        // without naming a connection on the GUI thread reaches this file.
        m_isInstance = true;
        m_fileName = userDataFolder() + QStringLiteral("vl_db.db");
        m_connectionName = QLatin1String(QSqlDatabase::defaultConnection);
        m_credentials = g_instanceCredentials.load();
        if (!m_credentials) {
            m_ownedCredentials = std::make_unique<KeychainCredentialStore>(credentialService());
            m_credentials = m_ownedCredentials.get();
        }
        g_instance.store(this, std::memory_order_release);
    } else {
        m_connectionName = QStringLiteral("velmora_store_%1").arg(++g_objectSerial);
    }

    updateModelsTimer.setSingleShot(true);
    updateModelsTimer.setTimerType(Qt::PreciseTimer);
    connect(&updateModelsTimer, &QTimer::timeout, this, &Database::slotUpdateModels);

    openStore();

    cloudQuota = QStringLiteral("-1");
    cloudUsed = QStringLiteral("-1");
    cloudPlanned = QStringLiteral("-1");
    cloudUser = GetDBSettings(QLatin1String(CloudUserKey), true);

    if (m_isInstance)
        registerFolderSettings();
}

Database::~Database()
{
    if (m_isInstance) {
        Database *self = this;
        g_instance.compare_exchange_strong(self, nullptr);
        PlayerHelpers::clearSettingsAccess();
    }
    SqlConnection::releaseForThread(m_connectionName);
    foldLogBack();
    SqlConnection::remove(m_connectionName);
}

void Database::foldLogBack()
{
    if (!m_open || QThread::currentThread() != thread())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    SqlConnection::foldLogBack(db);
}

void Database::openStore()
{
    QSqlDatabase db = SqlConnection::open(m_connectionName, m_fileName);
    m_open = db.isOpen();
    if (!m_open) {
        Log::instance()->writeToFile(QStringLiteral("store: cannot open ") + m_fileName);
        return;
    }
    CreateTables();
    loadPasswords();
}

QSqlDatabase Database::connection()
{
    if (QThread::currentThread() == thread())
        return QSqlDatabase::database(m_connectionName, false);
    return SqlConnection::forThread(m_connectionName, m_fileName);
}

bool Database::SetChannelBewertet(int id)
{
    QMutexLocker lock(&m_stateMutex);
    if (ratedChannels.contains(id))
        return false;
    ratedChannels.append(id);
    return true;
}

bool Database::SetPodcastBewertet(int id)
{
    QMutexLocker lock(&m_stateMutex);
    if (ratedPodcasts.contains(id))
        return false;
    ratedPodcasts.append(id);
    return true;
}

void Database::RecordingChanged(int id)
{
    Q_UNUSED(id);
    Q_EMIT updateRecording();
}

void Database::EQSettingsChanged()
{
    Q_EMIT EQ_SettingsChanged();
}

void Database::GetCloudStatus(QString &quota, QString &used, QString &planned)
{
    QMutexLocker lock(&m_stateMutex);
    quota = cloudQuota;
    used = cloudUsed;
    planned = cloudPlanned;
}

void Database::SetCloudStatus(const QString &quota, const QString &used, const QString &planned)
{
    // The setting is read before the lock: no lock is held across a statement.
    const QString user =
        quota.isEmpty() ? QString() : GetDBSettings(QLatin1String(CloudUserKey), true);
    bool userChanged = false;
    {
        QMutexLocker lock(&m_stateMutex);
        if (!quota.isEmpty() && user != cloudUser) {
            cloudUser = user;
            userChanged = true;
        }
        cloudQuota = quota;
        cloudUsed = used;
        cloudPlanned = planned;
    }
    if (userChanged) {
        lastCloudScheduledUpdate = QDateTime();
        lastCloudReadyUpdate = QDateTime();
    }
    Q_EMIT cloudStatusChanged();
}

void Database::AddPodcastUsage(int podcastId)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("insert into podcast_usage (podcast_id) values(?)"));
    q.addBindValue(podcastId);
    q.exec();
}

void Database::prepareUpdateModels()
{
    // The timer belongs to the GUI thread; a writer that calls directly is handed over.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &Database::prepareUpdateModels, Qt::QueuedConnection);
        return;
    }
    updateModelsTimer.start(UpdateModelsDelayMs);
}

void Database::slotUpdateModels()
{
    Q_EMIT listsChanged(Lists::WishLists);
}

void Database::announceListsChanged(Lists lists)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, lists] { Q_EMIT listsChanged(lists); }, Qt::QueuedConnection);
        return;
    }
    Q_EMIT listsChanged(lists);
}

void Database::announceListsChangedShortly(Lists lists)
{
    // The single shot is armed on the GUI thread, which owns this object.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, lists] { announceListsChangedShortly(lists); }, Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(
        ShortListRefreshDelayMs, this, [this, lists] { Q_EMIT listsChanged(lists); });
}

QString Database::userDataFolder()
{
    return PlayerHelpers::getPath(PlayerHelpers::UserDataPath);
}

QString Database::credentialService()
{
    return QStringLiteral("velmora GmbH/") + AppConfig::instance().playerName();
}

void Database::registerFolderSettings()
{
    // The folders are plain settings. A store that is gone answers "" and keeps nothing.
    QPointer<Database> self(this);
    PlayerHelpers::setSettingsAccess(
        [self](const QString &key) { return self ? self->GetDBSettings(key, false) : QString(); },
        [self](const QString &key, const QString &value) {
            if (self)
                self->SetDBSettings(key, value, false);
        });
}
