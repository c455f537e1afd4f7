/*
 * Renews the local catalogue from a downloaded dump and, in the other direction, makes such a
 * dump. getDBDump decides by the age of the stored time stamp; whether it fetches or not, control
 * reaches Do_DBDump, which imports a finished download and then emits startupSynchronisationDue,
 * so start-up goes on after a failure too. The running request sits in the slot behind m_pending,
 * which can be shared with the caller. createDBDump runs the reverse steps: export, pack,
 * encipher, write and publish.
 */
#include "shell/DbDump.h"

#include "core/AppConfig.h"
#include "core/PlayerHelpers.h"
#include "playback/ServiceWebAddress.h"
#include "service/cInternet.h"
#include "shell/DumpArchive.h"
#include "store/Database.h"
#include "store/Log.h"
#include "store/SettingsCodec.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

namespace
{

const char *const DumpTimeKey = "DB_Time";
const char *const VersionKey = "DB_VERSION";
const char *const PublishDirKey = "scanner/dump_publish_dir";
constexpr int PendingPollMs = 100;

void logLine(const QString &text)
{
    Log::instance()->writeToFile(QStringLiteral("dump: ") + text);
}

// The schema version names files and an address; anything but a plain word is refused.
bool isPlainVersion(const QString &version)
{
    // "1.2" passes; "a/b" fails on the slash and "1..2" on the double dot, so the version cannot
    // lead out of a folder.
    static const QRegularExpression word(QStringLiteral("^[0-9A-Za-z._-]+$"));
    return word.match(version).hasMatch() && !version.contains(QLatin1String(".."));
}

// QSaveFile replaces the target only at commit, so a failed write leaves an earlier file as it
// was.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    logLine(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return false;
}

} // namespace

// A slot passed in must outlive this object, as only its address is kept; without one the object
// uses its own.
DbDump::DbDump(QPointer<cInternet> *pendingRequest, QObject *parent)
    : QObject(parent)
    , m_pending(pendingRequest ? pendingRequest : &m_ownPending)
    , m_now(&QDateTime::currentDateTime)
{
}

void DbDump::setClock(Clock now)
{
    // An empty function restores the system clock, so m_now can be called without a check.
    m_now = now ? std::move(now) : Clock(&QDateTime::currentDateTime);
}

QString DbDump::fileName(const QString &version)
{
    return QStringLiteral("dump_") + version + QStringLiteral(".zip");
}

QString DbDump::downloadAddress(const QString &version)
{
    return ServiceWebAddress::base() + QStringLiteral("/download/db_dump/") + fileName(version);
}

