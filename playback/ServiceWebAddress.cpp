#include "playback/ServiceWebAddress.h"

#include "shell/AppConfig.h"

QString ServiceWebAddress::base()
{
    const AppConfig &config = AppConfig::instance();
    QString address = QStringLiteral("http://") + config.serviceHost();
    const int port = config.servicePort();
    if (port != 80)
        address += QLatin1Char(':') + QString::number(port);
    return address;
}
