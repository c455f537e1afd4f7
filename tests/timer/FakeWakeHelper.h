#pragma once

#include "BusDouble.h"
#include "timer/WakeHelper.h"
#include "timer/WakeHelperProtocol.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace velmora::test
{

// The wake helper as the timer helper sees it, served on a private bus: records the wake-up
// requests, answers GetVersion with a settable version (or no version at all), or stays silent.
class FakeWakeHelper
{
public:
    enum class Mode { Answer, Silent };

    explicit FakeWakeHelper(const QString &busAddress, Mode mode = Mode::Answer)
        : m_mode(mode)
    {
        m_double = std::make_unique<BusDouble>(busAddress, WakeHelperProtocol::serviceName(),
            WakeHelperProtocol::objectPath(),
            [this](const QDBusMessage &call, QDBusConnection &bus) { handle(call, bus); });
    }

    bool isReady() const { return m_double->isReady(); }

    // A negative version answers without one.
    void setVersion(int version)
    {
        QMutexLocker locker(&m_lock);
        m_version = version;
    }

    QList<quint32> wakeRequests() const
    {
        QMutexLocker locker(&m_lock);
        return m_wakes;
    }

private:
    void handle(const QDBusMessage &call, QDBusConnection &bus)
    {
        QMutexLocker locker(&m_lock);
        if (call.member() == QLatin1String("WakeUpInSecs") && call.arguments().size() == 1)
            m_wakes << call.arguments().constFirst().toUInt();
        if (m_mode == Mode::Silent)
            return;
        if (call.member() == QLatin1String("GetVersion"))
            bus.send(m_version < 0
                    ? call.createReply()
                    : call.createReply(QVariantList {QVariant::fromValue(quint32(m_version))}));
        else
            bus.send(call.createReply());
    }

    mutable QMutex m_lock;
    Mode m_mode;
    int m_version = int(WakeHelperProtocol::Version);
    QList<quint32> m_wakes;
    std::unique_ptr<BusDouble> m_double;
};

// The wake helper without a bus, for the request rules alone.
class RecordingWakeHelper : public WakeHelper
{
public:
    Result getVersion(unsigned *version) override
    {
        *version = versionAnswer;
        return result;
    }
    Result wakeUpInSecs(quint32 seconds) override
    {
        wakes << seconds;
        return result;
    }

    Result result = Result::Ok;
    unsigned versionAnswer = WakeHelperProtocol::Version;
    QList<quint32> wakes;
};

} // namespace velmora::test
