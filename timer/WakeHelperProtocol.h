#pragma once

#include <QString>

// What the timer helper and the wake helper agree on: the wake helper is a small system D-Bus
// service that has the machine woken (or powered on) at a time a logged-in user asks for.
//
// Header only: the wake helper links nothing but QtCore and QtDBus.
namespace WakeHelperProtocol
{

inline QString serviceName()
{
    return QStringLiteral("net.velmora.WakeHelper");
}
inline QString objectPath()
{
    return QStringLiteral("/net/velmora/WakeHelper");
}
inline QString interfaceName()
{
    return QStringLiteral("net.velmora.WakeHelper");
}
// The polkit action every call is checked against.
inline QString actionId()
{
    return QStringLiteral("net.velmora.wakehelper.wake-system");
}

// The version the timer helper expects; another answer means the installed helper is stale.
constexpr unsigned Version = 23;

// Accepted wake-up delays: the timer helper never asks for less than 35 s, and a month is far
// beyond the planning horizon of the programme guide.
constexpr unsigned MinSeconds = 35;
constexpr unsigned MaxSeconds = 31u * 24u * 3600u;

inline QString errorNotAuthorized()
{
    return QStringLiteral("net.velmora.WakeHelper.Error.NotAuthorized");
}
inline QString errorInvalidArgument()
{
    return QStringLiteral("net.velmora.WakeHelper.Error.InvalidArgument");
}
inline QString errorFailed()
{
    return QStringLiteral("net.velmora.WakeHelper.Error.Failed");
}

} // namespace WakeHelperProtocol
