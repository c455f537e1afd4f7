/*
 * Talks to logind's manager object with blocking D-Bus calls and passes its sleep signal on to the
 * program. Simple requests go through callManager; inhibit builds its own call because it needs
 * the file descriptor in the reply. That descriptor is the lock: m_fds keeps one per kind of
 * inhibitor, with -1 for a lock not held, and closing it ends the lock. Failures to reach logind
 * are logged once per object, refusals each time they happen.
 */
#include "core/LogindClient.h"

#include "core/LogCategories.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QtDebug>

#include <fcntl.h>
#include <unistd.h>

namespace
{

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// Separates "nobody answered" from "logind said no": the first group goes to noteUnreachable and
// its single line, everything else is warned about with the error's name.
bool isUnreachable(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return true;
    default:
        return false;
    }
}

} // namespace

LogindClient::LogindClient(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    // The object stays usable without a bus, as each request checks the connection again. The
    // signal is subscribed to only here, though, so this object will not announce sleep or waking.
    if (!m_bus.isConnected()) {
        noteUnreachable(m_bus.lastError().message());
        return;
    }
    m_bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
}

LogindClient::~LogindClient()
{
    release(Inhibitor::Delay);
    release(Inhibitor::Block);
}

bool LogindClient::powerOff(QString *error)
{
    return callManager(QStringLiteral("PowerOff"), {false}, error);
}

bool LogindClient::suspend(QString *error)
{
    return callManager(QStringLiteral("Suspend"), {false}, error);
}

bool LogindClient::inhibit(Inhibitor kind, const QString &what, const QString &why)
{
    // The old lock goes first, so a request that fails below leaves no lock of this kind, and
    // holds() then gives false.
    release(kind);
    if (!m_bus.isConnected()) {
        noteUnreachable(m_bus.lastError().message());
        return false;
    }
    QString who = QCoreApplication::applicationName();
    if (who.isEmpty())
        who = QStringLiteral("velmora");
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    call << what << who << why
         << (kind == Inhibitor::Delay ? QStringLiteral("delay") : QStringLiteral("block"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        const QDBusError error(reply);
        if (isUnreachable(error))
            noteUnreachable(error.message());
        else
            qCWarning(lcCore) << "logind: inhibitor" << what << "refused:" << error.name()
                              << error.message();
        return false;
    }
    const auto descriptor = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    // Our own copy of the descriptor: the lock lasts exactly as long as it stays open. Closed on
    // exec, so that a program we start (a file manager, the timer helper) cannot keep the
    // machine awake after we let go.
    const int fd =
        descriptor.isValid() ? ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    // Reached both when the reply held no valid descriptor and when duplicating it failed; the
    // slot is still -1 from the release above.
    if (fd < 0) {
        qCWarning(lcCore) << "logind: inhibitor" << what << "came without a descriptor";
        return false;
    }
    m_fds[int(kind)] = fd;
    return true;
}

void LogindClient::release(Inhibitor kind)
{
    // A reference, so that the reset to -1 reaches the array. It makes a second release harmless:
    // the number of a closed descriptor may soon belong to another file.
    int &fd = m_fds[int(kind)];
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool LogindClient::holds(Inhibitor kind) const
{
    return m_fds[int(kind)] >= 0;
}

void LogindClient::onPrepareForSleep(bool start)
{
    Q_EMIT prepareForSleep(start);
}

bool LogindClient::callManager(const QString &method, const QVariantList &arguments, QString *error)
{
    if (!m_bus.isConnected()) {
        noteUnreachable(m_bus.lastError().message());
        if (error)
            *error = QStringLiteral("no system bus");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    const QDBusError failure(reply);
    if (isUnreachable(failure))
        noteUnreachable(failure.message());
    else
        qCWarning(lcCore) << "logind:" << method << "refused:" << failure.name()
                          << failure.message();
    // The caller gets the D-Bus error name and its message joined by a colon, whether logind
    // refused or could not be reached.
    if (error)
        *error = failure.name() + QStringLiteral(": ") + failure.message();
    return false;
}

void LogindClient::noteUnreachable(const QString &why)
{
    // The flag is not reset, so a later loss of the bus adds no second line.
    if (m_unreachableLogged)
        return;
    m_unreachableLogged = true;
    qCWarning(lcCore)
        << "logind: not reachable on the system bus, power and sleep requests are off:" << why;
}
