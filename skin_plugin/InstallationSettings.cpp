/*
 * Looks up web addresses in the installation's ini file and answers with an empty text for what
 * does not pass as one. The two sites are complete addresses read from one key each, while
 * serviceAddress() assembles its own from scheme, host and port and parses the result before using
 * it.
 */
#include "InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QUrl>

namespace
{

QString dataDir()
{
    const QString overridden = qEnvironmentVariable("VELMORA_DATA_DIR");
    // A relative override is resolved against the current working directory.
    if (!overridden.isEmpty())
        return QDir::cleanPath(QDir(overridden).absolutePath());
    // applicationDirPath() needs an application object; without one, the running executable is
    // found through Linux's /proc link.
    const QString programDir = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return QDir::cleanPath(programDir + QStringLiteral("/../share/velmora"));
}

QString iniValue(const QString &key)
{
    const QSettings ini(dataDir() + QStringLiteral("/velmora.ini"), QSettings::IniFormat);
    const QVariant value = ini.value(key);
    // An unquoted value with commas reads back as a list; the ini means the text itself.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).trimmed();
    return value.toString().trimmed();
}

QString webAddressOrNothing(const QString &text)
{
    return InstallationSettings::isWebAddress(text) ? text : QString();
}

} // namespace

QString InstallationSettings::partnerSite()
{
    return webAddressOrNothing(iniValue(QStringLiteral("skin/partner_site")));
}

QString InstallationSettings::serviceSite()
{
    return webAddressOrNothing(iniValue(QStringLiteral("skin/service_site")));
}

QString InstallationSettings::serviceAddress(const QString &path)
{
    const QString host = iniValue(QStringLiteral("service/host"));
    const QString portText = iniValue(QStringLiteral("service/port"));
    // The same server as the program's own exchanges: its scheme, and that scheme's port
    // unless the ini names another.
    const QString scheme = iniValue(QStringLiteral("service/scheme")).toLower();
    // An empty scheme passes and counts as http.
    if (!scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QString();
    const bool https = scheme == QLatin1String("https");
    const int schemePort = https ? 443 : 80;
    int port = schemePort;
    if (!portText.isEmpty()) {
        bool ok = false;
        port = portText.toInt(&ok, 10);
        if (!ok || port < 1 || port > 65535)
            return QString();
    }
    QString address = (https ? QStringLiteral("https://") : QStringLiteral("http://")) + host;
    if (port != schemePort)
        address += QLatin1Char(':') + QString::number(port);
    // A host with a path, user or blank in it would send the panel elsewhere.
    const QUrl url(address, QUrl::StrictMode);
    // Parsing shows what slipped in with the host: "a/b" yields a path, "u@a" user info. The
    // caller's path is appended only afterwards, so it must bring its own leading slash.
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.path().isEmpty() ||
        !url.userInfo().isEmpty())
        return QString();
    return address + path;
}

bool InstallationSettings::isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A bare "example.org" fails here, as it parses without a scheme or host.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty();
}
