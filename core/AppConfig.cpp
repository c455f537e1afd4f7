/*
 * Keeps the installation's settings as one process-wide snapshot taken from an ini file. load()
 * reads and checks everything in local variables, and only when the last check has passed does it
 * replace the shared members under the write lock, so a rejected file leaves the earlier snapshot
 * in place. The getters then copy single values out under the read lock. The path functions are
 * static and need no loaded file, because load() itself uses them to find its default file.
 */
#include "core/AppConfig.h"

#include "store/CBlowFish.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

namespace
{

const QString kIniName = QStringLiteral("velmora.ini");
const QString kKeyName = QStringLiteral("cipher/key");
const QString kPatternName = QStringLiteral("cipher/pattern");
const QString kPortName = QStringLiteral("service/port");

QString executableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (the entry reads the ini first) ask the kernel.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// The pattern accepts a run of one or more digits, so the size test fixes the count: "12ab" passes
// for 4, "12a" does not.
bool isHex(const QString &text, int digits)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    return text.size() == digits && hex.match(text).hasMatch();
}

QString problem(const QString &path, const QString &what)
{
    return QStringLiteral("%1 (%2): %3").arg(kIniName, path, what);
}

} // namespace

AppConfig &AppConfig::instance()
{
    static AppConfig config;
    return config;
}

QString AppConfig::dataDir()
{
    const QString overridden = qEnvironmentVariable("VELMORA_DATA_DIR");
    // An empty variable counts as unset; a relative one is resolved against the working folder.
    if (!overridden.isEmpty())
        return QDir::cleanPath(QDir(overridden).absolutePath());
    // Cleaning folds the "..", so a program in /opt/v/bin gets /opt/v/share/velmora.
    return QDir::cleanPath(executableDir() + QStringLiteral("/../share/velmora"));
}

QString AppConfig::shippedFilePath(const QString &name)
{
    QString rest = name;
    // At most one prefix goes: "../Resources/vl_db.db" becomes "vl_db.db".
    for (const QString &prefix : {QStringLiteral("../Resources/"), QStringLiteral("Resources/")}) {
        if (rest.startsWith(prefix)) {
            rest = rest.mid(prefix.size());
            break;
        }
    }
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    if (rest.isEmpty())
        return dataDir();
    return QDir::cleanPath(dataDir() + QLatin1Char('/') + rest);
}

QString AppConfig::iniPath()
{
    return dataDir() + QLatin1Char('/') + kIniName;
}

QString AppConfig::load(const QString &path)
{
    const QString file = path.isEmpty() ? iniPath() : path;
    const QFileInfo info(file);
    // QSettings treats a missing file as an empty one without an error, so this has to be asked
    // first.
    if (!info.isFile() || !info.isReadable())
        return problem(file, QStringLiteral("the file is missing or cannot be read"));

    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return problem(file, QStringLiteral("the file is not a readable ini file"));

    QHash<QString, QString> values;
    for (const QString &key : ini.allKeys()) {
        const QVariant v = ini.value(key);
        // An unquoted value with commas reads back as a list; the ini means the text itself.
        values.insert(key,
            v.userType() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(','))
                                                   : v.toString());
    }

    const QString keyText = values.value(kKeyName);
    if (keyText.isEmpty())
        return problem(
            file, QStringLiteral("%1 is missing; it must be 32 hexadecimal digits").arg(kKeyName));
    if (!isHex(keyText, 32))
        return problem(file,
            QStringLiteral("%1 is malformed; it must be 32 hexadecimal digits").arg(kKeyName));

    const QString patternText = values.value(kPatternName);
    if (patternText.isEmpty())
        return problem(file,
            QStringLiteral("%1 is missing; it must be 4 hexadecimal digits").arg(kPatternName));
    if (!isHex(patternText, 4))
        return problem(file,
            QStringLiteral("%1 is malformed; it must be 4 hexadecimal digits").arg(kPatternName));

    // Plain http unless the installation names https: then the service is reached over TLS,
    // its certificate checked like any web site's.
    const QString scheme = values.value(QStringLiteral("service/scheme")).trimmed().toLower();
    if (!scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return problem(file, QStringLiteral("service/scheme must be http or https"));
    const bool https = scheme == QLatin1String("https");
    int port = https ? 443 : 80;
    const QString portText = values.value(kPortName);
    if (!portText.isEmpty()) {
        bool ok = false;
        // "80x" fails the conversion, "0" and "70000" fail the range.
        port = portText.toInt(&ok, 10);
        if (!ok || port < 1 || port > 65535)
            return problem(
                file, QStringLiteral("%1 must be a number from 1 to 65535").arg(kPortName));
    }

    // Nothing is rejected from here on. The 32 digits give 16 bytes, and a pattern of "12ab" gives
    // 0x12 and 0xab.
    const QByteArray key = QByteArray::fromHex(keyText.toLatin1());
    const QByteArray pattern = QByteArray::fromHex(patternText.toLatin1());
    {
        // One lock spans all members, so no getter sees a half-replaced set; it is released before
        // the cipher is called.
        QWriteLocker locker(&m_lock);
        m_values = values;
        m_key = key;
        m_pattern = pattern;
        m_port = port;
        m_https = https;
        m_loaded = true;
    }
    CBlowFish::setKeyPattern(uchar(pattern.at(0)), uchar(pattern.at(1)));
    return QString();
}

bool AppConfig::isLoaded() const
{
    QReadLocker locker(&m_lock);
    return m_loaded;
}

QString AppConfig::value(const QString &key) const
{
    QReadLocker locker(&m_lock);
    return m_values.value(key);
}

int AppConfig::servicePort() const
{
    QReadLocker locker(&m_lock);
    return m_port;
}

QString AppConfig::serviceScheme() const
{
    QReadLocker locker(&m_lock);
    return m_https ? QStringLiteral("https") : QStringLiteral("http");
}

// Takes no lock of its own, since each getter locks for itself and the lock is not recursive. The
// path must start with "/", or QUrl calls the address invalid once a host is set; a "?" in it is
// encoded as part of the path and starts no query.
QUrl AppConfig::serviceUrl(const QString &path) const
{
    QUrl url;
    url.setScheme(serviceScheme());
    url.setHost(serviceHost());
    url.setPort(servicePort());
    url.setPath(path);
    return url;
}

QByteArray AppConfig::cipherKey() const
{
    // The returned copy shares its data by reference count and stays valid after a later load().
    QReadLocker locker(&m_lock);
    return m_key;
}

QByteArray AppConfig::cipherPattern() const
{
    QReadLocker locker(&m_lock);
    return m_pattern;
}
