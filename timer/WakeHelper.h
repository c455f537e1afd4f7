#pragma once

#include <QtGlobal>

// The timer helper's view of the wake helper: ask its version, ask it to wake the machine. The
// D-Bus client is the real one; tests hand in their own.
//
// Thread: an implementation may be called from any one thread at a time.
class WakeHelper
{
public:
    enum class Result {
        Ok,
        CommandError, // the helper answered with an error (refused, bad value)
        Unreachable, // not installed, not running, or no answer in time
    };

    virtual ~WakeHelper() = default;

    // The helper's version in `version` (0 when its answer carries none).
    virtual Result getVersion(unsigned *version) = 0;
    // Has the machine woken `seconds` from now.
    virtual Result wakeUpInSecs(quint32 seconds) = 0;
};
