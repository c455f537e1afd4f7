#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace velmora::test
{

// A dbus-daemon of the test's own, configured like a system bus but open to everyone, so the
// code that talks to logind, polkit or the wake helper meets doubles and never the machine's real
// services. Its socket lives in a temporary folder; the daemon stops with the object, and also
// when the test program dies (it gets SIGTERM then).
class PrivateSystemBus
{
public:
    PrivateSystemBus();
    ~PrivateSystemBus();

    // For a test program's initTestCase: a running bus, or null when dbus-daemon cannot run.
    static std::unique_ptr<PrivateSystemBus> start();

    bool isRunning() const { return !m_address.isEmpty(); }
    // The address as DBUS_SYSTEM_BUS_ADDRESS wants it.
    QString address() const { return m_address; }
    // A connection of its own to this bus, known to QtDBus under `name`.
    QDBusConnection connect(const QString &name) const;
    // A round trip to the bus daemon on `connection`: what it sent before (the match rules of a
    // signal connection) has reached the daemon when this returns.
    static void sync(const QDBusConnection &connection);
    // Closes every connection opened by connect().
    void disconnectAll();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connections;
};

} // namespace velmora::test
