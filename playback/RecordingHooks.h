#pragma once

class cOutputDevice;
class cSendung;

// What a channel player asks of the recording side for a recording that belongs to a broadcast:
// make the writer for its file, wire the writer's reports to the broadcast, and store what the
// recording left behind once it has stopped. The timed-recording code installs its own; until
// then the plain one makes no writer (so nothing is recorded) and stores nothing.
//
// Thread: PrepareRecording and ConnectDevice run on the caller of StartRecordingWithDB (the GUI
// thread); StoreStoppedRecording always runs on the GUI thread.
class RecordingHooks
{
public:
    virtual ~RecordingHooks();

    // Stamps the recording start on the broadcast and creates the writer for its file; null when
    // no writer could be made.
    virtual cOutputDevice *PrepareRecording(cSendung *broadcast);
    // Connects the writer's reports (file size grew, write error) to the broadcast.
    virtual void ConnectDevice(cOutputDevice *device, cSendung *broadcast);
    // The broadcast's recording has stopped: keep its files and its new state.
    virtual void StoreStoppedRecording(cSendung *broadcast);

    // The installed hooks, else the plain ones.
    static RecordingHooks *installed();
    // Not owned; null goes back to the plain ones. Start-up and tests, before recordings run.
    static void install(RecordingHooks *hooks);
};
