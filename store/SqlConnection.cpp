#include "store/SqlConnection.h"

#include "core/LogCategories.h"

#include <QAtomicInteger>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadStorage>
#include <QtDebug>

namespace
{

// The connections one thread opened, by base name. Destroyed by QThreadStorage when the thread
// ends, in that thread, which is where a connection must be closed.
class ThreadConnections
{
public:
    ~ThreadConnections()
    {
        for (const QString &name : std::as_const(names))
            SqlConnection::remove(name);
    }

    QHash<QString, QString> names;
};

QThreadStorage<ThreadConnections *> &threadConnections()
{
    static QThreadStorage<ThreadConnections *> storage;
    return storage;
}

QAtomicInteger<quint64> g_threadSerial;

} // namespace

QSqlDatabase SqlConnection::open(const QString &name, const QString &fileName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(fileName);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        qCWarning(lcStore) << "store: cannot open" << fileName << db.lastError().text();
        return db;
    }
    configure(db);
    return db;
}

QSqlDatabase SqlConnection::openReadOnly(const QString &name, const QString &fileName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(fileName);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open())
        qCWarning(lcStore) << "store: cannot open" << fileName << "for reading"
                           << db.lastError().text();
    return db;
}

bool SqlConnection::configure(QSqlDatabase &db)
{
    bool ok = true;
    QSqlQuery q(db);
    // The busy time-out first: switching to WAL needs a moment's lock of its own.
    if (!q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(BusyTimeoutMs)))
        ok = false;
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL"))) {
        ok = false;
    } else if (q.next() &&
        q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        ok = false;
    }
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
        ok = false;
    // Pages are read straight from the system's file cache instead of being copied, one read
    // call each, into the connection's small page cache: the station search reads thousands of
    // catalogue pages on every keystroke. Only a setting of this connection; the file is the same.
    if (!q.exec(QStringLiteral("PRAGMA mmap_size = 268435456")))
        ok = false;
    if (!q.exec(QStringLiteral("PRAGMA temp_store = MEMORY")))
        ok = false;
    if (!ok)
        qCWarning(lcStore) << "store: connection settings incomplete for" << db.databaseName()
                           << q.lastError().text();
    return ok;
}

QSqlDatabase SqlConnection::forThread(const QString &baseName, const QString &fileName)
{
    QThreadStorage<ThreadConnections *> &storage = threadConnections();
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadConnections);
    ThreadConnections *mine = storage.localData();
    const auto it = mine->names.constFind(baseName);
    if (it != mine->names.constEnd())
        return QSqlDatabase::database(it.value(), false);

    const QString name = baseName + QStringLiteral("#thread") + QString::number(++g_threadSerial);
    mine->names.insert(baseName, name);
    return open(name, fileName);
}

void SqlConnection::releaseForThread(const QString &baseName)
{
    QThreadStorage<ThreadConnections *> &storage = threadConnections();
    if (!storage.hasLocalData())
        return;
    const QString name = storage.localData()->names.take(baseName);
    if (!name.isEmpty())
        remove(name);
}

void SqlConnection::remove(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool SqlConnection::foldLogBack(QSqlDatabase &db, int waitMs)
{
    if (!db.isOpen() || db.connectOptions().contains(QLatin1String("QSQLITE_OPEN_READONLY")))
        return false;
    QSqlQuery q(db);
    // The writers' long time-out would hold the end of the run up behind a reader.
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(0, waitMs)));
    bool emptied = false;
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !q.next()) {
        qCWarning(lcStore) << "store: cannot fold the log back into" << db.databaseName()
                           << q.lastError().text();
    } else {
        // busy, pages in the log, pages copied; -1 for the last two when the file has no log.
        const int busy = q.value(0).toInt();
        const int logged = q.value(1).toInt();
        const int copied = q.value(2).toInt();
        emptied = busy == 0;
        if (!emptied)
            qCInfo(lcStore) << "store: a reader kept the log of" << db.databaseName()
                            << "from being emptied;" << copied << "of" << logged
                            << "pages copied back";
    }
    q.finish();
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(BusyTimeoutMs));
    return emptied;
}
