#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QThread;

namespace velmora::test
{

// A service double on a bus: owns `service`, answers calls to `path` through a handler, and runs
// in a thread of its own, so the code under test may make blocking calls to it from the test's
// thread. The handler runs on that thread: what it records must be guarded.
class BusDouble
{
public:
    // Answers one call: send a reply or an error through `bus` (or nothing, to stay silent).
    using Handler = std::function<void(const QDBusMessage &call, QDBusConnection &bus)>;

    BusDouble(const QString &address, const QString &service, const QString &path, Handler handler);
    ~BusDouble();

    bool isReady() const { return m_ready; }
    // Sends a signal from the double's path.
    void emitSignal(const QString &interface, const QString &name, const QVariantList &arguments);

private:
    class Object;

    QString m_connectionName;
    QString m_path;
    std::unique_ptr<QThread> m_thread;
    Object *m_object = nullptr;
    bool m_ready = false;
};

} // namespace velmora::test
