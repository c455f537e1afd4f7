/*
 * Sends both helper requests through one blocking D-Bus call and sorts the outcome: a reply is Ok,
 * an absent or silent helper is Unreachable, other errors are CommandError. do_checkVersion maps
 * the last two to different repair codes, so moving an error between groups changes what it
 * reports.
 */
#include "timer/WakeHelperClient.h"

#include "core/LogCategories.h"
#include "timer/WakeHelperProtocol.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QtDebug>

#include <atomic>

namespace
{

std::atomic_bool g_missingLogged {false};

void noteMissing(const QString &why)
{
    // The flag is shared by every client in the process; exchange sets and tests it in one step,
    // so two threads cannot both log.
    if (g_missingLogged.exchange(true))
        return;
    qCWarning(lcTimer).noquote() << "velmoraTimer: the wake helper cannot be reached (" + why +
            "); planned recordings cannot wake the machine. Install it with "
            "velmora-install-wake-helper as root.";
}

} // namespace

WakeHelperClient::WakeHelperClient(const QDBusConnection &bus, int timeoutMs)
    : m_bus(bus)
    , m_timeoutMs(timeoutMs)
{
}

WakeHelper::Result WakeHelperClient::getVersion(unsigned *version)
{
    QVariantList answer;
    const Result result = call(QStringLiteral("GetVersion"), {}, &answer);
    // A failed call leaves the list empty and gives 0; an Ok reply without arguments does too.
    if (version)
        *version = answer.isEmpty() ? 0u : answer.constFirst().toUInt();
    return result;
}

WakeHelper::Result WakeHelperClient::wakeUpInSecs(quint32 seconds)
{
    // The variant's type sets the D-Bus signature: quint32 travels as "u", an int would be "i".
    return call(QStringLiteral("WakeUpInSecs"), {QVariant::fromValue(seconds)}, nullptr);
}

WakeHelper::Result WakeHelperClient::call(
    const QString &method, const QVariantList &arguments, QVariantList *answer)
{
    if (!m_bus.isConnected()) {
        noteMissing(QStringLiteral("no system bus"));
        return Result::Unreachable;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(WakeHelperProtocol::serviceName(),
        WakeHelperProtocol::objectPath(), WakeHelperProtocol::interfaceName(), method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, m_timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        if (answer)
            *answer = reply.arguments();
        return Result::Ok;
    }
    const QDBusError error(reply);
    // Bus activation that could not start the helper is the same as a helper that is missing.
    if (error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn"))) {
        noteMissing(error.message());
        return Result::Unreachable;
    }
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
        noteMissing(error.message());
        return Result::Unreachable;
    // Silence does not prove the helper missing, so this is logged every time and leaves
    // g_missingLogged alone.
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        qCWarning(lcTimer) << "velmoraTimer: the wake helper did not answer" << method << "in time";
        return Result::Unreachable;
    default:
        qCWarning(lcTimer) << "velmoraTimer: the wake helper refused" << method << error.name()
                           << error.message();
        return Result::CommandError;
    }
}
