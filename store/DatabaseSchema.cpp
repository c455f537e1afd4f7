// Creating the store's tables and bringing an older store up to the current schema version.

#include "store/Database.h"
#include "store/Log.h"
#include "store/SettingsCodec.h"
#include "store/StoreSchema.h"
#include "store/WriteTransaction.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace
{

const char *const VersionKey = "DB_VERSION";

// Older versions kept this text in place of a password; it reads as the placeholder word.
const char *const LegacyPasswordMarker = "************";
const char *const LegacyPasswordPlaceholder = "Kennwort";

// Settings that version "2" stores kept in an older form, converted in this order.
const char *const EncipheredKeys[] = {"ExtraScreenBrowserExpanded", "DB_Genre_Time",
    "DB_SendungGenre_Time", "DB_Sprachen_Time", "DB_Laender_Time", "DB_Typen_Time",
    "DB_Formate_Time", "SystemTimeDiff", "PlayerId", "DB_PodcastFolgen_Time", "DB_Sendungen_Time",
    "DB_Topsender_Time", "DB_Toppodcasts_Time", "DB_Time", "SenderLogoBaseUrl",
    "SendungLogoBaseUrl", "MyRecommendEmailAddress", "EQ_BUTTON", "EQ_VALUES",
    "CFG_Internet_proxy_server", "CFG_Internet_proxy_port", "CFG_Internet_auth_user",
    "CFG_Internet_auth_pw", "CFG_Podcasts_Download_Folder", "MaxFileSystemSpace", "lastVolume",
    "NavigationView", "NavigationViewOption", "PlayerVersion", "PlayerMainWindowWidth",
    "PlayerMainWindowHeight", "PlayerMainWindowPosX", "PlayerMainWindowPosY"};

const char *const PlainKeys[] = {"CFG_Channel_Play_last_Channel", "CFG_Channel_Use_Big_Cache",
    "CFG_Channel_Use_HTTP_Stream", "CFG_General_Player_in_SystemTray", "CFG_General_Get_UpdateInfo",
    "CFG_Internet_use_auth", "CFG_Internet_use_proxy", "CFG_Podcasts_Always_Download_Podcasts",
    "CFG_Podcasts_Not_Download_All_Podcasts", "CFG_Podcasts_Download_No_Podcasts",
    "AUFNAHME_ORDNER", "skin"};

// The seven columns of a manual repeat rule that version "7" added.
const char *const RuleColumns[][2] = {{"channel_id", "int(4)"}, {"sendung_name", "varchar(255)"},
    {"datum", "timestamp"}, {"dauer", "int(4)"}, {"wiederholungs_art", "int"},
    {"wiederholungs_art_details", "int"}, {"wiederholung_tage", "varchar(20)"}};

constexpr int ManualRepeatRule = 4;

void logLine(const QString &text)
{
    Log::instance()->writeToFile(text);
}

// The clear text of a value in version "2"'s enciphered form: the enciphered bytes themselves.
QString legacyClearText(const QByteArray &bytes)
{
    return SettingsCodec::textUpToZero(SettingsCodec::decipherRaw(bytes));
}

// Runs one statement of a migration step; a failure is logged and ends the step.
bool run(QSqlQuery &q, const QString &statement)
{
    if (q.exec(statement))
        return true;
    logLine(QStringLiteral("store: migration statement failed: ") + statement +
        QStringLiteral(": ") + q.lastError().text());
    return false;
}

bool runPrepared(QSqlQuery &q)
{
    if (q.exec())
        return true;
    logLine(QStringLiteral("store: migration statement failed: ") + q.lastQuery() +
        QStringLiteral(": ") + q.lastError().text());
    return false;
}

bool columnsOf(QSqlDatabase db, const QString &table, QSet<QString> *columns)
{
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
        return false;
    while (q.next())
        columns->insert(q.value(1).toString().toLower());
    return true;
}

// A column addition for a column that is already there counts as done.
bool addColumn(
    QSqlDatabase db, const QString &table, const QString &column, const QString &statement)
{
    QSet<QString> columns;
    if (!columnsOf(db, table, &columns))
        return false;
    if (columns.contains(column.toLower()))
        return true;
    QSqlQuery q(db);
    return run(q, statement);
}

// The weekday list as cSendung keeps it: pieces between commas, empty ones dropped, each read as
// a decimal number (0 for a piece that is none), written back with commas between.
QVariant normalisedDays(const QString &stored)
{
    QStringList days;
    const QStringList pieces = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &piece : pieces)
        days << QString::number(piece.toInt());
    if (days.isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return days.join(QLatin1Char(','));
}

} // namespace

