#pragma once

// Where a broadcast's new start and stop times go once its options were reloaded: the recording
// clock re-times its entry for the broadcast. The clock installs itself when it is created;
// until then nothing is armed, so there is nothing to re-time.
//
// Thread: updateRecording() is called on the GUI thread only (callers on other threads queue
// it there). install() belongs to the clock's creation and to tests.
class RecordingClockHook
{
public:
    virtual ~RecordingClockHook();

    // The start entry of broadcast `id` takes its current planned start; without one, its stop
    // entry takes its current planned stop.
    virtual void updateRecording(int id) = 0;

    // The installed clock (not owned), or null.
    static void install(RecordingClockHook *clock);
    static RecordingClockHook *installed();

    // Hands `id` to the installed clock on the GUI thread: at once when called there, queued
    // otherwise.
    static void notify(int id);
};
