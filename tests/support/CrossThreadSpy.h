#pragma once

#include <QList>
#include <QObject>
#include <QTestEventLoop>
#include <QVariant>

#include <type_traits>

namespace velmora::test
{

// A signal spy for signals that other threads emit (an engine's reports): each emission is
// recorded in the thread that made the spy, through a queued call, so the list the test reads is
// written by the test's own thread only. QSignalSpy appends in the emitting thread, under the
// reading test's feet. Emissions in the spy's own thread are recorded at once.
//
// Reads like QSignalSpy: a list of emissions, each the list of its arguments; wait() runs the
// event loop until the next emission arrives.
class CrossThreadSpy : public QObject, public QList<QList<QVariant>>
{
public:
    template<typename Sender, typename Signal> CrossThreadSpy(const Sender *sender, Signal signal)
    {
        using Arguments = typename QtPrivate::FunctionPointer<Signal>::Arguments;
        m_valid = bool(QObject::connect(
            sender, signal, this, Recorder<Arguments>::make(this), Qt::AutoConnection));
    }

    bool isValid() const { return m_valid; }

    // Whether a new emission arrived within `timeoutMs`.
    bool wait(int timeoutMs = 5000)
    {
        const qsizetype before = size();
        m_waiting = true;
        m_loop.enterLoopMSecs(timeoutMs);
        m_waiting = false;
        return size() > before;
    }

private:
    template<typename List> struct Recorder;
    template<typename... Args> struct Recorder<QtPrivate::List<Args...>> {
        static auto make(CrossThreadSpy *spy)
        {
            return [spy](Args... args) {
                spy->record({QVariant::fromValue(std::decay_t<Args>(args))...});
            };
        }
    };

    void record(QList<QVariant> arguments)
    {
        append(std::move(arguments));
        if (m_waiting)
            m_loop.exitLoop();
    }

    QTestEventLoop m_loop;
    bool m_valid = false;
    bool m_waiting = false;
};

} // namespace velmora::test
