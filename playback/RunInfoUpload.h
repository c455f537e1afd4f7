#pragma once

// Sends the collected usage statistics (listening and recording periods) to the service. The
// usage-report code installs the sender; until then nothing is sent and the rows wait.
//
// Thread: inFlight() may be read on any thread; send() runs on the GUI thread, which lives for
// the whole run (an engine thread may end before an answer comes).
class RunInfoUpload
{
public:
    virtual ~RunInfoUpload();

    // An upload is on its way; no second one is started meanwhile.
    virtual bool inFlight() const = 0;
    // Starts one upload of the statistics tables.
    virtual void send() = 0;

    static RunInfoUpload *installed();
    // Not owned; null removes it. Start-up and tests.
    static void install(RunInfoUpload *upload);

    // Whether an upload is on its way (false without a sender).
    static bool uploadInFlight();
    // Has the GUI thread start an upload unless one is on its way by then; any thread.
    static void sendFromGuiThread();
};