void DbDump::waitForFreeRequestSlot()
{
    // Looks again every PendingPollMs until the slot is empty, with no upper limit. The local
    // event loop keeps events running meanwhile, which lets the other request finish and free the
    // slot.
    while (!m_pending->isNull()) {
        QEventLoop loop;
        QTimer::singleShot(PendingPollMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void DbDump::getDBDump()
{
    Database *db = Database::instance();
    const QDateTime stamp = QDateTime::fromString(
        db->GetDBSettings(QLatin1String(DumpTimeKey), true), QStringLiteral("yyyyMMddhhmmss"));
    // An empty or unreadable stamp counts as old.
    if (stamp.isValid() && stamp.addDays(MaxAgeDays) >= m_now()) {
        Do_DBDump(-1);
        return;
    }
    const QString version = db->GetDBSettings(QLatin1String(VersionKey), true);
    if (!isPlainVersion(version)) {
        logLine(QStringLiteral("no usable schema version; no dump is fetched"));
        Do_DBDump(-1);
        return;
    }
    waitForFreeRequestSlot();
    // The request is put into the slot and connected before GetPage starts it, so the slot already
    // shows it as pending and its completion cannot be missed.
    auto *request = new cInternet(this);
    *m_pending = request;
    connect(request, &cInternet::RequestComplete, this, &DbDump::Do_DBDump);
    const QString address = downloadAddress(version);
    logLine(QStringLiteral("the catalogue is old; fetching ") + address);
    request->GetPage(address, DownloadLimit);
}

void DbDump::Do_DBDump(int requestId)
{
    // -1 stands for no download: the import is skipped, but the signal below is still emitted.
    if (requestId >= 0)
        importDownload();
    Q_EMIT startupSynchronisationDue();
}

void DbDump::importDownload()
{
    // Takes the request out of the slot before the import, so the slot is free again whatever the
    // outcome. An empty slot means there is nothing to import.
    cInternet *request = m_pending->data();
    if (!request)
        return;
    *m_pending = nullptr;
    // Keeps a further signal of this request from starting Do_DBDump a second time.
    disconnect(request, nullptr, this, nullptr);
    const bool fetched = request->requestOk && request->responseHeader.isValid() &&
        request->responseHeader.statusCode() == 200;
    const int status = request->responseHeader.statusCode();
    const QByteArray body = fetched ? request->responseData : QByteArray();
    // Status and body are copied before this point. Deletion is deferred because this code can be
    // running inside the request's own RequestComplete signal.
    request->deleteLater();
    if (!fetched) {
        logLine(QStringLiteral("the download failed (status %1); the catalogue stays").arg(status));
        return;
    }
    if (body.isEmpty()) {
        logLine(QStringLiteral("the download is empty; the catalogue stays"));
        return;
    }
    // Pads to whole blocks itself; empty when the cipher is not configured.
    const QByteArray archive = SettingsCodec::decipherRaw(body);
    QList<Database::TableDump> tables;
    QString error;
    // The archive is read completely into tables before the database is touched, so a refused one
    // changes nothing.
    if (archive.isEmpty() || !DumpArchive::read(archive, &tables, &error)) {
        logLine(QStringLiteral("the archive is refused (%1); the catalogue stays")
                    .arg(archive.isEmpty() ? QStringLiteral("no cipher") : error));
        return;
    }
    if (!Database::instance()->ImportTables(tables, true))
        logLine(QStringLiteral("the import failed; the catalogue stays"));
}

bool DbDump::createDBDump()
{
    Database *db = Database::instance();
    const QString version = db->GetDBSettings(QLatin1String(VersionKey), true);
    if (!isPlainVersion(version)) {
        logLine(QStringLiteral("no usable schema version; no dump is made"));
        return false;
    }
    // File names are appended to this path directly, so it has to end with a separator.
    const QString folder = PlayerHelpers::getPath(PlayerHelpers::UserDataPath);
    QList<QPair<QString, QByteArray>> members;
    for (const DumpArchive::Table &t : DumpArchive::tables()) {
        // The exported table is read back below from the user data folder under its member name.
        // One failing table stops the whole dump.
        if (!db->ExportTable(t.table, t.columns)) {
            logLine(QStringLiteral("%1 could not be exported; no dump is made").arg(t.table));
            return false;
        }
        QFile file(folder + t.member());
        if (!file.open(QIODevice::ReadOnly)) {
            // An archive without this member would be refused by every reader; publishing it
            // would only replace a good dump by a useless one.
            logLine(QStringLiteral("%1 cannot be read; no dump is made").arg(file.fileName()));
            return false;
        }
        members.append({t.member(), file.readAll()});
    }
    QByteArray archive;
    QString error;
    if (!DumpArchive::create(members, &archive, &error)) {
        logLine(QStringLiteral("no archive: ") + error);
        return false;
    }
    const QByteArray enciphered = SettingsCodec::encipherRaw(archive);
    if (enciphered.isEmpty()) {
        logLine(QStringLiteral("the cipher is not configured; no dump is made"));
        return false;
    }
    const QString name = fileName(version);
    // The local copy comes first, and without it nothing is published.
    if (!writeWhole(folder + name, enciphered))
        return false;
    const QString publishDir = AppConfig::instance().value(QLatin1String(PublishDirKey)).trimmed();
    if (publishDir.isEmpty()) {
        logLine(QStringLiteral("%1 is not set; the dump is not published").arg(PublishDirKey));
        return true;
    }
    if (writeWhole(QDir(publishDir).filePath(name), enciphered))
        logLine(QStringLiteral("published ") + QDir(publishDir).filePath(name));
    // True means that the local dump was written; a failed publication is only logged by
    // writeWhole.
    return true;
}
