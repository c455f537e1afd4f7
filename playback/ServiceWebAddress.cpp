#include "playback/ServiceWebAddress.h"

#include "core/AppConfig.h"

QString ServiceWebAddress::base()
{
    const AppConfig &config = AppConfig::instance();
    const QString scheme = config.serviceScheme();
    QString address = scheme + QStringLiteral("://") + config.serviceHost();
    const int port = config.servicePort();
    if (port != (scheme == QLatin1String("https") ? 443 : 80))
        address += QLatin1Char(':') + QString::number(port);
    return address;
}
