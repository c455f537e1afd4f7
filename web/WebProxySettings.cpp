/*
 * Reads the proxy settings at two moments: apply() sets server, port and user application-wide
 * once, and fillCredentials() reads user and password afresh whenever it is called.
 */
#include "WebProxySettings.h"

#include "store/Database.h"

#include <QAuthenticator>

namespace
{

bool g_applied = false;

} // namespace

QNetworkProxy WebProxySettings::fromSettings(Database *db)
{
    if (!db || !db->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_proxy")))
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    bool ok = false;
    // "8080" gives 8080; "70000" does not fit 16 bits, so `ok` is false and the port becomes 0.
    const quint16 port =
        db->GetDBSettings(QStringLiteral("CFG_Internet_proxy_port"), true).trimmed().toUShort(&ok);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy,
        db->GetDBSettings(QStringLiteral("CFG_Internet_proxy_server"), true).trimmed(),
        ok ? port : 0);
    if (db->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_auth")))
        proxy.setUser(db->GetDBSettings(QStringLiteral("CFG_Internet_auth_user"), true));
    return proxy;
}

void WebProxySettings::apply(Database *db)
{
    if (g_applied)
        return;
    // Set before the settings are read, so a first call with the proxy switched off also uses up
    // the one run.
    g_applied = true;
    const QNetworkProxy proxy = fromSettings(db);
    // With the default type the application proxy stays as it was.
    if (proxy.type() == QNetworkProxy::HttpProxy)
        QNetworkProxy::setApplicationProxy(proxy);
}

bool WebProxySettings::fillCredentials(Database *db, QAuthenticator *authenticator)
{
    if (!db || !authenticator || !db->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_proxy")) ||
        !db->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_auth")))
        return false;
    authenticator->setUser(db->GetDBSettings(QStringLiteral("CFG_Internet_auth_user"), true));
    authenticator->setPassword(db->GetDBSettings(QStringLiteral("CFG_Internet_auth_pw"), true));
    return true;
}
