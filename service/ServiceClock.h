#pragma once

#include <QDateTime>

// The local clock as the service exchanges read it (when a rating list is due, how far the
// service's clock is ahead). Tests set a fixed time; an invalid time brings the real clock back.
// Thread: any thread; the set time is kept under a lock.
class ServiceClock
{
public:
    static QDateTime now();
    static void setNow(const QDateTime &fixed);
};
