#pragma once

#include <QEvent>
#include <QList>

// Ten band levels of one chunk of played audio, 0 to 100 each, band 1 (60 Hz) first. The
// speaker posts one to its level receiver for every chunk; the event loop owns and frees it.
//
// Threads: built on the engine thread that feeds the speaker, read in the receiver's thread.
class SpectrumChangedEvent : public QEvent
{
public:
    static constexpr QEvent::Type SpectrumChanged = QEvent::Type(1000);

    explicit SpectrumChangedEvent(const QList<int> &levels)
        : QEvent(SpectrumChanged)
        , m_levels(levels)
    {
    }

    const QList<int> &levels() const { return m_levels; }

private:
    QList<int> m_levels;
};
