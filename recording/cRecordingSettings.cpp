/*
 * Reads and writes one row of options and turns its stored index numbers into seconds, MP3
 * parameters and split limits. A default-constructed object starts with the values of row 0, and a
 * later Load replaces them only when the requested row exists, so a key without options keeps the
 * defaults. The table name is held in m_table and put into each statement, so setIsCloudRecording
 * has to come before a Load or Save meant for the cloud table.
 */
#include "recording/cRecordingSettings.h"

#include "store/Database.h"

#include <QSqlQuery>
#include <QVariant>

namespace
{

const char *const LocalTable = "pdb_recording_settings";
const char *const CloudTable = "pdb_cloud_recording_settings";

} // namespace

cRecordingSettings::cRecordingSettings()
    : QObject(nullptr)
    , m_table(QLatin1String(LocalTable))
{
    Load(0);
}

// The fields are copied one by one: a new option has to be added here, in the select of Load and
// in both statements of Save. The copy keeps the key and table of its source until they are
// changed.
cRecordingSettings::cRecordingSettings(const cRecordingSettings *defaults)
    : QObject(nullptr)
    , sendungen_id(defaults->sendungen_id)
    , runterfahren(defaults->runterfahren)
    , anfang_verlaengern(defaults->anfang_verlaengern)
    , ende_verlaengern(defaults->ende_verlaengern)
    , aufnahme_format(defaults->aufnahme_format)
    , format_setting(defaults->format_setting)
    , schneiden(defaults->schneiden)
    , m_exists(defaults->m_exists)
    , m_table(defaults->m_table)
{
}

void cRecordingSettings::Load(int id)
{
    if (id != 0)
        m_exists = false;
    // The key changes even when no row is found, so a following Save stores the values held so far
    // under the new id.
    sendungen_id = id;
    // m_table is one of the two fixed names above, never outside text.
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("select runterfahren, anfang_verlaengern, ende_verlaengern, "
                             "aufnahme_format, format_setting, schneiden from %1 where "
                             "sendungen_id = :id")
                  .arg(m_table));
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec() || !q.next())
        return;
    runterfahren = q.value(0).toInt();
    anfang_verlaengern = q.value(1).toInt();
    ende_verlaengern = q.value(2).toInt();
    aufnahme_format = q.value(3).toInt();
    format_setting = q.value(4).toInt();
    schneiden = q.value(5).toInt();
    if (id != 0)
        m_exists = true;
}

void cRecordingSettings::setIsCloudRecording()
{
    m_table = QLatin1String(CloudTable);
}

bool cRecordingSettings::Save()
{
    QSqlQuery q(Database::instance()->connection());
    // Both statements use the same seven placeholders, so one binder serves both. It has to run
    // again after the second prepare, which starts without bound values.
    auto bindValues = [&]() {
        q.bindValue(QStringLiteral(":id"), sendungen_id);
        q.bindValue(QStringLiteral(":runterfahren"), runterfahren);
        q.bindValue(QStringLiteral(":anfang"), anfang_verlaengern);
        q.bindValue(QStringLiteral(":ende"), ende_verlaengern);
        q.bindValue(QStringLiteral(":format"), aufnahme_format);
        q.bindValue(QStringLiteral(":setting"), format_setting);
        q.bindValue(QStringLiteral(":schneiden"), schneiden);
    };
    q.prepare(QStringLiteral("insert into %1 (sendungen_id, runterfahren, anfang_verlaengern, "
                             "ende_verlaengern, aufnahme_format, format_setting, schneiden) values "
                             "(:id, :runterfahren, :anfang, :ende, :format, :setting, :schneiden)")
                  .arg(m_table));
    bindValues();
    bool stored = q.exec();
    if (!stored) {
        // The key exists already: the insert is refused by the primary key.
        q.prepare(QStringLiteral("update %1 set runterfahren = :runterfahren, anfang_verlaengern "
                                 "= :anfang, ende_verlaengern = :ende, aufnahme_format = :format, "
                                 "format_setting = :setting, schneiden = :schneiden where "
                                 "sendungen_id = :id")
                      .arg(m_table));
        bindValues();
        // An update that matches no row still executes without error, so the row count decides
        // whether anything was stored.
        stored = q.exec() && q.numRowsAffected() > 0;
    }
    // Only a stored row counts: the detail page shows m_exists as "has options of its own".
    if (stored)
        m_exists = true;
    return stored;
}

// The index is a list position, not minutes: 5 gives 300 s, but 6 gives 600 s. The whole minutes
// of a cloud row must not be passed in; 30 would count as none.
int cRecordingSettings::overtimeSeconds(int index)
{
    static const int seconds[] = {0, 60, 120, 180, 240, 300, 600, 900, 1800, 3600};
    if (index < 0 || index > 9)
        return 0;
    return seconds[index];
}

cRecordingSettings::Mp3Parameters cRecordingSettings::mp3Parameters(int formatSetting)
{
    static const Mp3Parameters table[] = {
        {256, 48000, false},
        {256, 48000, true},
        {196, 44000, false},
        {196, 44000, true},
        {128, 44000, false},
        {128, 44000, true},
        {96, 32000, false},
        {96, 32000, true},
        {64, 16000, false},
        {64, 16000, true},
    };
    if (formatSetting < 0 || formatSetting > 9)
        return table[0];
    return table[formatSetting];
}

// The unit of the limit depends on byTime: Split10Min gives 600 seconds, Split700MiB gives 700 *
// 1024 * 1024 = 734003200 bytes.
cRecordingSettings::SplitLimit cRecordingSettings::splitLimit(int splitMode)
{
    switch (splitMode) {
    case Split5Min:
        return {true, 300};
    case Split10Min:
        return {true, 600};
    case Split15Min:
        return {true, 900};
    case Split30Min:
        return {true, 1800};
    case Split60Min:
        return {true, 3600};
    case Split700MiB:
        return {false, 734003200};
    case Split800MiB:
        return {false, 838860800};
    default:
        return {false, NoSplitBytes};
    }
}
