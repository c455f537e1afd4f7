/*
 * Plays the login manager on a test bus: it logs each call, then refuses it, answers it or reports
 * an unknown method. Calls arrive on the bus double's thread while the test reads the records from
 * its own, so one mutex guards the lists and the refusal. Each inhibitor is a pipe whose read end
 * stays here, and whose hang-up shows that the caller let go.
 */
#include "FakeLogind.h"

#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace velmora::test
{

namespace
{
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
}

FakeLogind::FakeLogind(const QString &busAddress)
{
    m_double = std::make_unique<BusDouble>(busAddress, QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"),
        [this](const QDBusMessage &call, QDBusConnection &bus) { handle(call, bus); });
}

FakeLogind::~FakeLogind()
{
    // The double goes first: its destructor joins the worker thread, so no call can add a read end
    // while the list is being closed.
    m_double.reset();
    for (int fd : std::as_const(m_readEnds))
        ::close(fd);
}

QStringList FakeLogind::calls() const
{
    QMutexLocker locker(&m_lock);
    return m_calls;
}

QList<FakeLogind::InhibitCall> FakeLogind::inhibitCalls() const
{
    QMutexLocker locker(&m_lock);
    return m_inhibits;
}

bool FakeLogind::isInhibitorOpen(int index) const
{
    QMutexLocker locker(&m_lock);
    if (index < 0 || index >= m_readEnds.size())
        return false;
    // A zero timeout makes this a snapshot that never blocks. Nothing is written to the pipe, so
    // the hang-up flag appears once the last write end is closed.
    pollfd p {m_readEnds.at(index), POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR)) == 0;
}

void FakeLogind::setRefusal(const QString &errorName)
{
    QMutexLocker locker(&m_lock);
    m_refusal = errorName;
}

void FakeLogind::emitPrepareForSleep(bool start)
{
    m_double->emitSignal(kManager, QStringLiteral("PrepareForSleep"), {start});
}

void FakeLogind::handle(const QDBusMessage &call, QDBusConnection &bus)
{
    QMutexLocker locker(&m_lock);
    const QVariantList args = call.arguments();
    QStringList shown;
    for (const QVariant &a : args)
        shown << a.toString();
    // Keeps only the first and last of the four arguments, what and mode, for the short log form.
    // The full set goes into the inhibit list.
    if (call.member() == QLatin1String("Inhibit") && args.size() == 4)
        shown = QStringList {args.at(0).toString(), args.at(3).toString()};
    // Logged before the refusal check, so a refused call still shows up in calls(), though not in
    // inhibitCalls().
    m_calls << call.member() + QLatin1Char('(') + shown.join(QLatin1Char(',')) + QLatin1Char(')');

    if (!m_refusal.isEmpty()) {
        bus.send(call.createErrorReply(m_refusal, QStringLiteral("refused by the test")));
        return;
    }
    if (call.interface() != kManager) {
        bus.send(call.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), call.member()));
        return;
    }
    if (call.member() == QLatin1String("Inhibit") && args.size() == 4) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            bus.send(call.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("no pipe")));
            return;
        }
        m_inhibits << InhibitCall {args.at(0).toString(), args.at(1).toString(),
            args.at(2).toString(), args.at(3).toString()};
        // Appended together with the inhibit record, so one index fits both lists.
        m_readEnds << ends[0];
        {
            // The descriptor object duplicates the write end, so the original is closed at once.
            // The duplicate goes with this scope after sending; a copy left open here would keep
            // the inhibitor looking held forever.
            const QDBusUnixFileDescriptor handedOut(ends[1]);
            ::close(ends[1]);
            bus.send(call.createReply(QVariantList {QVariant::fromValue(handedOut)}));
        }
        return;
    }
    if (call.member() == QLatin1String("PowerOff") || call.member() == QLatin1String("Suspend")) {
        bus.send(call.createReply());
        return;
    }
    bus.send(call.createErrorReply(
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), call.member()));
}

} // namespace velmora::test
