#pragma once

#include <QString>

// What of a station's address may leave the player. An own station's address can carry a user
// name and password ("http://user:pass@host/…") and a key in its query ("?token=…"): playing
// uses the whole address, but what is stored for the usage report and what goes into the log
// must not hold them.
//
// Both work on the text as it is, so everything not taken out stays exactly as the user wrote
// it (no re-encoding), and on texts that are no well-formed address (local paths are left as
// they are).
//
// Thread: any.
class StreamAddress
{
public:
    // The address without the user-info part of its authority ("user:pass@").
    static QString withoutUserInfo(const QString &address);
    // The address as a log line may show it: without user info, and with every query and
    // fragment value elided ("?token=…&id=…").
    static QString forLog(const QString &address);
};
