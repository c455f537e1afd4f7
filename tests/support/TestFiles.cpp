/*
 * Gives tests temporary folders for a database and for player data. A TestDataDir saves
 * VELMORA_DATA_DIR, redirects it and writes the ini, then restores it on destruction. The variable
 * is process-wide, so overlapping objects must end in reverse order of creation.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace velmora::test
{

// m_path is built from m_dir, so m_dir must stay declared first.
TempDatabase::TempDatabase()
    : m_dir(QDir::tempPath() + QStringLiteral("/velmora-db-XXXXXX"))
    , m_path(m_dir.path() + QStringLiteral("/vl_db.db"))
{
}

TestDataDir::TestDataDir(const TestIniValues &values)
    : m_dir(QDir::tempPath() + QStringLiteral("/velmora-data-XXXXXX"))
{
    // Recorded separately because qgetenv returns an empty array for both unset and empty
    // variables.
    m_hadPrevious = qEnvironmentVariableIsSet("VELMORA_DATA_DIR");
    m_previous = qgetenv("VELMORA_DATA_DIR");
    QDir(m_dir.path()).mkpath(QStringLiteral("skins"));
    qputenv("VELMORA_DATA_DIR", QFile::encodeName(m_dir.path()));
    writeIni(values);
}

TestDataDir::~TestDataDir()
{
    if (m_hadPrevious)
        qputenv("VELMORA_DATA_DIR", m_previous);
    else
        qunsetenv("VELMORA_DATA_DIR");
}

QString TestDataDir::iniPath() const
{
    return m_dir.path() + QStringLiteral("/velmora.ini");
}

void TestDataDir::writeIni(const TestIniValues &values)
{
    // QSettings would otherwise keep the old file's other keys.
    QFile::remove(iniPath());
    QSettings ini(iniPath(), QSettings::IniFormat);
    QMap<QString, QString> all;
    all.insert(QStringLiteral("player/name"), values.playerName);
    all.insert(QStringLiteral("player/modus"), values.modus);
    all.insert(QStringLiteral("service/host"), values.serviceHost);
    all.insert(QStringLiteral("service/port"), QString::number(values.servicePort));
    all.insert(QStringLiteral("cipher/key"), values.cipherKey);
    all.insert(QStringLiteral("cipher/pattern"), values.cipherPattern);
    for (auto it = values.extra.cbegin(); it != values.extra.cend(); ++it)
        all.insert(it.key(), it.value());
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // An empty but non-null string is still written.
        if (!it.value().isNull())
            ini.setValue(it.key(), it.value());
    }
    ini.sync();
}

void TestDataDir::writeRawIni(const QByteArray &text)
{
    QFile f(iniPath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

QString fixturePath(const QString &name)
{
    return QStringLiteral(VELMORA_TEST_FIXTURES "/") + name;
}

} // namespace velmora::test
