#pragma once

#include <QString>

// The web addresses this plug-in hands out, read from the installation's "velmora.ini" on every
// call (the plug-in keeps no state): the data folder is $VELMORA_DATA_DIR when set, else
// <program folder>/../share/velmora, as the program itself finds it.
//
// Thread: any; the plug-in calls it on the GUI thread.
class InstallationSettings
{
public:
    // "[skin] partner_site" when it is an http or https address, else empty.
    static QString partnerSite();
    // "[skin] service_site" when it is an http or https address, else empty.
    static QString serviceSite();
    // The service's web server (service/scheme, http unless it says https, "://" +
    // service/host, with ":" + service/port unless it is the scheme's own, 80 or 443) followed
    // by path; empty when the ini names no valid host, port or scheme.
    static QString serviceAddress(const QString &path);

    // True for an absolute http or https address with a host.
    static bool isWebAddress(const QString &text);
};
