#pragma once

#include <QList>
#include <QObject>

// The announcement of broadcasts planned without the user: a programme-guide write that
// matched a repeat rule or a planning wish list put these rows into status planned (the guide
// planner, recording/GuidePlanner, tells after the commit). The
// recording clock listens and arms them at once; the store arms nothing itself.
//
// Thread: announce() may be called from any thread (the signal is emitted there, after the
// commit); receivers on the GUI thread get it queued.
class PlannedItems : public QObject
{
    Q_OBJECT

public:
    // Made by the application object at its start (without one, in tests, on first use); kept
    // to the process's end: a synchronisation run still in flight may announce from its thread.
    static PlannedItems *instance();

    void announce(const QList<int> &ids) { Q_EMIT planned(ids); }

Q_SIGNALS:
    void planned(const QList<int> &ids);

private:
    PlannedItems() = default;
};
