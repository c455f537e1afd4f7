#pragma once

#include <QString>

// The web address of the service's server ("http://host" or "https://host", with ":port" unless
// it is the scheme's own), from the installation settings. The placeholder pictures of stations
// and broadcasts lie under it.
//
// Thread: any.
class ServiceWebAddress
{
public:
    static QString base();
};
