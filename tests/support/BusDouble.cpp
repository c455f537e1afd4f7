/*
 * Puts a fake service on a bus and passes each method call it gets to a test's handler. The
 * constructor connects, registers a virtual object for the whole subtree, moves it to a worker
 * thread and only then takes the service name. Signals leave through the same named connection,
 * and the destructor undoes the setup in reverse.
 */
#include "BusDouble.h"

#include <QAtomicInteger>
#include <QDBusConnectionInterface>
#include <QDBusVirtualObject>
#include <QThread>
#include <QtDebug>

namespace velmora::test
{

class BusDouble::Object : public QDBusVirtualObject
{
public:
    Object(QDBusConnection bus, Handler handler)
        : m_bus(std::move(bus))
        , m_handler(std::move(handler))
    {
    }

    QString introspect(const QString &) const override { return QString(); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        m_handler(message, m_bus);
        // True marks the call as handled even when the handler sent nothing, so a silent handler
        // leaves the caller waiting instead of getting an automatic error.
        return true;
    }

private:
    QDBusConnection m_bus;
    Handler m_handler;
};

namespace
{
QAtomicInteger<int> g_serial;
}

BusDouble::BusDouble(
    const QString &address, const QString &service, const QString &path, Handler handler)
    : m_connectionName(QStringLiteral("bus-double-%1").arg(++g_serial))
    , m_path(path)
    , m_thread(std::make_unique<QThread>())
{
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!bus.isConnected()) {
        qWarning() << "bus double: cannot connect" << bus.lastError().message();
        return;
    }
    m_thread->start();
    m_object = new Object(bus, std::move(handler));
    if (!bus.registerVirtualObject(path, m_object, QDBusConnection::SubPath)) {
        qWarning() << "bus double: cannot register" << path;
        return;
    }
    // Calls are delivered on the thread the object lives on at the time of the call.
    m_object->moveToThread(m_thread.get());
    // The name comes last: a client that sees it on the bus finds the object already registered
    // and answering off the test's thread.
    if (!bus.registerService(service)) {
        qWarning() << "bus double: cannot own" << service << bus.lastError().message();
        return;
    }
    m_ready = true;
}

BusDouble::~BusDouble()
{
    {
        // The scope drops this local handle before the connection is closed by name.
        QDBusConnection bus(m_connectionName);
        bus.unregisterObject(m_path, QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread->quit();
    m_thread->wait();
    // Deleted only after wait() returns, so no handler can still be running in the object. After a
    // failed connection the pointer is null and the thread never started, which makes these steps
    // harmless.
    delete m_object;
}

void BusDouble::emitSignal(
    const QString &interface, const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(m_path, interface, name);
    signal.setArguments(arguments);
    QDBusConnection(m_connectionName).send(signal);
}

} // namespace velmora::test
