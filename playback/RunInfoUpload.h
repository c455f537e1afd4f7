#pragma once

// Sends the collected usage statistics (listening and recording periods) to the service. By
// default the service's usage report (RunInfoSender) does; tests install a sender of their own.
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

    // The sender in place; never null.
    static RunInfoUpload *installed();
    // Not owned; null puts the service's sender back. Tests.
    static void install(RunInfoUpload *upload);

    // Whether an upload is on its way.
    static bool uploadInFlight();
    // Has the GUI thread start an upload unless one is on its way by then; any thread.
    static void sendFromGuiThread();
};
