#pragma once

#include <QString>

// The web address of the service's server ("http://host", with ":port" unless it is 80), from
// the installation settings. The placeholder pictures of stations and broadcasts lie under it.
//
// Thread: any.
class ServiceWebAddress
{
public:
    static QString base();
};
