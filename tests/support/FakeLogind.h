#pragma once

#include "BusDouble.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::test
{

// logind's manager object on a private bus: records PowerOff, Suspend and Inhibit, hands out a
// real pipe for every inhibitor (so a test sees when the holder closes it) and sends
// PrepareForSleep on request. It can be told to refuse every call, as logind does for a user
// without the right.
class FakeLogind
{
public:
    struct InhibitCall {
        QString what;
        QString who;
        QString why;
        QString mode;
    };

    explicit FakeLogind(const QString &busAddress);
    ~FakeLogind();

    bool isReady() const { return m_double && m_double->isReady(); }

    // Every manager call so far, as "Method(arguments)" ("PowerOff(false)",
    // "Inhibit(sleep,delay)").
    QStringList calls() const;
    QList<InhibitCall> inhibitCalls() const;
    // Whether the caller still holds the descriptor handed out by the `index`-th Inhibit.
    bool isInhibitorOpen(int index) const;
    // An empty name answers normally; otherwise every call gets this D-Bus error.
    void setRefusal(const QString &errorName);

    void emitPrepareForSleep(bool start);

private:
    void handle(const QDBusMessage &call, QDBusConnection &bus);

    mutable QMutex m_lock;
    QStringList m_calls;
    QList<InhibitCall> m_inhibits;
    QList<int> m_readEnds;
    QString m_refusal;
    std::unique_ptr<BusDouble> m_double;
};

} // namespace velmora::test
