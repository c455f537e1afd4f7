/*
 * Answers two bus calls through delayed replies: the slot returns at once, polkit is asked about
 * the caller in the background, and a stored continuation sends the real answer once polkit
 * agrees, or an error goes out instead. Wake requests are checked for range before that and armed
 * under the caller's uid after it. A single-shot timer, stopped when an authorisation starts and
 * started again when it ends, reports the service idle once no alarm is pending. No call arrives
 * before registerOn() has succeeded.
 */
#include "timer/wakehelper/WakeHelperService.h"

#include "timer/WakeHelperProtocol.h"
#include "timer/wakehelper/WakeAlarm.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QtDebug>

Q_LOGGING_CATEGORY(lcWakeHelper, "velmora.wakehelper")

namespace
{

// polkit's waiting for an answer is bounded; an agent is never asked.
constexpr int kPolkitTimeoutMs = 25000;

// Builds the arguments by hand to match polkit's signature (sa{sv})sa{ss}us; a wrong nesting or
// element type would make polkit reject the call, and every caller would then be refused.
QDBusMessage checkAuthorization(const QString &sender)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.PolicyKit1"),
        QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
        QStringLiteral("org.freedesktop.PolicyKit1.Authority"),
        QStringLiteral("CheckAuthorization"));
    // The subject is the calling connection, so polkit judges that process's session.
    QDBusArgument subject;
    subject.beginStructure();
    subject << QStringLiteral("system-bus-name");
    subject.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
    subject.beginMapEntry();
    subject << QStringLiteral("name") << QDBusVariant(sender);
    subject.endMapEntry();
    subject.endMap();
    subject.endStructure();
    QDBusArgument details;
    details.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    details.endMap();
    // Flags of 0 leave the user-interaction bit unset, so an action that would need a password
    // comes back as not authorised.
    call << QVariant::fromValue(subject) << WakeHelperProtocol::actionId()
         << QVariant::fromValue(details) << quint32(0) << QString();
    return call;
}

// Anything but a well-formed yes counts as no: an error, a timeout, an empty reply or a first
// argument that is no structure.
bool isAuthorized(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QDBusArgument result = reply.arguments().constFirst().value<QDBusArgument>();
    if (result.currentType() != QDBusArgument::StructureType)
        return false;
    bool authorized = false;
    bool challenge = false;
    result.beginStructure();
    // The second flag says that a password could still win approval; it is read but not used, so
    // such a challenge is a refusal too.
    result >> authorized >> challenge;
    result.endStructure();
    return authorized;
}

} // namespace

WakeHelperService::WakeHelperService(
    const QDBusConnection &bus, WakeAlarm *alarm, int idleMs, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_alarm(alarm)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, &WakeHelperService::checkIdle);
    m_idle.start();
}

bool WakeHelperService::registerOn()
{
    // The object goes up before the name is taken, so a caller that waits for the name finds the
    // object there. Only the slots marked scriptable are exported, not inherited ones such as
    // deleteLater.
    if (!m_bus.registerObject(
            WakeHelperProtocol::objectPath(), this, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(lcWakeHelper) << "velmoraWakeHelper: cannot register the object";
        return false;
    }
    if (!m_bus.registerService(WakeHelperProtocol::serviceName())) {
        qCWarning(lcWakeHelper) << "velmoraWakeHelper: cannot own"
                                << WakeHelperProtocol::serviceName() << m_bus.lastError().message();
        return false;
    }
    return true;
}

uint WakeHelperService::GetVersion()
{
    setDelayedReply(true);
    // message() is valid only while the slot runs, so the call is copied here for the later
    // answer. The value returned below is never sent, because the reply was marked as delayed.
    const QDBusMessage call = message();
    authorise(call, [this, call] {
        m_bus.send(call.createReply(QVariant::fromValue(uint(WakeHelperProtocol::Version))));
    });
    return 0;
}

void WakeHelperService::WakeUpInSecs(uint seconds)
{
    setDelayedReply(true);
    const QDBusMessage call = message();
    if (seconds < WakeHelperProtocol::MinSeconds || seconds > WakeHelperProtocol::MaxSeconds) {
        m_bus.send(call.createErrorReply(WakeHelperProtocol::errorInvalidArgument(),
            QStringLiteral("seconds must lie between %1 and %2")
                .arg(WakeHelperProtocol::MinSeconds)
                .arg(WakeHelperProtocol::MaxSeconds)));
        // This path skips authorise(), which would otherwise restart the idle time after a call.
        m_idle.start();
        return;
    }
    authorise(call, [this, call, seconds] {
        // The uid is looked up from the caller's connection name and is not an argument, so a
        // caller can replace only its own user's alarm. If the caller has left the bus by now, the
        // lookup fails and nothing is armed.
        const QDBusReply<uint> uid = m_bus.interface()->serviceUid(call.service());
        if (!uid.isValid()) {
            m_bus.send(call.createErrorReply(
                WakeHelperProtocol::errorFailed(), QStringLiteral("the caller's user is unknown")));
            return;
        }
        QString error;
        if (!m_alarm->arm(uid.value(), seconds, &error)) {
            qCWarning(lcWakeHelper) << "velmoraWakeHelper: cannot arm the alarm:" << error;
            m_bus.send(call.createErrorReply(WakeHelperProtocol::errorFailed(), error));
            return;
        }
        qCInfo(lcWakeHelper) << "velmoraWakeHelper: user" << uid.value() << "wakes the machine in"
                             << seconds << "s";
        m_bus.send(call.createReply());
    });
}

void WakeHelperService::authorise(const QDBusMessage &call, std::function<void()> allowed)
{
    m_idle.stop();
    const QDBusPendingCall pending =
        m_bus.asyncCall(checkAuthorization(call.service()), kPolkitTimeoutMs);
    auto *watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, call, allowed = std::move(allowed)](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            if (isAuthorized(w->reply())) {
                allowed();
            } else {
                if (w->isError())
                    qCWarning(lcWakeHelper)
                        << "velmoraWakeHelper: polkit did not answer:" << w->error().message();
                m_bus.send(call.createErrorReply(WakeHelperProtocol::errorNotAuthorized(),
                    QStringLiteral("not authorised to wake the machine")));
            }
            m_idle.start();
        });
}

void WakeHelperService::checkIdle()
{
    // A pending alarm needs its descriptor open, so the process lives until it has passed.
    if (m_alarm->hasPending()) {
        // The timer is single-shot: without this restart, and with no further call, nothing would
        // notice that the alarm has passed.
        m_idle.start();
        return;
    }
    Q_EMIT idle();
}
