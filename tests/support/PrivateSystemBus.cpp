/*
 * Starts a dbus-daemon process on a socket in a temporary folder and hands out named QtDBus
 * connections to it. The constructor writes the configuration, launches the daemon and reads the
 * address it prints. A non-empty address is the one sign of success, and start() turns it into an
 * object or null. connect() notes each name so that the destructor can close the connections
 * before it stops the daemon.
 */
#include "PrivateSystemBus.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QStandardPaths>
#include <QtDebug>

#include <csignal>
#include <sys/prctl.h>

namespace velmora::test
{

PrivateSystemBus::PrivateSystemBus()
{
    // Each early return below leaves m_address empty, so isRunning() stays false.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !m_dir.isValid()) {
        qWarning() << "private system bus: dbus-daemon not found";
        return;
    }
    const QString socket = m_dir.filePath(QStringLiteral("system_bus_socket"));
    const QString config = m_dir.filePath(QStringLiteral("system.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>system</type>\n"
        "  <listen>unix:path=%1</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow user=\"*\"/>\n"
        "    <allow own=\"*\"/>\n"
        "    <allow send_destination=\"*\"/>\n"
        "    <allow receive_sender=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n")
                   .arg(socket)
                   .toUtf8());
    // Closing flushes the buffered text, so the daemon reads a complete configuration.
    file.close();

    // Runs in the child before exec; the setting survives the exec.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Keeps error output out of the stream the address line is read from.
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start(daemon,
        {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
            QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(5000))
        return;
    // Output may arrive without its newline, so wait for a whole line; the 5 seconds apply to each
    // wait.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(5000)) {
            qWarning() << "private system bus: no address" << m_daemon.readAllStandardError();
            m_daemon.kill();
            m_daemon.waitForFinished(2000);
            return;
        }
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

std::unique_ptr<PrivateSystemBus> PrivateSystemBus::start()
{
    auto bus = std::make_unique<PrivateSystemBus>();
    if (!bus->isRunning())
        bus.reset();
    return bus;
}

PrivateSystemBus::~PrivateSystemBus()
{
    disconnectAll();
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(2000);
        }
    }
}

QDBusConnection PrivateSystemBus::connect(const QString &name) const
{
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

void PrivateSystemBus::sync(const QDBusConnection &connection)
{
    // serviceOwner() blocks until the reply, and the daemon takes the messages of one connection
    // in order.
    QDBusConnection(connection).interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus"));
}

void PrivateSystemBus::disconnectAll()
{
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_connections.clear();
}

} // namespace velmora::test