void Database::CreateTables()
{
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    // A statement that fails (a read-only file) is passed over; existing tables stay as they are.
    for (const QString &statement : StoreSchema::createStatements()) {
        if (!q.exec(statement))
            logLine(QStringLiteral("store: ") + statement + QStringLiteral(": ") +
                q.lastError().text());
    }
    q.finish();
    AlterTable();
}

QString Database::GetDBSettings_version2(const QString &key, bool encrypted)
{
    QString cached;
    if (cachedSetting(key, &cached))
        return cached;
    QByteArray bytes;
    if (readSettingBytes(connection(), key, &bytes) != ReadResult::Found)
        return QString();
    if (!encrypted)
        return SettingsCodec::textUpToZero(bytes);
    const QString clear = legacyClearText(bytes);
    if (clear == QLatin1String(LegacyPasswordMarker))
        return QString::fromLatin1(LegacyPasswordPlaceholder);
    return clear;
}

bool Database::AlterTable()
{
    QSqlDatabase db = connection();
    const QString versionKey = QLatin1String(VersionKey);
    // Without the cipher every enciphered setting, the version among them, reads as empty: the
    // store would pass for a version "2" store and lose its settings to the conversion.
    if (!SettingsCodec::cipherReady()) {
        logLine(QStringLiteral("store: the cipher is not configured; no migration runs"));
        return false;
    }

    QString current;
    const ReadResult currentRead = readSetting(db, versionKey, true, &current);
    QByteArray legacyBytes;
    const ReadResult legacyRead = readSettingBytes(db, versionKey, &legacyBytes);
    if (currentRead == ReadResult::Failed || legacyRead == ReadResult::Failed) {
        logLine(QStringLiteral("store: the schema version cannot be read; no migration runs"));
        return false;
    }
    const QString legacy = GetDBSettings_version2(versionKey, true);

    static const QStringList known = {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
        QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
    int version;
    if (current.isEmpty() || current == QLatin1String("2"))
        version = 2;
    else if (known.contains(current))
        version = current.toInt();
    else if (legacy.isEmpty() || legacy == QLatin1String("2"))
        version = 2;
    else
        version = 0; // a version this program does not know: no step runs

    if (version == 8)
        return true;

    const int target = StoreSchema::version().toInt();
    for (int step = version; step >= 2 && step < target; ++step) {
        bool ok = false;
        {
            // Each step with its new version number is one transaction: an interrupted step
            // leaves the store at the version before it, and the next start runs it again.
            WriteTransaction transaction(db);
            if (transaction.isActive()) {
                QString stored;
                ok = migrateStep(db, step + 1) &&
                    SettingsCodec::encode(QString::number(step + 1), true, &stored) &&
                    writeSettingRow(db, versionKey, stored) && transaction.commit();
            }
        }
        forgetCachedSetting(versionKey);
        if (!ok) {
            logLine(QStringLiteral("store: migration to version %1 failed; the store stays at "
                                   "version %2")
                        .arg(step + 1)
                        .arg(step));
            return false;
        }
    }

    if (version == 0) {
        QString stored;
        WriteTransaction transaction(db);
        const bool ok = transaction.isActive() &&
            SettingsCodec::encode(StoreSchema::version(), true, &stored) &&
            writeSettingRow(db, versionKey, stored) && transaction.commit();
        forgetCachedSetting(versionKey);
        return ok;
    }
    return true;
}

bool Database::carryLegacyPassword(QSqlDatabase db, const QString &key)
{
    QByteArray bytes;
    const ReadResult read = readSettingBytes(db, key, &bytes);
    if (read == ReadResult::Failed)
        return false;
    if (read == ReadResult::Missing)
        return true;
    const QString clear = legacyClearText(bytes);
    if (!clear.isEmpty() && clear != QLatin1String(LegacyPasswordMarker)) {
        // The password goes into the current form of the row; the store moves it to the
        // credential store when it opens.
        QString stored;
        if (!SettingsCodec::encode(clear, true, &stored))
            return false;
        forgetCachedSetting(key);
        return writeSettingRow(db, key, stored);
    }
    // The marker older versions kept in place of a password is none, and an empty one has
    // nothing to carry over. The old row goes, so that nothing of it is ever read as a
    // password: the password stays empty and the user is asked for it again.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete from sys_val where key=:key"));
    q.bindValue(QStringLiteral(":key"), key);
    if (!q.exec()) {
        logLine(QStringLiteral("store: cannot remove the old row of ") + key +
            QStringLiteral(": ") + q.lastError().text());
        return false;
    }
    forgetCachedSetting(key);
    return true;
}

bool Database::migrateStep(QSqlDatabase db, int to)
{
    QSqlQuery q(db);
    auto setSetting = [this, &db](const QString &key, const QString &value, bool encrypted) {
        QString stored;
        if (!SettingsCodec::encode(value, encrypted, &stored))
            return false;
        forgetCachedSetting(key);
        return writeSettingRow(db, key, stored);
    };
    auto renewPodcasts = [&]() {
        return run(q, QStringLiteral("drop table if exists pdb_podcasts")) &&
            setSetting(QStringLiteral("DB_Podcast_Time"), QString(), true) &&
            run(q, StoreSchema::createStatement(QStringLiteral("pdb_podcasts")));
    };

    switch (to) {
    case 3: {
        for (const char *key : EncipheredKeys) {
            const QString name = QLatin1String(key);
            if (isPasswordKey(name)) {
                if (!carryLegacyPassword(db, name))
                    return false;
                continue;
            }
            if (!setSetting(name, GetDBSettings_version2(name, true), true))
                return false;
        }
        for (const char *key : PlainKeys) {
            const QString name = QLatin1String(key);
            if (!setSetting(name, GetDBSettings_version2(name, false), false))
                return false;
        }
        return renewPodcasts();
    }
    case 4:
        return renewPodcasts();
    case 5:
    case 6:
        return addColumn(db, QStringLiteral("version_info"), QStringLiteral("info_url"),
                   QStringLiteral("ALTER table version_info add info_url char(255)")) &&
            addColumn(db, QStringLiteral("version_info"), QStringLiteral("info_size"),
                QStringLiteral("ALTER table version_info add info_size char(255)"));
    case 7: {
        for (const auto &column : RuleColumns) {
            const QString name = QLatin1String(column[0]);
            if (!addColumn(db, QStringLiteral("pdb_periodical_recording"), name,
                    QStringLiteral("ALTER TABLE pdb_periodical_recording ADD ") + name +
                        QLatin1Char(' ') + QLatin1String(column[1])))
                return false;
        }
        QList<QPair<int, int>> rules;
        q.prepare(QStringLiteral(
            "select id,sendungen_id from pdb_periodical_recording where eintrag_typ =?"));
        q.addBindValue(ManualRepeatRule);
        if (!runPrepared(q))
            return false;
        while (q.next())
            rules.append({q.value(0).toInt(), q.value(1).toInt()});
        q.finish();

        for (const auto &rule : rules) {
            // The rule's anchor is a local broadcast; a web-search row that happens to carry the
            // same number belongs to another series and is not looked at.
            QSqlQuery anchor(db);
            anchor.prepare(QStringLiteral(
                "select channel_id,sendung_name,datum,dauer,wiederholungs_art,"
                "wiederholungs_art_details,wiederholung_tage from pdb_sendungen where id=?"));
            anchor.addBindValue(rule.second);
            if (!runPrepared(anchor))
                return false;
            if (anchor.next()) {
                const QVariantList values = {anchor.value(0), anchor.value(1), anchor.value(2),
                    anchor.value(3), anchor.value(4), anchor.value(5)};
                const QVariant days = normalisedDays(anchor.value(6).toString());
                anchor.finish();
                q.prepare(QStringLiteral(
                    "update pdb_periodical_recording set channel_id = :channel_id,"
                    "sendung_name = :sendung_name,datum = :datum,dauer = :dauer,"
                    "wiederholungs_art = :wiederholungs_art,"
                    "wiederholungs_art_details = :wiederholungs_art_details,"
                    "wiederholung_tage = :wiederholung_tage where id = :periodical_id"));
                q.bindValue(QStringLiteral(":channel_id"), values.at(0).toInt());
                q.bindValue(QStringLiteral(":sendung_name"), values.at(1).toString());
                q.bindValue(QStringLiteral(":datum"), values.at(2).toString());
                q.bindValue(QStringLiteral(":dauer"), values.at(3).toInt());
                q.bindValue(QStringLiteral(":wiederholungs_art"), values.at(4).toInt());
                q.bindValue(QStringLiteral(":wiederholungs_art_details"), values.at(5).toInt());
                q.bindValue(QStringLiteral(":wiederholung_tage"), days);
                q.bindValue(QStringLiteral(":periodical_id"), rule.first);
            } else {
                anchor.finish();
                q.prepare(QStringLiteral(
                    "delete from pdb_periodical_recording where id = :periodical_id"));
                q.bindValue(QStringLiteral(":periodical_id"), rule.first);
            }
            if (!runPrepared(q))
                return false;
        }
        return true;
    }
    case 8:
        q.prepare(QStringLiteral("delete from pdb_periodical_recording where channel_id IS NULL "
                                 "AND eintrag_typ = :typ"));
        q.bindValue(QStringLiteral(":typ"), ManualRepeatRule);
        if (!runPrepared(q))
            return false;
        return run(q, QStringLiteral("delete from pdb_sendungen where channel_id = 0"));
    default:
        return false;
    }
}
