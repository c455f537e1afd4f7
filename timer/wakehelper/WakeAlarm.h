#pragma once

#include <QtGlobal>

class QString;

// The machine's wake-up alarms, one per user: a new request of a user replaces that user's
// previous one. The real one arms kernel alarms; tests use their own.
class WakeAlarm
{
public:
    virtual ~WakeAlarm() = default;

    // Arms `uid`'s alarm `seconds` from now; false with a reason when the kernel refused.
    virtual bool arm(uint uid, quint32 seconds, QString *error) = 0;
    // Whether any alarm is still to come (the service stays up as long as one is).
    virtual bool hasPending() const = 0;
};
