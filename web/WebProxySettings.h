#pragma once

#include <QNetworkProxy>
#include <QString>

class Database;
class QAuthenticator;

// The HTTP proxy of the program's internet settings for the embedded pages. The engine takes
// the application proxy when its first page is made, so apply() runs before the first view;
// the password is never part of that proxy: it is handed to the engine only when the proxy
// asks for it (fillCredentials) and never logged.
//
// Thread: GUI thread only.
class WebProxySettings
{
public:
    // The proxy the settings describe; the default proxy when `CFG_Internet_use_proxy` is off.
    // A port that is no decimal 16-bit number counts as 0.
    static QNetworkProxy fromSettings(Database *db);
    // Makes it the application proxy, once per run; later calls change nothing.
    static void apply(Database *db);
    // Puts the stored user and password into `authenticator` when the settings ask for
    // authentication; false (and nothing put in) otherwise.
    static bool fillCredentials(Database *db, QAuthenticator *authenticator);
};
