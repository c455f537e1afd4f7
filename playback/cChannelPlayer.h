#pragma once

#include <QMutex>
#include <QThread>

#include <atomic>

// One playback engine: a thread with an event loop of its own. Engines are reference-counted:
// the player control holds the one that plays, the recording registry of Database holds one
// reference per running recording. After the last release the engine stops, lets a running
// recording finish, ends its thread and is deleted in the GUI thread.
//
// Thread: created and started by its holder (the GUI thread), then it lives in its own thread,
// where its slots and timers run. AddRef() and Release() may be called from any thread; the count
// is the only member under a lock. Deletion happens in the GUI thread after the thread finished.
class cChannelPlayer : public QThread
{
    Q_OBJECT

public:
    // The creating holder owns the first reference.
    explicit cChannelPlayer(bool selfDestruct = false);
    ~cChannelPlayer() override;

    // Moves the engine into its own thread and starts that thread with the caller's priority.
    void init();

    // The new count.
    int AddRef();
    // The new count. The last release (count 1) stops the engine and has it end and be deleted;
    // a release beyond the last only leaves a negative count.
    int Release();

    bool stopRequested() const { return m_stopRequested.load(); }

public Q_SLOTS:
    // Release() on the engine's own thread (holders reach it with a 0 ms single shot).
    void slotDelete();
    // Ends the event loop once no recording runs any more.
    void KillAfterRecordingDone();

Q_SIGNALS:
    // The engine has built its thread-side state; play requests may be made.
    void InitDone();
    // The engine must stop what it plays (carried out in the engine thread).
    void Stop_Playing();

protected:
    void run() override;

private:
    // Hands the engine to the GUI thread, which deletes it (also when its thread never ran or
    // has ended already).
    void disposeInGuiThread();

    int m_refCount = 1;
    QMutex m_refMutex;
    std::atomic<bool> m_stopRequested {false};
    // A recording runs on the engine: the end waits for it.
    std::atomic<bool> m_recordingTimed {false};
    bool m_selfDestruct = false;
};
